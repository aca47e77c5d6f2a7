// devsim: a simulated clock device on a pseudo-terminal, for running the manager without hardware.
//
// Prints "pty <slave path>", then "link <path>" with --link, then one line per log entry; display
// writes show as "display |line 1|line 2|". --quiet leaves out all but those lines. Runs until
// SIGINT or SIGTERM.
#include "tools/devsim/PtyServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>

namespace {

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--link PATH] [--quiet]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string linkPath;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc)
            linkPath = argv[++i];
        else if (std::strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else
            return Usage(argv[0]);
    }

    // Blocked before the server thread exists, so only sigwait() below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A reader that goes away must not kill the device under the manager.
    std::signal(SIGPIPE, SIG_IGN);

    std::mutex output;
    devsim::PtyOptions options;
    options.linkPath = linkPath;
    options.onLog = [&](const std::string& entry) {
        if (quiet && !devsim::IsDisplayEntry(entry))
            return;
        std::lock_guard<std::mutex> lock(output);
        std::fputs(entry.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    devsim::PtyServer server(devsim::Device(), options);
    {
        // Held until the header is out, so no log line can come before it.
        std::lock_guard<std::mutex> lock(output);
        std::string error;
        if (!server.Start(&error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("pty %s\n", server.SlavePath().c_str());
        if (!linkPath.empty())
            std::printf("link %s\n", linkPath.c_str());
        std::fflush(stdout);
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
