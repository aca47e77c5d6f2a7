#include "relay/PlayerValues.h"

namespace Relay {

std::string TitleFromCaption(const std::string& caption) {
    const std::size_t at = caption.find("- Winamp");
    // `at` is the 0-based place of the dash; the title ends two characters before it.
    if (at == std::string::npos || at < 1)
        return {};
    return caption.substr(0, at - 1);
}

PlayerTimes TimesFromAnswers(std::int32_t positionMs, std::int32_t lengthS) {
    PlayerTimes t;
    t.TrackLength = lengthS;
    t.TrackPosition = positionMs / 1000;
    // Worked out wide: a length near the 32-bit bounds must not overflow the subtraction.
    const std::int64_t remaining = std::int64_t{t.TrackLength} - t.TrackPosition;
    t.TrackRemaining = static_cast<std::int32_t>(remaining);
    if (remaining < 0) {
        t.RemainingMinutes = 0;
        t.RemainingSeconds = 0;
    } else if (remaining > LongestShownRemaining) {
        t.RemainingMinutes = 255;
        t.RemainingSeconds = 59;
    } else {
        t.RemainingMinutes = static_cast<std::uint8_t>(remaining / 60);
        t.RemainingSeconds = static_cast<std::uint8_t>(remaining % 60);
    }
    return t;
}

} // namespace Relay
