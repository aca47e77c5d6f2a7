// The receive side of the line: the pending-request modes and the collecting of answer characters.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace ReceiveModes {
inline constexpr const char* Normal = "normal";              // 6-character time answer
inline constexpr const char* DateTime = "ido letolt";        // 10-character date-and-time answer
inline constexpr const char* ScheduleDump = "eeprom_letolt"; // schedule dump, 50 characters or more
inline constexpr const char* TimeStream = "foly.id.";        // 3-character frames
inline constexpr const char* TimeStreamEnd = "foly.id.vege"; // nothing is taken
inline constexpr const char* Ping = "ping";                  // one character
inline constexpr const char* Outputs = "kimenetek";          // nothing is taken
} // namespace ReceiveModes

namespace Receive {

// As much as the serial component's input buffer holds.
constexpr std::size_t BufferCapacity = 1024;

// Appends what arrived to the collected characters; past the capacity the oldest are dropped, so a
// device that talks unasked can never grow the buffer without end.
void Append(std::string& buffer, const std::string& arrived);

// The device sends its time stream as one burst of one frame a second: a character that comes more
// than this after the one before it begins a new frame.
constexpr std::chrono::milliseconds FrameGap{250};

// When received characters arrived. The clock can be replaced, so that a test says when each burst
// came instead of waiting for it; an empty one restores the monotonic clock.
using ArrivalTime = std::chrono::steady_clock::time_point;
using ArrivalClock = std::function<ArrivalTime()>;
ArrivalTime Now();
void SetArrivalClock(ArrivalClock clock);

} // namespace Receive
