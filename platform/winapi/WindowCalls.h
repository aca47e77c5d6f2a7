// The window-management calls the relay asks the media player with: the player's window is found by
// its class, queried with WM_USER messages, and its caption read as 8-bit Windows-1250 text.
//
// Underneath, the desktop's media players on the D-Bus session bus (MPRIS) stand in for the window:
// one player, the one that plays or else the first by bus name, is presented as the one window of
// the class PlayerWindowClass. Error contract: nothing here raises, and nothing waits on the bus,
// not even for the connection to it, which is made in the background (ConnectToPlayers); until it is
// made, and for good where the bus never answers, every call answers as for no player. The calls
// answer from what the players announced and from answers asked in the background. A query on the
// null handle, on a player that has left the bus, on one that has not answered yet and on one whose
// last question ran out (after LateAnswerLimit) answers 0 (an empty caption for the text calls); no
// search takes such a player. A player that has left the bus stays the null handle from then on,
// even if a new process takes its bus name. A player whose question ran out is asked again after
// QuietRetry.
//
// Tests put a scripted stand-in of the four calls in place with winapi::SetWindowCalls.
#pragma once

#include <chrono>
#include <cstdint>

// Opaque handle of a window; the null handle (nullptr) means "no such window".
struct WindowHandle;
using HWND = const WindowHandle*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
// Every answer the player gives fits a signed 32-bit value.
using LRESULT = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;

constexpr UINT WM_USER = 0x400;

// The class of the player's main window.
constexpr LPCSTR PlayerWindowClass = "Winamp v1.x";

// The player's inter-process queries: the message number travels in lParam, the selector in wParam.
namespace PlayerMessage {
constexpr LPARAM Version = 0;        // wParam 0: non-zero while the player answers
constexpr LPARAM PlayingState = 104; // wParam 0: 1 playing, 3 paused, 0 stopped
constexpr LPARAM OutputTime = 105;   // wParam 0: play position in ms; wParam 1: track length in s
constexpr LPARAM StreamInfo = 126;   // wParam 0: sample rate in kHz; wParam 1: bit rate in kbit/s

constexpr WPARAM OutputTimePosition = 0;
constexpr WPARAM OutputTimeLength = 1;
constexpr WPARAM StreamInfoSampleRate = 0;
constexpr WPARAM StreamInfoBitRate = 1;

constexpr LRESULT Playing = 1;
constexpr LRESULT Paused = 3;
constexpr LRESULT Stopped = 0;
} // namespace PlayerMessage

// The top-level window of class `className`; `windowName` is not looked at (no caller passes one).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// The window's answer to a message; 0 for the null handle or a message the window does not know.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The caption's length in characters, without the terminating zero.
int GetWindowTextLengthA(HWND window);
// Copies at most size - 1 characters of the caption and a terminating zero into `buffer`; returns
// the number of characters copied. With size 0 nothing is written.
int GetWindowTextA(HWND window, LPSTR buffer, int size);

namespace winapi {

// How long a question asked in the background may stay unanswered before it counts as run out; its
// answer is taken whenever it comes until then.
constexpr std::chrono::milliseconds LateAnswerLimit{20000};
// How long a player that let a question run out is left alone, answering 0, before it is asked again.
constexpr std::chrono::milliseconds QuietRetry{5000};

// The four calls as one replaceable set.
class WindowCalls {
public:
    virtual ~WindowCalls() = default;
    virtual HWND FindWindowA(LPCSTR className, LPCSTR windowName) = 0;
    virtual LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual int GetWindowTextLengthA(HWND window) = 0;
    virtual int GetWindowTextA(HWND window, LPSTR buffer, int size) = 0;
};

// Begins connecting the desktop's players to the session bus, in the background; it returns at
// once, whatever the bus does. The start-up calls it, so that by the relay's first tick the players
// are known; otherwise the first call begins it. Later calls do nothing.
void ConnectToPlayers();
// Whether the desktop's players' connection to the session bus is made.
bool PlayersConnected();

// Puts `calls` in place of the desktop's players; nullptr restores them. The caller keeps ownership
// and removes its set before destroying it.
void SetWindowCalls(WindowCalls* calls);

} // namespace winapi
