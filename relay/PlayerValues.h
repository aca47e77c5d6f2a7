// The player's answers as the relay's values: the track title cut from the player's caption, and the
// remaining play time from the play position and the track length.
#pragma once

#include <cstdint>
#include <string>

namespace Relay {

// The title while no player window is there.
inline constexpr const char* NoPlayerTitle = "Winamp isnt running";

// Everything in front of the first "- Winamp" (exactly this case) less the one character just before
// the dash, normally the blank after the title; empty when the caption holds no "- Winamp" or holds
// it at its first or second character. A track number in front stays.
std::string TitleFromCaption(const std::string& caption);

struct PlayerTimes {
    std::int32_t TrackLength = 0;    // s
    std::int32_t TrackPosition = 0;  // s
    std::int32_t TrackRemaining = 0; // s, may be negative or large: taken as it comes
    std::uint8_t RemainingMinutes = 0;
    std::uint8_t RemainingSeconds = 0;
};

// The latest remaining time the display's two 8-bit numbers can show: 255 minutes 59 seconds.
constexpr std::int32_t LongestShownRemaining = 255 * 60 + 59;

// From the play position in milliseconds (cut to whole seconds) and the track length in seconds.
// Minutes and seconds show the remaining time; one below 0 shows as 0:0 and one beyond
// LongestShownRemaining as 255:59, where the 8-bit values would otherwise wrap into nonsense.
PlayerTimes TimesFromAnswers(std::int32_t positionMs, std::int32_t lengthS);

} // namespace Relay
