// Where a player's play position stands now. Players answer the position only when asked and do not
// announce it as it moves, so the window layer keeps the last answer with the time it came and moves
// it on by itself between answers, as the player does while it plays.
#pragma once

#include <cstdint>

namespace winapi {

// A position as the player last told it.
struct KeptPosition {
    std::int64_t microseconds = 0;       // as answered, taken unchanged
    std::int64_t lengthMicroseconds = 0; // the track's length; 0 or less where it is not known
    double rate = 1.0;                   // play speed, 1.0 = normal
    bool playing = false;
};

// The position `elapsedMicroseconds` after `kept` was told: it stands still unless the player plays,
// and otherwise moves by the elapsed time times the rate. Moving on never carries it past the track's
// end (where the length is known) or below 0; a told position already beyond either stays as told.
std::int64_t PositionAfter(const KeptPosition& kept, std::int64_t elapsedMicroseconds);

} // namespace winapi
