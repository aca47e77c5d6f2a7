// Captions as the player's own window would show them, read through the window calls from real
// players on a private session bus: mpv with its MPRIS script, and a player of the test's own that
// tells nothing but its track's URL.
#include "platform/winapi/WindowCalls.h"
#include "relay/DisplayText.h"
#include "relay/PlayerQueries.h"
#include "tests/support/MediaPlayers.h"
#include "tests/support/UrlOnlyPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string Gap(Relay::ScrollGap, ' ');

// What the relay scrolls through the display's first line for the player found now.
std::string ScrolledText() {
    return Relay::BuildScrollText(RunTickQueries());
}

// One bus for the whole program: the window layer connects to the session bus once.
class PlayerCaptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new PrivateBus;
        if (bus_->Ok())
            ConnectWindowLayer();
    }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override {
        if (!bus_->Ok())
            GTEST_SKIP() << bus_->Missing();
        // What the players of an earlier test did is taken in before this one starts.
        BetweenTicks();
    }
    static PrivateBus* bus_;
};

PrivateBus* PlayerCaptions::bus_ = nullptr;

TEST_F(PlayerCaptions, MpvTitleWithLettersBeyondTheCodePageThenAnUntaggedFile) {
    if (const std::string missing = Mpv::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string tagged = MakeTaggedTrack(bus_->Folder(), "Tàñgo ø æ 日", "Niño", 5, 20);
    if (tagged.empty())
        GTEST_SKIP() << "sox is not installed or could not write the track";
    const std::string untagged = bus_->Folder() + "/Hajnali dal.ogg";
    ASSERT_TRUE(RunToEnd({"sox", "-n", "-r", "44100", "-c", "2", untagged, "synth", "20", "sine", "440"},
                         bus_->Folder() + "/sox.log"));

    Mpv mpv(*bus_, {tagged, untagged});
    ASSERT_TRUE(mpv.Ok()) << "mpv did not come up playing on the bus";
    BetweenTicks();
    EXPECT_EQ(ScrolledText(), "Nino - Tango o ae ?" + Gap);

    // mpv names a file without tags by its file name, extension and all.
    ASSERT_TRUE(bus_->Control(Mpv::BusName, "Next"));
    ASSERT_TRUE(bus_->WaitForTitle(Mpv::BusName, "Hajnali dal.ogg"));
    ASSERT_TRUE(bus_->WaitForStatus(Mpv::BusName, "Playing"));
    BetweenTicks();
    EXPECT_EQ(GetPlayerTitle(), "1. Hajnali dal") << "the caption less its \" - Winamp\"";
    EXPECT_EQ(ScrolledText(), "Hajnali dal" + Gap);
}

TEST_F(PlayerCaptions, PlayerTellingOnlyItsUrl) {
    UrlOnlyPlayer player(*bus_, "file:///home/zene/Hajnali%20dal.ogg", 185);
    ASSERT_TRUE(player.Ok());
    ASSERT_TRUE(bus_->WaitForName(UrlOnlyPlayer::BusName));
    BetweenTicks();
    EXPECT_EQ(GetPlayerTitle(), "1. Hajnali dal") << "the caption less its \" - Winamp\"";
    EXPECT_EQ(ScrolledText(), "Hajnali dal" + Gap);
    EXPECT_EQ(TrackLength, 185) << "the rest of what it tells is read as well";
}

} // namespace
