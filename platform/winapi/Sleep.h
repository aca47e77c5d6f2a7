// Sleep: a blocking pause of the calling (user-interface) thread. Nothing else runs meanwhile: no
// repaint, no timer, no receive event. Tests replace it to record pauses in the line transcript.
#pragma once

#include <functional>

void Sleep(unsigned int milliseconds);

namespace winapi {
using SleepHook = std::function<void(unsigned int milliseconds)>;
// Replaces the pause; an empty function restores the real one.
void SetSleepHook(SleepHook hook);
} // namespace winapi
