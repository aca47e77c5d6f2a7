// The player queries: the media player is found by its window class and asked through its window
// messages and caption. The answers land in the process-wide player values below, which the relay
// tick reads; they keep their last contents until the next query overwrites them.
#pragma once

#include "platform/winapi/WindowCalls.h"

#include <cstdint>
#include <string>

// The tick's latest window search; the tick's version and playing-state queries go to it.
extern HWND PlayerWindow;
extern std::int32_t SampleRate;     // kHz
extern std::int32_t BitRate;        // kbit/s
extern std::int32_t TrackLength;    // s
extern std::int32_t TrackPosition;  // s
extern std::int32_t TrackRemaining; // s
extern std::uint8_t RemainingMinutes;
extern std::uint8_t RemainingSeconds;

// Each of the three searches for the player's window itself and leaves PlayerWindow alone. With no
// window every answer is 0.

// The track title from the caption, in the caption's 8-bit code page, bytes unchanged; "Winamp isnt
// running" without a player window. Changes no player value.
std::string GetPlayerTitle();
// Sets SampleRate and BitRate, as the player answers them.
void GetPlayerInfo();
// Sets TrackLength, TrackPosition, TrackRemaining, RemainingMinutes and RemainingSeconds.
void GetPlayerTimes();
