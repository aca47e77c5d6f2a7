#include "platform/winapi/WindowCalls.h"

#include "platform/winapi/MprisPlayers.h"

namespace {

winapi::WindowCalls* g_replacement = nullptr;

winapi::WindowCalls& Calls() {
    if (g_replacement)
        return *g_replacement;
    // Made on first use, so that the session bus is looked up only once a player is asked for.
    static winapi::MprisPlayers players;
    return players;
}

} // namespace

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    return Calls().FindWindowA(className, windowName);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Calls().SendMessageA(window, message, wParam, lParam);
}

int GetWindowTextLengthA(HWND window) {
    return Calls().GetWindowTextLengthA(window);
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    return Calls().GetWindowTextA(window, buffer, size);
}

namespace winapi {

void SetWindowCalls(WindowCalls* calls) {
    g_replacement = calls;
}

} // namespace winapi
