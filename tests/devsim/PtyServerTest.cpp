/*
 * Runs a PtyServer on a real pseudo-terminal and plays the program's side of the serial line with
 * plain POSIX calls. The fixture makes a scratch folder, starts a server whose link lives there
 * and routes its log into a sink the tests can wait on. A test opens the port by link or slave
 * path, writes a command byte and reads the answer under a deadline, so a silent server gives a
 * failed check and not a hang. The later tests cover who owns the link and what a reader sees
 * after a hang-up.
 */
#include "tools/devsim/PtyServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Collects the server's log entries from its thread and lets the test wait for one.
class LogSink {
public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    // The condition is tested before the first wait, so an entry logged earlier counts at once and
    // 0ms makes this a plain check. Entries stay in the list: a second wait for the same prefix is
    // met by the old entry.
    bool WaitFor(const std::string& prefix, std::chrono::milliseconds within) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, within, [&] {
            for (const auto& entry : entries_) {
                if (entry.rfind(prefix, 0) == 0)
                    return true;
            }
            return false;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

int OpenPort(const std::string& path) {
    // O_NOCTTY keeps the line from becoming the test process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fd;
    // Raw mode turns off echo and line buffering; without it a lone byte such as FE would wait for
    // a newline.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Reads until `count` bytes have come or `within` has passed; returns what came.
std::string ReadFor(int fd, std::size_t count, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    std::string got;
    while (got.size() < count) {
        // Worked out anew each round, so bytes that trickle in cannot stretch the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[64];
        // Capped at what is still missing, so later bytes stay on the line for the next call, as
        // when two frames are read in a row.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void Write(int fd, const std::string& bytes) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class PtyServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "devsim-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        // Copied only now because mkdtemp fills in the X characters in place.
        dir_ = dir;
        link_ = (dir_ / "com2").string();
        server_ = MakeServer(link_);
        std::string error;
        // A skip here keeps the test body from running, but TearDown still runs.
        if (!server_->Start(&error))
            GTEST_SKIP() << "no pseudo-terminal here: " << error;
    }

    void TearDown() override {
        // The server goes first: its link lies in the folder removed below.
        server_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::unique_ptr<devsim::PtyServer> MakeServer(const std::string& link) {
        devsim::PtyOptions options;
        options.linkPath = link;
        options.onLog = [this](const std::string& entry) { log_.Add(entry); };
        // 12:34:56 on Wednesday 15 May 2024.
        return std::make_unique<devsim::PtyServer>(
            devsim::Device({12, 34, 56, 15, 2, 4, 2024}, devsim::SteadyClock::now()), options);
    }

    fs::path dir_;
    std::string link_;
    // Declared before server_ and so destroyed after it, because the server's callback writes
    // here.
    LogSink log_;
    std::unique_ptr<devsim::PtyServer> server_;
};

TEST_F(PtyServerTest, AnswersGetTimeThroughTheLink) {
    const int fd = OpenPort(link_);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    Write(fd, "\xFE");
    const std::string answer = ReadFor(fd, 6, 2000ms);
    ::close(fd);
    ASSERT_EQ(answer.size(), 6u);
    EXPECT_EQ(answer.substr(0, 2), "<R");
    // 'h' is '0' + 56, the second the device starts at; 'i' allows for one tick before the answer.
    EXPECT_TRUE(answer[2] == 'h' || answer[2] == 'i') << "second " << answer[2];
    EXPECT_EQ(answer.substr(3), "13\xE9");
    EXPECT_TRUE(log_.WaitFor("FE get-time", 0ms)) << "the entry goes out before the answer";
}

// The manager closes and reopens the port: the device keeps answering, and what it sent that
// nobody read is gone once the server has seen the close, as on a real line.
TEST_F(PtyServerTest, ReopenedPortAnswersWithoutStaleBytes) {
    int fd = OpenPort(server_->SlavePath());
    ASSERT_GE(fd, 0);
    Write(fd, "\xFF");
    // The two waits fix the order between the threads: the byte is taken before the close, and the
    // close is seen before the port is opened again.
    ASSERT_TRUE(log_.WaitFor("FF ping", 2000ms));
    ::close(fd);
    ASSERT_TRUE(log_.WaitFor("line closed", 2000ms));

    fd = OpenPort(server_->SlavePath());
    ASSERT_GE(fd, 0);
    Write(fd, "\xFE");
    const std::string answer = ReadFor(fd, 6, 2000ms);
    ::close(fd);
    EXPECT_EQ(answer.substr(0, 2), "<R");
    EXPECT_EQ(answer.size(), 6u);
}

TEST_F(PtyServerTest, StreamsOneFrameASecond) {
    const int fd = OpenPort(server_->SlavePath());
    ASSERT_GE(fd, 0);
    Write(fd, "\xF8");
    const std::string first = ReadFor(fd, 3, 2500ms);
    const std::string second = ReadFor(fd, 3, 1500ms);
    ::close(fd);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(first.substr(0, 2), "<R");
    // Starting at second 56 keeps both frames of a prompt run below the wrap at 60, so the byte
    // rises by one, for example from 'i' to 'j'.
    EXPECT_EQ(second[2], first[2] + 1);
}

TEST_F(PtyServerTest, LinkPointsToTheSlaveUntilStop) {
    EXPECT_EQ(fs::read_symlink(link_).string(), server_->SlavePath());
    server_->Stop();
    // lstat looks at the link itself. stat would also fail on a link whose target is gone, and so
    // miss one left behind.
    struct stat st {};
    EXPECT_NE(::lstat(link_.c_str(), &st), 0) << "link left behind";
}

TEST_F(PtyServerTest, StopLeavesALinkAnotherServerTookOver) {
    auto other = MakeServer(link_);
    ASSERT_TRUE(other->Start());
    // The link now names the other server's slave, so this Stop has to leave it in place.
    server_->Stop();
    EXPECT_EQ(fs::read_symlink(link_).string(), other->SlavePath());
    other->Stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
}

TEST_F(PtyServerTest, RefusesToReplaceAFileAtTheLinkPath) {
    const std::string file = (dir_ / "not-a-link").string();
    { std::ofstream(file) << "keep"; }
    auto other = MakeServer(file);
    std::string error;
    EXPECT_FALSE(other->Start(&error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
}

TEST_F(PtyServerTest, CloseLineHangsUpTheSlave) {
    const int fd = OpenPort(server_->SlavePath());
    ASSERT_GE(fd, 0);
    server_->CloseLine();
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_NE(p.revents & (POLLHUP | POLLERR | POLLIN), 0);
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // End of file and EIO both count as a hang-up.
    EXPECT_TRUE(n == 0 || (n < 0 && error == EIO)) << "read gave " << n << ", " << std::strerror(error);
}

} // namespace
