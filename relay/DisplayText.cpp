/*
 * Formats both display lines without keeping state; ScrollStep advances the position and line its
 * caller passes in.
 */
#include "relay/DisplayText.h"

namespace Relay {

std::string BuildScrollText(const std::string& title) {
    const std::string gap(ScrollGap, ' ');
    for (std::size_t i = 0; i < title.size(); ++i) {
        const bool blankFollows = i + 1 < title.size() && title[i + 1] == ' ';
        // For "12. Song" the dot at index 2 matches first, so the text starts at index 4, "Song".
        if (title[i] == '.' || blankFollows) {
            const std::size_t from = i + 2;
            // A title ending in its dot puts `from` one past size(), where substr would throw.
            return (from < title.size() ? title.substr(from) : std::string()) + gap;
        }
    }
    return gap;
}

void ScrollStep(const std::string& scrollText, std::int32_t& scrollPos, std::string& displayLine1) {
    if (displayLine1.empty())
        displayLine1.assign(DisplayLineLength, ' ');
    displayLine1.resize(DisplayLineLength, ' ');

    ++scrollPos;
    // With 7 characters, position 7 steps to 8 and wraps to 1.
    if (scrollPos < 1 || static_cast<std::size_t>(scrollPos) > scrollText.size())
        scrollPos = 1;
    displayLine1.erase(0, 1);
    displayLine1 += scrollText[static_cast<std::size_t>(scrollPos) - 1];
}

std::string BuildDisplayLine2(std::int32_t sampleRate, std::int32_t bitRate, std::uint8_t minutes,
                              std::uint8_t seconds) {
    std::string line = std::to_string(sampleRate) + "khz " + std::to_string(bitRate) + "K " +
                       std::to_string(unsigned{minutes}) + ":" + std::to_string(unsigned{seconds});
    line.resize(DisplayLineLength, ' ');
    return line;
}

} // namespace Relay
