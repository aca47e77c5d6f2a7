#include "platform/winapi/Sleep.h"

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace {
winapi::SleepHook g_hook;

constexpr long long NsPerMs = 1'000'000;
constexpr long long NsPerS = 1'000'000'000;

// Waking from a sleep takes about 0.1 ms on an ordinary machine, even with no timer slack: the
// last 0.15 ms are waited out on the clock, so that the pause ends on time rather than a wake-up
// late, at the cost of a few hundredths of a millisecond of processor time per pause.
constexpr long long WaitedOutNs = 150'000;

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * NsPerS + t.tv_nsec;
}

// The kernel may end a thread's sleep up to its timer slack (50 µs by default) late; the pause
// takes the minimum and gives the thread's own back afterwards.
class MinimalTimerSlack {
public:
    MinimalTimerSlack() : previous_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    }
    ~MinimalTimerSlack() {
        if (previous_ > 0)
            prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0, 0, 0);
    }
    MinimalTimerSlack(const MinimalTimerSlack&) = delete;
    MinimalTimerSlack& operator=(const MinimalTimerSlack&) = delete;

private:
    int previous_;
};

void Pause(unsigned int milliseconds) {
    // An absolute deadline: a sleep cut short by a signal goes on to the same end, and the time spent
    // getting into the sleep counts toward the pause.
    const long long deadline = MonotonicNs() + static_cast<long long>(milliseconds) * NsPerMs;
    const long long wake = deadline - WaitedOutNs;
    if (wake > MonotonicNs()) {
        MinimalTimerSlack slack;
        const timespec until{static_cast<time_t>(wake / NsPerS), static_cast<long>(wake % NsPerS)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    while (MonotonicNs() < deadline) {
    }
}
} // namespace

void Sleep(unsigned int milliseconds) {
    if (g_hook) {
        g_hook(milliseconds);
        return;
    }
    Pause(milliseconds);
}

namespace winapi {
void SetSleepHook(SleepHook hook) {
    g_hook = std::move(hook);
}
} // namespace winapi
