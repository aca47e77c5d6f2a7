#include "platform/winapi/PlayPosition.h"

#include <algorithm>

namespace winapi {

std::int64_t PositionAfter(const KeptPosition& kept, std::int64_t elapsedMicroseconds) {
    if (!kept.playing || elapsedMicroseconds <= 0)
        return kept.microseconds;
    // In floating point: elapsed time times any rate a player may send cannot overflow there.
    const double moved = static_cast<double>(elapsedMicroseconds) * kept.rate;
    if (!(moved > 0) && !(moved < 0))
        return kept.microseconds; // a rate of 0, or not a number
    const double from = static_cast<double>(kept.microseconds);
    if (moved > 0) {
        // The end of the track, or far enough that the sum cannot leave the 64-bit range.
        const double end =
            kept.lengthMicroseconds > 0 ? static_cast<double>(kept.lengthMicroseconds) : 0x1p62;
        if (from >= end)
            return kept.microseconds;
        return static_cast<std::int64_t>(std::min(from + moved, end));
    }
    if (from <= 0)
        return kept.microseconds;
    return static_cast<std::int64_t>(std::max(from + moved, 0.0));
}

} // namespace winapi
