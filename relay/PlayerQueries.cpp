/*
 * Queries the player through the window calls and stores the answers in the globals below. Each
 * query searches for the window afresh, so a handle from an earlier search is not reused. The
 * arithmetic and title cutting are left to the Relay functions.
 */
#include "relay/PlayerQueries.h"

#include "relay/PlayerValues.h"

#include <algorithm>
#include <cstring>
#include <vector>

HWND PlayerWindow = nullptr;
std::int32_t SampleRate = 0;
std::int32_t BitRate = 0;
std::int32_t TrackLength = 0;
std::int32_t TrackPosition = 0;
std::int32_t TrackRemaining = 0;
std::uint8_t RemainingMinutes = 0;
std::uint8_t RemainingSeconds = 0;

namespace {

HWND SearchPlayer() {
    return FindWindowA(PlayerWindowClass, nullptr);
}

LRESULT Ask(HWND window, LPARAM number, WPARAM selector) {
    return SendMessageA(window, WM_USER, selector, number);
}

} // namespace

std::string GetPlayerTitle() {
    const HWND window = SearchPlayer();
    // Checked here because a null handle's empty caption would otherwise give an empty title
    // instead of NoPlayerTitle.
    if (window == nullptr)
        return Relay::NoPlayerTitle;
    const int length = std::max(GetWindowTextLengthA(window), 0);
    // The caption, its terminating zero and one character to spare.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 2, '\0');
    GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    // The scan stops at the buffer's end even if no zero is found.
    const std::string caption(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return Relay::TitleFromCaption(caption);
}

void GetPlayerInfo() {
    const HWND window = SearchPlayer();
    // A null window needs no check: SendMessageA answers 0 for it, which resets both rates.
    SampleRate = Ask(window, PlayerMessage::StreamInfo, PlayerMessage::StreamInfoSampleRate);
    BitRate = Ask(window, PlayerMessage::StreamInfo, PlayerMessage::StreamInfoBitRate);
}

void GetPlayerTimes() {
    const HWND window = SearchPlayer();
    const LRESULT position = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimePosition);
    const LRESULT length = Ask(window, PlayerMessage::OutputTime, PlayerMessage::OutputTimeLength);
    // Position is in milliseconds, length in seconds: 61500 and 200 give position 61, remaining
    // 139, shown as 2:19.
    const Relay::PlayerTimes t = Relay::TimesFromAnswers(position, length);
    TrackLength = t.TrackLength;
    TrackPosition = t.TrackPosition;
    TrackRemaining = t.TrackRemaining;
    RemainingMinutes = t.RemainingMinutes;
    RemainingSeconds = t.RemainingSeconds;
}
