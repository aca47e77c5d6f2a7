/*
 * Installs itself as the target of the window calls when made and takes itself out when destroyed.
 * Each call is recorded first and only then answered from the fields, so a change the test's hook
 * makes already counts for the call that set the hook off.
 */
#include "tests/support/ScriptedPlayer.h"

#include <algorithm>
#include <cstring>

ScriptedPlayer::ScriptedPlayer() {
    winapi::SetWindowCalls(this);
}

ScriptedPlayer::~ScriptedPlayer() {
    winapi::SetWindowCalls(nullptr);
}

HWND ScriptedPlayer::Window() {
    // Only the address is used: it is not null and stays the same for the whole run.
    static const int window = 0;
    return reinterpret_cast<HWND>(&window);
}

void ScriptedPlayer::Record(const std::string& call) {
    calls_.push_back(call);
    // The call is stored before the hook runs, so the hook finds it as the last entry of Calls().
    if (onCall_)
        onCall_(call);
}

HWND ScriptedPlayer::FindWindowA(LPCSTR className, LPCSTR windowName) {
    Record(std::string("FindWindowA ") + (className ? className : "(null)") +
           (windowName ? std::string(" ") + windowName : std::string()));
    const bool matches = className != nullptr && std::strcmp(className, PlayerWindowClass) == 0;
    return present_ && matches ? Window() : nullptr;
}

LRESULT ScriptedPlayer::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Record("SendMessageA " + std::to_string(message) + " " + std::to_string(wParam) + " " +
           std::to_string(lParam));
    if (!Answers(window) || message != WM_USER)
        return 0;
    switch (lParam) {
    case PlayerMessage::Version:
        return version_;
    case PlayerMessage::PlayingState:
        return playingState_;
    case PlayerMessage::OutputTime:
        // The message is the same for both times and wParam picks one, in different units: after
        // SetTimes(2500, 185) the position reads 2500 (ms) and the length 185 (s).
        return wParam == PlayerMessage::OutputTimePosition ? positionMs_
               : wParam == PlayerMessage::OutputTimeLength ? lengthS_
                                                           : 0;
    case PlayerMessage::StreamInfo:
        return wParam == PlayerMessage::StreamInfoSampleRate ? sampleRate_
               : wParam == PlayerMessage::StreamInfoBitRate  ? bitRate_
                                                             : 0;
    default:
        return 0;
    }
}

int ScriptedPlayer::GetWindowTextLengthA(HWND window) {
    Record("GetWindowTextLengthA");
    return Answers(window) ? static_cast<int>(caption_.size()) : 0;
}

int ScriptedPlayer::GetWindowTextA(HWND window, LPSTR buffer, int size) {
    Record("GetWindowTextA " + std::to_string(size));
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::string caption = Answers(window) ? caption_ : std::string();
    // One byte is kept for the closing zero: a caption of 28 bytes and a buffer of 27 give 26
    // bytes copied, and 26 is returned.
    const auto copied = std::min<std::size_t>(caption.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, caption.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}
