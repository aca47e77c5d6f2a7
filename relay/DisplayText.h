// The relay's two display lines, built from plain values: the title scrolling through the first
// line one character per frame, and the stream's rates and remaining time on the second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Relay {

constexpr std::size_t DisplayLineLength = 16;
// Blanks after the title, so that its end and its next beginning stand apart on the ring.
constexpr std::size_t ScrollGap = 5;

// The scroll text of a title: the title from two characters past the first place that is a "." or
// is followed by a blank (which drops a prefix like "1. " or "12. "), then ScrollGap blanks. A
// title without such a place, or where that place ends it, gives the blanks alone.
std::string BuildScrollText(const std::string& title);

// One step of the scroll: `scrollPos` (1-based, 0 before the first step) moves on by one and starts
// again at 1 past the end of `scrollText`; the window shifts left by one and takes that character in
// at its last place. An empty window (before the first step of the run) starts as 16 blanks.
// `scrollText` must not be empty (a scroll text always holds its ScrollGap blanks).
void ScrollStep(const std::string& scrollText, std::int32_t& scrollPos, std::string& displayLine1);

// "<sampleRate>khz <bitRate>K <minutes>:<seconds>", decimal without leading zeros, cut or filled
// with blanks to 16 characters.
std::string BuildDisplayLine2(std::int32_t sampleRate, std::int32_t bitRate, std::uint8_t minutes,
                              std::uint8_t seconds);

} // namespace Relay
