#include "platform/winapi/Sleep.h"

#include <chrono>
#include <thread>

namespace {
winapi::SleepHook g_hook;
}

void Sleep(unsigned int milliseconds) {
    if (g_hook) {
        g_hook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace winapi {
void SetSleepHook(SleepHook hook) {
    g_hook = std::move(hook);
}
} // namespace winapi
