// The player queries over the scripted stand-in of the window calls.
#include "relay/PlayerQueries.h"
#include "tests/support/ScriptedPlayer.h"

#include <gtest/gtest.h>

namespace {

class PlayerQueries : public ::testing::Test {
protected:
    // The answers are globals shared by all tests of the program. 77 differs from the results
    // expected below, so a query that writes nothing is noticed.
    void SetUp() override {
        // Values left over from an earlier test must not pass for answers.
        SampleRate = BitRate = TrackLength = TrackPosition = TrackRemaining = 77;
        RemainingMinutes = RemainingSeconds = 77;
    }
    ScriptedPlayer player;
};

TEST_F(PlayerQueries, NoPlayerWindowGivesTheNoPlayerTitleAndZeros) {
    // The caption, rates and times are set although the window is absent, so the zeros must come
    // from the failed search and not from a player with nothing to report.
    player.SetPresent(false);
    player.SetCaption("1. Artist - Song - Winamp");
    player.SetRates(44, 128);
    player.SetTimes(2500, 185);

    EXPECT_EQ(GetPlayerTitle(), "Winamp isnt running");
    GetPlayerInfo();
    GetPlayerTimes();
    EXPECT_EQ(SampleRate, 0);
    EXPECT_EQ(BitRate, 0);
    EXPECT_EQ(TrackLength, 0);
    EXPECT_EQ(TrackPosition, 0);
    EXPECT_EQ(TrackRemaining, 0);
    EXPECT_EQ(RemainingMinutes, 0);
    EXPECT_EQ(RemainingSeconds, 0);
}

TEST_F(PlayerQueries, EachSearchesItselfAndAsksInOrder) {
    player.SetCaption("1. Artist - Song - Winamp"); // 25 characters
    player.SetRates(44, 128);
    player.SetTimes(2500, 185);
    // Cleared first, so that the check further down would notice a query storing the handle it
    // found.
    PlayerWindow = nullptr;

    EXPECT_EQ(GetPlayerTitle(), "1. Artist - Song");
    GetPlayerInfo();
    GetPlayerTimes();

    // Three groups of three calls, one per query, each opening with its own search. The 27 passed
    // for the text is two more than the caption's 25 characters.
    const std::vector<std::string> expected = {
        "FindWindowA Winamp v1.x", "GetWindowTextLengthA",    "GetWindowTextA 27",
        "FindWindowA Winamp v1.x", "SendMessageA 1024 0 126", "SendMessageA 1024 1 126",
        "FindWindowA Winamp v1.x", "SendMessageA 1024 0 105", "SendMessageA 1024 1 105",
    };
    EXPECT_EQ(player.Calls(), expected);
    EXPECT_EQ(PlayerWindow, nullptr) << "the queries leave the tick's handle alone";
    EXPECT_EQ(SampleRate, 44);
    EXPECT_EQ(BitRate, 128);
    EXPECT_EQ(TrackLength, 185);
    // The position is given in milliseconds and stored in whole seconds: 2500 becomes 2. The rest
    // is 185 - 2 = 183 seconds, split into 3 minutes and 3 seconds.
    EXPECT_EQ(TrackPosition, 2);
    EXPECT_EQ(TrackRemaining, 183);
    EXPECT_EQ(RemainingMinutes, 3);
    EXPECT_EQ(RemainingSeconds, 3);
}

// Negative answers get no special treatment: -2000 ms becomes -2 s, and the remaining time is 0 -
// (-2) = 2.
TEST_F(PlayerQueries, AnswersAreStoredAsTheyCome) {
    player.SetRates(-1, 0);
    player.SetTimes(-2000, 0);
    GetPlayerInfo();
    GetPlayerTimes();
    EXPECT_EQ(SampleRate, -1);
    EXPECT_EQ(BitRate, 0);
    EXPECT_EQ(TrackPosition, -2);
    EXPECT_EQ(TrackRemaining, 2);
    EXPECT_EQ(RemainingSeconds, 2);
}

TEST_F(PlayerQueries, PlayerClosingBeforeTheTitleIsRead) {
    player.SetCaption("1. Artist - Song - Winamp");
    // Gone between the search and the caption: the caption reads empty, so does the title.
    player.OnCall([&](const std::string& call) {
        // The length call follows a successful search, so dropping the window here hits the gap
        // between finding the player and reading its caption.
        if (call == "GetWindowTextLengthA")
            player.SetPresent(false);
    });
    EXPECT_EQ(GetPlayerTitle(), "");
    // Gone before the search: no window at all.
    EXPECT_EQ(GetPlayerTitle(), "Winamp isnt running");
}

TEST_F(PlayerQueries, CaptionBytesPassUnchanged) {
    // Bytes above 7F must survive while the player's suffix is cut off. Each hex escape ends at
    // the next character that is not a hex digit, so a changed name may need its literal split.
    player.SetCaption("7. \xC1ria \xC9va - \xD5szi dal \xF6 - Winamp");
    EXPECT_EQ(GetPlayerTitle(), "7. \xC1ria \xC9va - \xD5szi dal \xF6");
}

} // namespace
