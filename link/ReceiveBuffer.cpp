/*
 * Collects received characters up to a fixed capacity and tells arrival times.
 */
#include "link/ReceiveBuffer.h"

#include <utility>

namespace Receive {

namespace {
ArrivalClock g_clock;
} // namespace

void Append(std::string& buffer, const std::string& arrived) {
    buffer += arrived;
    // With 1000 characters held and 100 arriving, the oldest 76 are dropped.
    if (buffer.size() > BufferCapacity)
        buffer.erase(0, buffer.size() - BufferCapacity);
}

ArrivalTime Now() {
    return g_clock ? g_clock() : std::chrono::steady_clock::now();
}

void SetArrivalClock(ArrivalClock clock) {
    g_clock = std::move(clock);
}

} // namespace Receive
