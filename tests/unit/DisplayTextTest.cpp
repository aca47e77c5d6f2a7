/*
 * Checks how a player title becomes scrolling text, how each tick moves that text through a
 * sixteen-character window, and how rates and remaining time fill the second line. The tables feed
 * one builder call per row, while the ScrollStep tests carry pos and line from call to call,
 * because each step reads and updates both.
 */
#include "relay/DisplayText.h"

#include <gtest/gtest.h>

namespace {

// Must stay above kScrollTexts, whose rows are built from it during initialization in order of
// definition.
const std::string Gap = "     ";

struct ScrollTextCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string title;
    std::string scrollText;
};

// The rows fit a cut two characters past a dot, or else one past a blank: "Vol.2 - Song" has its
// dot at index 3, so five characters go and the blank stays in front.
const ScrollTextCase kScrollTexts[] = {
    {"track_number", "1. Artist - Song", "Artist - Song" + Gap},
    {"two_digit_track_number", "12. Artist - Song", "Artist - Song" + Gap},
    {"no_number_loses_first_word", "Artist - Song", "- Song" + Gap},
    {"dot_before_the_blank", "Vol.2 - Song", " - Song" + Gap},
    {"one_word", "Song", Gap},
    {"dot_at_the_end", "Song.", Gap},
    {"empty", "", Gap},
    {"no_player", "Winamp isnt running", "isnt running" + Gap},
    {"blank_in_front_does_not_count", " Song", Gap},
    {"8_bit_bytes_kept", "3. \xD5szi \xF6", "\xD5szi \xF6" + Gap},
};

class ScrollText : public ::testing::TestWithParam<ScrollTextCase> {};

TEST_P(ScrollText, DropsThePrefixAndAddsTheGap) {
    EXPECT_EQ(Relay::BuildScrollText(GetParam().title), GetParam().scrollText);
}

INSTANTIATE_TEST_SUITE_P(Titles, ScrollText, ::testing::ValuesIn(kScrollTexts),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ScrollStep, FirstStepStartsFromABlankWindow) {
    std::int32_t pos = 0;
    std::string line;
    Relay::ScrollStep("Artist - Song" + Gap, pos, line);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(line, std::string(15, ' ') + "A");
}

TEST(ScrollStep, RunsOverTheTextAsARing) {
    const std::string text = "Artist - Song" + Gap; // 18 characters
    ASSERT_EQ(text.size(), 18u);
    std::int32_t pos = 0;
    std::string line;
    for (int tick = 1; tick <= 18; ++tick)
        Relay::ScrollStep(text, pos, line);
    EXPECT_EQ(pos, 18);
    EXPECT_EQ(line, "tist - Song     ");

    Relay::ScrollStep(text, pos, line);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(line, "ist - Song     A");
}

TEST(ScrollStep, ShorterTitleRestartsAtOne) {
    // Position 15 lies beyond the ten new characters, so the step starts over with 'D', while the
    // old window still shifts by just one character.
    std::int32_t pos = 15;
    std::string line = "abcdefghijklmnop";
    Relay::ScrollStep("Dal" + Gap + "xx", pos, line); // 10 characters
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(line, "bcdefghijklmnopD");
}

TEST(ScrollStep, TitleChangeKeepsThePosition) {
    std::int32_t pos = 3;
    std::string line(16, ' ');
    Relay::ScrollStep("abcdefgh" + Gap, pos, line);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(line.back(), 'd');
}

struct LineCase {
    const char* name;
    std::int32_t sampleRate;
    std::int32_t bitRate;
    int minutes;
    int seconds;
    std::string line;
};

// Numbers are not zero-padded, and the result is filled or cut to 16: "44khz 320K 101:17" has 17
// characters and loses its last digit.
const LineCase kLines[] = {
    {"padded", 44, 128, 3, 5, "44khz 128K 3:5  "},
    {"cut_at_16", 44, 320, 101, 17, "44khz 320K 101:1"},
    {"no_rates", 0, 0, 0, 0, "0khz 0K 0:0     "},
    {"negative_rate", -1, 128, 0, 9, "-1khz 128K 0:9  "},
    {"longest_remaining", 48, 64, 255, 59, "48khz 64K 255:59"},
};

class SecondLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SecondLine, IsSixteenCharacters) {
    const LineCase& c = GetParam();
    const std::string line = Relay::BuildDisplayLine2(
        c.sampleRate, c.bitRate, static_cast<std::uint8_t>(c.minutes), static_cast<std::uint8_t>(c.seconds));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Values, SecondLine, ::testing::ValuesIn(kLines),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
