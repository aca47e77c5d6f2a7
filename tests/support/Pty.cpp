/*
 * Opens a master and slave terminal pair and moves bytes over the master without blocking in a
 * read or write. A descriptor of -1 marks a side as closed, and the reading and writing loops test
 * for it, so they do nothing after CloseMaster. ReadFor builds on Drain, with poll doing the
 * waiting in between.
 */
#include "tests/support/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0)
        return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        // Back to -1, so that Ok() reports the failure and the destructor does not close the
        // descriptor a second time.
        master_ = -1;
        return;
    }
    slavePath_ = ::ptsname(master_);
    // Holding the slave open keeps the master from seeing a hang-up while the program reopens it,
    // and lets the line be made raw before the program opens it.
    slaveHold_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slaveHold_ >= 0) {
        termios t{};
        ::tcgetattr(slaveHold_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slaveHold_, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    if (slaveHold_ >= 0)
        ::close(slaveHold_);
    CloseMaster();
}

void PtyPair::CloseMaster() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

std::string PtyPair::Drain() {
    std::string out;
    char buf[4096];
    while (master_ >= 0) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // The master is non-blocking, so a negative result may only mean that nothing is waiting
        // at the moment.
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string PtyPair::ReadFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::string out = Drain();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count && master_ >= 0) {
        // The time left is worked out anew each round, so that bytes trickling in cannot stretch
        // the wait past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        out += Drain();
    }
    return out;
}

void PtyPair::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            // The line's buffer is full: wait up to 100 ms for room, then go on from `done`.
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            break;
        }
    }
}

int PtyPair::PendingForProgram() const {
    int n = 0;
    // Asked of the held slave, whose input queue is the one the program reads from too. Raw mode
    // matters here: with line editing on, only finished lines would be counted.
    if (slaveHold_ < 0 || ::ioctl(slaveHold_, FIONREAD, &n) != 0)
        return 0;
    return n;
}
