/*
 * Routes the four global window calls to one target, picked anew on each call: the set installed
 * with SetWindowCalls, or else a single MprisPlayers object. That object is made on first need, by
 * ConnectToPlayers or by a call that finds no replacement. It is deleted along with the
 * application object.
 */
#include "platform/winapi/WindowCalls.h"

#include "platform/winapi/MprisPlayers.h"

#include <QCoreApplication>

namespace {

winapi::WindowCalls* g_replacement = nullptr;
winapi::MprisPlayers* g_players = nullptr;

winapi::MprisPlayers& Players() {
    if (g_players == nullptr) {
        g_players = new winapi::MprisPlayers;
        // Gone with the application object, while Qt's D-Bus thread still runs: it ends only at
        // the process's exit.
        qAddPostRoutine([] {
            delete g_players;
            // Cleared so that PlayersConnected answers false from here on instead of reading the
            // deleted object.
            g_players = nullptr;
        });
    }
    return *g_players;
}

winapi::WindowCalls& Calls() {
    if (g_replacement)
        return *g_replacement;
    return Players();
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

void ConnectToPlayers() {
    Players();
}

bool PlayersConnected() {
    return g_players != nullptr && g_players->Connected();
}

void SetWindowCalls(WindowCalls* calls) {
    g_replacement = calls;
}

} // namespace winapi
