// Captions as the player's own window would show them, read through the window calls from real
// players on a private session bus: mpv with its MPRIS script, and a player of the test's own that
// tells nothing but its track's URL.
#include "platform/winapi/WindowCalls.h"
#include "relay/DisplayText.h"
#include "relay/PlayerQueries.h"
#include "tests/support/MediaPlayers.h"
#include "tests/support/TestBus.h"
#include "tests/support/UrlOnlyPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Gap(Relay::ScrollGap, ' ');

// What the relay scrolls through the display's first line for the player found now.
std::string ScrolledText() {
    return Relay::BuildScrollText(RunTickQueries());
}

class PlayerCaptions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestBus().Ok())
            GTEST_SKIP() << TestBus().Missing();
        // What the players of an earlier test did is taken in before this one starts.
        BetweenTicks();
    }
};

TEST_F(PlayerCaptions, MpvTitleWithLettersBeyondTheCodePageThenAnUntaggedFile) {
    if (const std::string missing = Mpv::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string tagged = MakeTaggedTrack(TestBus().Folder(), "Tàñgo ø æ 日", "Niño", 5, 20);
    if (tagged.empty())
        GTEST_SKIP() << "sox is not installed or could not write the track";
    const std::string untagged = TestBus().Folder() + "/Hajnali dal.ogg";
    ASSERT_TRUE(RunToEnd({"sox", "-n", "-r", "44100", "-c", "2", untagged, "synth", "20", "sine", "440"},
                         TestBus().Folder() + "/sox.log"));

    Mpv mpv(TestBus(), {tagged, untagged});
    ASSERT_TRUE(mpv.Ok()) << "mpv did not come up playing on the bus";
    BetweenTicks();
    EXPECT_EQ(ScrolledText(), "Nino - Tango o ae ?" + Gap);

    // mpv names a file without tags by its file name, extension and all.
    ASSERT_TRUE(TestBus().Control(Mpv::BusName, "Next"));
    ASSERT_TRUE(TestBus().WaitForTitle(Mpv::BusName, "Hajnali dal.ogg"));
    ASSERT_TRUE(TestBus().WaitForStatus(Mpv::BusName, "Playing"));
    BetweenTicks();
    EXPECT_EQ(GetPlayerTitle(), "1. Hajnali dal") << "the caption less its \" - Winamp\"";
    EXPECT_EQ(ScrolledText(), "Hajnali dal" + Gap);
}

TEST_F(PlayerCaptions, PlayerTellingOnlyItsUrl) {
    UrlOnlyPlayer player(TestBus(), "file:///home/zene/Hajnali%20dal.ogg", 185);
    ASSERT_TRUE(player.Ok());
    ASSERT_TRUE(TestBus().WaitForName(UrlOnlyPlayer::BusName));
    BetweenTicks();
    EXPECT_EQ(GetPlayerTitle(), "1. Hajnali dal") << "the caption less its \" - Winamp\"";
    EXPECT_EQ(ScrolledText(), "Hajnali dal" + Gap);
    EXPECT_EQ(TrackLength, 185) << "the rest of what it tells is read as well";
}

} // namespace
