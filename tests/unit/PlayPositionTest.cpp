/*
 * Checks how a play position is carried forward between two answers of the player: the elapsed
 * time, scaled by the rate, is added to the last known position while playing. Each row passes one
 * kept state and one elapsed time to PositionAfter.
 */
#include "platform/winapi/PlayPosition.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int64_t Second = 1000000;
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

struct PositionCase {
    const char* name;
    winapi::KeptPosition kept;
    std::int64_t elapsed;
    std::int64_t position;
};

// The kept values are position, length, rate and playing, in that order; a length of 0 means
// unknown and sets no upper limit. The limits only stop movement, so a position told outside them
// stays as it was. In the last row 3.6e9 times 1e300 exceeds even the range of a double, and the
// expected answer is 2^62, which still fits the 64-bit result.
const PositionCase kPositions[] = {
    {"playing_moves_by_the_elapsed_time", {10 * Second, 60 * Second, 1.0, true}, 1500000, 11500000},
    {"paused_stands_still", {10 * Second, 60 * Second, 1.0, false}, 5 * Second, 10 * Second},
    {"nothing_elapsed", {10 * Second, 60 * Second, 1.0, true}, 0, 10 * Second},
    {"double_rate", {10 * Second, 60 * Second, 2.0, true}, Second, 12 * Second},
    {"half_rate", {10 * Second, 60 * Second, 0.5, true}, Second, 10500000},
    {"rate_0_stands_still", {10 * Second, 60 * Second, 0.0, true}, Second, 10 * Second},
    {"rate_not_a_number_stands_still", {10 * Second, 60 * Second, NotANumber, true}, Second, 10 * Second},
    {"stops_at_the_end", {59 * Second, 60 * Second, 1.0, true}, 5 * Second, 60 * Second},
    {"told_past_the_end_stays", {70 * Second, 60 * Second, 1.0, true}, 5 * Second, 70 * Second},
    {"length_unknown_moves_on", {59 * Second, 0, 1.0, true}, 5 * Second, 64 * Second},
    {"backwards", {10 * Second, 60 * Second, -1.0, true}, 3 * Second, 7 * Second},
    {"backwards_stops_at_0", {2 * Second, 60 * Second, -1.0, true}, 3 * Second, 0},
    {"told_below_0_stays", {-Second, 60 * Second, -1.0, true}, 3 * Second, -Second},
    {"hours_at_a_huge_rate_stay_in_range", {0, 0, 1e300, true}, 3600 * Second, std::int64_t{1} << 62},
};

class PlayPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PlayPosition, MovesOnFromTheLastAnswer) {
    EXPECT_EQ(winapi::PositionAfter(GetParam().kept, GetParam().elapsed), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Kept, PlayPosition, ::testing::ValuesIn(kPositions),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
