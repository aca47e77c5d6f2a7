#include "tools/devsim/PtyServer.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace devsim {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string ErrnoText(int error) {
    return std::system_category().message(error);
}

} // namespace

PtyServer::PtyServer(Device device, PtyOptions options)
    : device_(std::move(device)), options_(std::move(options)) {}

PtyServer::~PtyServer() {
    Stop();
}

bool PtyServer::Start(std::string* error) {
    auto fail = [&](const std::string& what, int code) {
        StopThread();
        CloseFds();
        RemoveLink();
        if (error)
            *error = what + ": " + ErrnoText(code);
        return false;
    };
    if (master_ >= 0 || thread_.joinable())
        return fail("start", EBUSY);

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt", errno);
    if (::grantpt(master_) != 0)
        return fail("grantpt", errno);
    if (::unlockpt(master_) != 0)
        return fail("unlockpt", errno);
    char name[PATH_MAX];
    if (const int code = ::ptsname_r(master_, name, sizeof name); code != 0)
        return fail("ptsname_r", code);
    slavePath_ = name;

    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail("open " + slavePath_, errno);
    // Raw from the start: a cooked pty would echo the manager's first bytes back before it gets
    // round to setting the port up.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0)
        return fail("tcgetattr", errno);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0)
        return fail("tcsetattr", errno);

    // A manager that stops reading must not block the server thread, or Stop() with it.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl", errno);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0)
        return fail("pipe2", errno);

    // Watched after our own open, so openers_ counts only the others.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 && ::inotify_add_watch(inotify_, name, IN_OPEN | IN_CLOSE) < 0)
        CloseFd(inotify_);
    openers_ = 0;

    if (!options_.linkPath.empty()) {
        struct stat st {};
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return fail("link " + options_.linkPath, EEXIST);
            ::unlink(options_.linkPath.c_str()); // left over from an earlier run
        }
        if (::symlink(name, options_.linkPath.c_str()) != 0)
            return fail("link " + options_.linkPath, errno);
        linkMade_ = true;
    }

    thread_ = std::thread(&PtyServer::Run, this);
    return true;
}

void PtyServer::Stop() {
    StopThread();
    CloseFds();
    RemoveLink();
}

void PtyServer::CloseLine() {
    StopThread();
    CloseFds();
}

void PtyServer::WithDevice(const std::function<void(Device&)>& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    fn(device_);
}

void PtyServer::Run() {
    for (;;) {
        int timeout;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto wait = device_.NextSecondAt() - SteadyClock::now();
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
            timeout = static_cast<int>(ms < 0 ? 0 : ms > 1000 ? 1000 : ms);
        }
        pollfd fds[3] = {{stopPipe_[0], POLLIN, 0}, {master_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        const int ready = ::poll(fds, inotify_ >= 0 ? 3 : 2, timeout);
        if (ready < 0 && errno != EINTR) {
            pending_.push_back("line poll failed: " + ErrnoText(errno));
            break;
        }
        if (ready > 0 && fds[0].revents != 0)
            break;

        TrackOpeners(); // the manager opens the port before it writes to it
        std::string input;
        bool lineLost = false;
        if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                input.assign(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                pending_.push_back("line read failed: " +
                                   (n == 0 ? std::string("end of file") : ErrnoText(errno)));
                lineLost = true;
            }
        }

        std::string output;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            output = device_.Tick(SteadyClock::now());
            output += device_.Feed(input);
            const auto& log = device_.Log();
            for (; delivered_ < log.size(); ++delivered_)
                pending_.push_back(log[delivered_]);
        }
        TrackOpeners(); // again: an answer must not go to a port closed since the question came
        // Entries go out before the answer, so whoever has read an answer has had its entry too.
        Deliver();
        Send(output);
        Deliver();
        if (lineLost)
            return;
    }
    Deliver();
}

void PtyServer::Deliver() {
    if (options_.onLog) {
        for (const auto& entry : pending_)
            options_.onLog(entry);
    }
    pending_.clear();
}

// A real port that nobody holds open drops what the device sends. The pty would keep it for the
// next opener instead, so stale answers and stream frames are discarded once the last one has
// closed. That happens on this thread's next round: a manager that reopens and reads within that
// moment can still see a stale byte or two.
void PtyServer::TrackOpeners() {
    if (inotify_ < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0 && openers_ == 0) {
                openers_ = 1; // events were lost: better to send into the void than to hold back answers
            } else if ((event->mask & IN_OPEN) != 0) {
                ++openers_;
                pending_.push_back(openers_ == 1 ? "line opened"
                                                 : "line opened (" + std::to_string(openers_) + " holders)");
            } else if ((event->mask & IN_CLOSE) != 0 && openers_ > 0) {
                if (--openers_ == 0) {
                    ::tcflush(slave_, TCIFLUSH);
                    pending_.push_back("line closed");
                }
            }
        }
    }
}

void PtyServer::Send(const std::string& bytes) {
    if (bytes.empty() || (inotify_ >= 0 && openers_ == 0))
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            const std::string why = n < 0 && errno == EAGAIN ? std::string("nobody reads") : ErrnoText(errno);
            pending_.push_back("line output dropped " + std::to_string(bytes.size() - done) +
                               " bytes: " + why);
            return;
        }
    }
}

void PtyServer::StopThread() {
    if (!thread_.joinable())
        return;
    const char wake = 1;
    while (::write(stopPipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void PtyServer::CloseFds() {
    CloseFd(inotify_);
    CloseFd(stopPipe_[0]);
    CloseFd(stopPipe_[1]);
    CloseFd(slave_);
    CloseFd(master_);
    openers_ = 0;
}

// Only our own link goes: another instance may have replaced it meanwhile.
void PtyServer::RemoveLink() {
    if (!linkMade_)
        return;
    linkMade_ = false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(options_.linkPath.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath_)
        ::unlink(options_.linkPath.c_str());
}

} // namespace devsim
