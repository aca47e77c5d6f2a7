// Real media players for the window layer's tests: a private D-Bus session bus, mpv with its MPRIS
// script, Audacious headless, a short tagged track made with sox, and a player of the test's own that
// holds a bus name and never answers. Each piece reports Ok() false where the machine lacks what it
// needs, so that a test can skip with the reason in Missing().
#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The full path of `program` on PATH, or empty.
std::string FindProgram(const std::string& program);

// A dbus-daemon of its own with its socket in a temporary folder, which also serves the players as
// HOME and XDG folders. It puts DBUS_SESSION_BUS_ADDRESS in this process's environment, so the
// window layer finds it on its first use; it must therefore be made before that first use.
// Stopped by its process id.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ok() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    const std::string& Missing() const { return missing_; }
    const std::string& Address() const { return address_; }
    const std::string& Folder() const { return folder_; }
    // The test's own connection, apart from the one the window layer keeps.
    QDBusConnection Observer() const;

    // Polls until `name` has an owner on the bus (true) or `timeout` passes (false).
    bool WaitForName(const std::string& name,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    bool WaitForNameGone(const std::string& name,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    // A player property read directly, apart from the window layer; invalid when unanswered.
    QVariant PlayerProperty(const std::string& name, const std::string& property) const;
    // Polls until the player's PlaybackStatus reads `status`.
    bool WaitForStatus(const std::string& name, const std::string& status,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    // Polls until the player's metadata holds `key`: players publish the file name as the title
    // first and the tags a moment later.
    bool WaitForMetadata(const std::string& name, const std::string& key,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    // Polls until the player's metadata gives `title` (UTF-8) as the track's title.
    bool WaitForTitle(const std::string& name, const std::string& title,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    // Calls a method of the player's control interface ("Play", "Pause", "Stop", "Seek").
    bool Control(const std::string& name, const std::string& method,
                 const QVariantList& arguments = {}) const;

    // Environment for a program started on this bus: the bus address and the temporary folders.
    std::vector<std::string> Environment() const;

private:
    std::string folder_;
    std::string address_;
    std::string missing_;
    pid_t pid_ = -1;
};

// A child process with its output in a log file; ended by its process id.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Ends the process and waits until it is gone.
    void Stop();

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; true when it exits with 0.
bool RunToEnd(const std::vector<std::string>& argv, const std::string& log);

// An Ogg Vorbis track of `seconds` seconds with title, artist and track number tags.
// Empty when sox is missing or fails.
std::string MakeTaggedTrack(const std::string& folder, const std::string& title, const std::string& artist,
                            int trackNumber, int seconds);

// mpv with its MPRIS script, playing `files` in turn on the private bus as org.mpris.MediaPlayer2.mpv.
class Mpv {
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.mpv";
    // Where the machine lacks mpv or its MPRIS script, why; else empty.
    static std::string Missing();

    Mpv(const PrivateBus& bus, const std::vector<std::string>& files);
    Mpv(const PrivateBus& bus, const std::string& file) : Mpv(bus, std::vector<std::string>{file}) {}
    // Quits, if it still runs.
    ~Mpv();
    // True once the player is on the bus and plays the first file with its tags read.
    bool Ok() const { return ok_; }
    pid_t Pid() const { return process_->Pid(); }
    // Ends the player and waits until its name has left the bus.
    void Quit();

private:
    const PrivateBus& bus_;
    std::unique_ptr<ChildProcess> process_;
    bool ok_ = false;
};

// Audacious headless, playing `file`, with its silent SDL output so that it plays in real time on a
// machine without sound.
class Audacious {
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.audacious";
    static std::string Missing();

    Audacious(const PrivateBus& bus, const std::string& file);
    bool Ok() const { return ok_; }

private:
    std::unique_ptr<ChildProcess> process_;
    bool ok_ = false;
};

// A player of the test's own: it holds a player's bus name, takes every call and never answers one,
// as a hung player does.
class StuckPlayer {
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.stuck";
    explicit StuckPlayer(const PrivateBus& bus, const std::string& busName = BusName);
    ~StuckPlayer();
    bool Ok() const { return ok_; }

private:
    struct Service;
    std::unique_ptr<Service> service_;
    bool ok_ = false;
};

// A player of the test's own that answers every question about its player interface, but each only
// `delay` after it came, as a busy player does: playing a track of TrackSeconds seconds with a title
// and an artist from the moment it was made. Its answers go out from a thread of its own, whatever
// the test's thread is doing.
class SlowPlayer {
public:
    static constexpr int TrackSeconds = 600;
    SlowPlayer(const PrivateBus& bus, const std::string& busName, std::chrono::milliseconds delay,
               const std::string& title);
    ~SlowPlayer();
    bool Ok() const { return ok_; }
    // The most questions about the position that were out at the same time.
    int MostPositionQuestions() const;

private:
    struct Service;
    std::unique_ptr<Service> service_;
    bool ok_ = false;
};

// Stops a process (SIGSTOP) for the lifetime of the object, and lets it go on (SIGCONT) after.
class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    pid_t pid_;
};

// Begins the window layer's connection to the session bus, as the program's start-up does, and runs
// the event loop until it is made (true) or `timeout` passes. The bus must be made before.
bool ConnectWindowLayer(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Runs the event loop for the time a sending tick leaves of its 500 ms (the 330 ms of pauses off), as
// the program does between two ticks: the players' signals are taken in then.
void BetweenTicks();

// The player queries one relay tick makes: the window search, the version and playing-state
// queries, then the title, the stream values and the times. Returns the title.
std::string RunTickQueries();
