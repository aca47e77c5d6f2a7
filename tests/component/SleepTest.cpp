// The real pause: never shorter than asked, also when a signal arrives meanwhile, and the thread's
// own timer slack is back afterwards. How much longer it lasts is measured by the pauses benchmark,
// not judged here.
#include "platform/winapi/Sleep.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

TEST(Sleep, LastsAtLeastWhatItIsAskedAndKeepsTheThreadsTimerSlack) {
    prctl(PR_SET_TIMERSLACK, 50'000UL, 0, 0, 0);
    for (unsigned int ms : {0u, 1u, 5u, 10u}) {
        const Clock::time_point start = Clock::now();
        Sleep(ms);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms)) << "Sleep(" << ms << ")";
        EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 50'000) << "after Sleep(" << ms << ")";
    }
}

TEST(Sleep, ASignalMeanwhileDoesNotCutItShort) {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0; // no restart: the sleep sees EINTR
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGALRM, &quiet, &before), 0);
    itimerval every2ms{{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &every2ms, nullptr);
    const Clock::time_point start = Clock::now();
    Sleep(10);
    const Clock::duration took = Clock::now() - start;
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_GE(took, std::chrono::milliseconds(10));
}

} // namespace
