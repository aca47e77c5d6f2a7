/*
 * Checks the two conversions from raw player answers to relay values: cutting the title out of a
 * window caption, and turning a position in milliseconds and a length in seconds into track times.
 * Both run from tables, one call per row, with no state between rows.
 */
#include "relay/PlayerValues.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* name;
    std::string caption;
    std::string title;
};

// The first "- Winamp", matched with exact case, ends the title, and the one character before it
// goes too, whatever it is: in "xy- Winamp" the match is at index 2, so only "x" is left. Without
// a match the title is empty.
const TitleCase kTitles[] = {
    {"plain", "Song - Winamp", "Song"},
    {"blanks_and_dashes_inside", "1. Artist - Song - Winamp", "1. Artist - Song"},
    {"other_character_before_the_dash", "Song_- Winamp", "Song"},
    {"at_first_character", "- Winamp", ""},
    {"at_second_character", "x- Winamp", ""},
    {"at_third_character", "xy- Winamp", "x"},
    {"twice_first_counts", "A - Winamp - B - Winamp", "A"},
    {"other_case", "Song - WINAMP", ""},
    {"missing", "Song", ""},
    {"empty_caption", "", ""},
    {"8_bit_bytes_unchanged", "\xD5szi dal \xF6 - Winamp", "\xD5szi dal \xF6"},
};

class TitleRule : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleRule, CutsTheCaption) {
    EXPECT_EQ(Relay::TitleFromCaption(GetParam().caption), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Captions, TitleRule, ::testing::ValuesIn(kTitles),
                         [](const auto& row) { return std::string(row.param.name); });

struct TimeCase {
    const char* name;
    std::int32_t positionMs;
    std::int32_t lengthS;
    std::int32_t position;
    std::int32_t remaining;
    int minutes;
    int seconds;
};

// The position drops its fraction, so 2500 ms gives 2 s and 185 - 2 = 183 s remain, shown as 3:3.
// Only the minutes and seconds are limited to 0:0 through 255:59; the remaining seconds keep their
// true value, even a negative one.
const TimeCase kTimes[] = {
    {"early_in_the_track", 2500, 185, 2, 183, 3, 3},
    {"at_the_end", 185000, 185, 185, 0, 0, 0},
    {"nothing_known", 0, 0, 0, 0, 0, 0},
    {"just_under_a_second_is_0", 999, 10, 0, 10, 0, 10},
    {"longest_shown", 0, 255 * 60 + 59, 0, 255 * 60 + 59, 255, 59},
    // Past the reported end the remaining time shows 0:0, not 0:251 or 255:251.
    {"five_seconds_past_the_end", 190000, 185, 190, -5, 0, 0},
    {"65_seconds_past_the_end", 250000, 185, 250, -65, 0, 0},
    {"negative_position_answer", -3000, 10, -3, 13, 0, 13},
    // Beyond 255:59 it stays at 255:59 instead of wrapping to 0:0.
    {"256_minutes", 0, 256 * 60, 0, 256 * 60, 255, 59},
    {"very_long", 0, 2000000000, 0, 2000000000, 255, 59},
};

class TimeValues : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeValues, FromPositionAndLength) {
    const TimeCase& c = GetParam();
    const Relay::PlayerTimes t = Relay::TimesFromAnswers(c.positionMs, c.lengthS);
    EXPECT_EQ(t.TrackLength, c.lengthS);
    EXPECT_EQ(t.TrackPosition, c.position);
    EXPECT_EQ(t.TrackRemaining, c.remaining);
    EXPECT_EQ(t.RemainingMinutes, c.minutes);
    EXPECT_EQ(t.RemainingSeconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Answers, TimeValues, ::testing::ValuesIn(kTimes),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
