#include "tests/support/MediaPlayers.h"

#include "platform/winapi/WindowCalls.h"
#include "relay/PlayerQueries.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const QString ObserverName = QStringLiteral("tests-observer");

// The result points into `strings`, which must outlive it unchanged. The closing null is how
// posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Returns the child's pid, or -1 if it could not be started. The vectors come by value because the
// argument arrays need writable characters.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // File actions run in the order they were added: stdout must already be the log when stderr is
    // made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    auto args = Pointers(argv);
    auto env = Pointers(environment);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e)
        out.emplace_back(*e);
    return out;
}

// Replaces or adds NAME=value entries.
void Put(std::vector<std::string>& environment, const std::string& name, const std::string& value) {
    // The '=' is part of the match, so HOME does not hit an entry such as HOMEPAGE=x.
    const std::string prefix = name + "=";
    for (auto& e : environment) {
        if (e.rfind(prefix, 0) == 0) {
            e = prefix + value;
            return;
        }
    }
    environment.push_back(prefix + value);
}

// Tests the condition at least once, even with a zero timeout. The deadline is looked at only
// between tests, so a condition that blocks, such as a bus call of up to 1000 ms, can overrun it
// by that long.
template <typename Condition> bool PollUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// MPRIS players share one object path; the bus name tells them apart.
QDBusMessage PlayerCall(const QString& name, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
}

} // namespace

std::string FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry: in "/bin:" the next start is 5,
    // equal to the size. An empty entry means the current folder.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Each failure stores its reason in missing_ and returns normally, so the destructor still runs
// and removes whatever was made up to then.
PrivateBus::PrivateBus() {
    if (FindProgram("dbus-daemon").empty()) {
        missing_ = "dbus-daemon is not installed";
        return;
    }
    // Unix socket paths are limited to roughly a hundred bytes, and the bus socket is created
    // inside this folder.
    char pattern[] = "/tmp/tavrin-bus-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        missing_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    for (const char* sub : {"/home", "/config", "/cache", "/run"})
        std::filesystem::create_directories(folder_ + sub);
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);

    // With --fork the command ends once the daemon is in the background, having printed the
    // address and then the pid. As stderr is merged in, an error message lands in the first line
    // and from there in missing_.
    const std::string command =
        "dbus-daemon --session --fork --print-address=1 --print-pid=1 --address=unix:path=" + folder_ +
        "/bus 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        missing_ = "dbus-daemon did not start";
        return;
    }
    char line[512] = {};
    if (std::fgets(line, sizeof line, out) != nullptr)
        address_ = std::string(line, strcspn(line, "\n"));
    // atoi gives 0 for text that is no number, which the check below rejects.
    if (std::fgets(line, sizeof line, out) != nullptr)
        pid_ = static_cast<pid_t>(std::atoi(line));
    pclose(out);
    if (address_.rfind("unix:", 0) != 0 || pid_ <= 0) {
        missing_ = "dbus-daemon did not start: " + address_;
        pid_ = -1;
        return;
    }
    // Must come before this process opens its session bus, since an open connection stays with the
    // bus it found. Child processes get the address through Environment.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(ObserverName);
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (pid_ > 0)
        kill(pid_, SIGTERM);
    if (!folder_.empty()) {
        // The error_code form does not throw, which a destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

QDBusConnection PrivateBus::Observer() const {
    // Qt keeps connections by name, so repeated calls share one connection until the destructor
    // drops it.
    return QDBusConnection::connectToBus(QString::fromStdString(address_), ObserverName);
}

// A query that fails reads as false, the same as a name nobody owns.
bool PrivateBus::WaitForName(const std::string& name, std::chrono::milliseconds timeout) const {
    const QDBusConnection bus = Observer();
    return PollUntil(
        [&] { return bus.interface()->isServiceRegistered(QString::fromStdString(name)).value(); }, timeout);
}

bool PrivateBus::WaitForNameGone(const std::string& name, std::chrono::milliseconds timeout) const {
    const QDBusConnection bus = Observer();
    return PollUntil(
        [&] { return !bus.interface()->isServiceRegistered(QString::fromStdString(name)).value(); }, timeout);
}

// Gives an invalid QVariant on an error reply or after 1000 ms without an answer. It converts to
// an empty string or map, so the waiting methods simply ask again.
QVariant PrivateBus::PlayerProperty(const std::string& name, const std::string& property) const {
    QDBusMessage call = PlayerCall(QString::fromStdString(name),
                                   QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromStdString(property)});
    const QDBusMessage reply = Observer().call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

bool PrivateBus::WaitForStatus(const std::string& name, const std::string& status,
                               std::chrono::milliseconds timeout) const {
    return PollUntil(
        [&] { return PlayerProperty(name, "PlaybackStatus").toString().toStdString() == status; }, timeout);
}

namespace {
// The player's Metadata map; empty when it has none or does not answer.
QVariantMap MetadataOf(const QVariant& property) {
    QVariantMap metadata;
    // A map inside a variant arrives still packed as a QDBusArgument and has to be unpacked by
    // hand; any other type leaves the result empty.
    if (property.metaType() == QMetaType::fromType<QDBusArgument>())
        property.value<QDBusArgument>() >> metadata;
    return metadata;
}
} // namespace

// Only the key's presence counts, whatever its value.
bool PrivateBus::WaitForMetadata(const std::string& name, const std::string& key,
                                 std::chrono::milliseconds timeout) const {
    return PollUntil(
        [&] { return MetadataOf(PlayerProperty(name, "Metadata")).contains(QString::fromStdString(key)); },
        timeout);
}

bool PrivateBus::WaitForTitle(const std::string& name, const std::string& title,
                              std::chrono::milliseconds timeout) const {
    return PollUntil(
        [&] {
            const QVariantMap metadata = MetadataOf(PlayerProperty(name, "Metadata"));
            return metadata.value(QStringLiteral("xesam:title")).toString().toStdString() == title;
        },
        timeout);
}

// True means that the player sent a normal reply, not that its state has changed; a caller who
// needs the new state still has to wait for it.
bool PrivateBus::Control(const std::string& name, const std::string& method,
                         const QVariantList& arguments) const {
    QDBusMessage call =
        PlayerCall(QString::fromStdString(name), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                   QString::fromStdString(method));
    call.setArguments(arguments);
    return Observer().call(call, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
}

// Starts from the current environment, so PATH and the like remain, then moves the bus and the
// home, config, cache and runtime folders into the private folder. Players thus neither read nor
// change the user's settings.
std::vector<std::string> PrivateBus::Environment() const {
    auto env = CurrentEnvironment();
    Put(env, "DBUS_SESSION_BUS_ADDRESS", address_);
    Put(env, "HOME", folder_ + "/home");
    Put(env, "XDG_CONFIG_HOME", folder_ + "/config");
    Put(env, "XDG_CACHE_HOME", folder_ + "/cache");
    Put(env, "XDG_RUNTIME_DIR", folder_ + "/run");
    return env;
}

// If the spawn fails, pid_ is -1 and Stop has nothing to do.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::string& log)
    : pid_(Spawn(argv, environment, log)) {}

ChildProcess::~ChildProcess() {
    Stop();
}

// Asks with SIGTERM, allows three seconds, then kills. It can be called again, as the destructor
// does after an explicit Stop.
void ChildProcess::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended and been
    // reaped.
    const bool ended =
        PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::milliseconds(3000));
    if (!ended) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait ends; it also keeps the child from
        // staying a zombie.
        waitpid(pid_, &status, 0);
    }
    // Once reaped, the number may be given to another process and must not be signalled again.
    pid_ = -1;
}

// Waits without a time limit. Only a normal exit with code 0 counts; death by a signal gives
// false.
bool RunToEnd(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t pid = Spawn(argv, CurrentEnvironment(), log);
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the file's path, or an empty string if sox is absent or fails. The number also names the
// file: 3 gives track3.ogg, so tracks in one folder need different numbers.
std::string MakeTaggedTrack(const std::string& folder, const std::string& title, const std::string& artist,
                            int trackNumber, int seconds) {
    if (FindProgram("sox").empty())
        return {};
    const std::string file = folder + "/track" + std::to_string(trackNumber) + ".ogg";
    // -n stands for no input, since the synth effect makes the tone. The options between it and
    // the file name describe the output.
    const bool made =
        RunToEnd({"sox", "-n", "-r", "44100", "-c", "2", "--add-comment", "TITLE=" + title, "--add-comment",
                  "ARTIST=" + artist, "--add-comment", "TRACKNUMBER=" + std::to_string(trackNumber), file,
                  "synth", std::to_string(seconds), "sine", "440"},
                 folder + "/sox.log");
    return made ? file : std::string();
}

namespace {
const char* const MprisScript = "/usr/lib/mpv-mpris/mpris.so";
}

// Returns the reason mpv cannot be used, or an empty string if it can.
std::string Mpv::Missing() {
    if (FindProgram("mpv").empty())
        return "mpv is not installed";
    if (access(MprisScript, R_OK) != 0)
        return std::string("mpv-mpris is not installed (") + MprisScript + ")";
    return {};
}

Mpv::Mpv(const PrivateBus& bus, const std::vector<std::string>& files) : bus_(bus) {
    // --idle keeps mpv running after the last file, and the null output plays in silence without a
    // sound card.
    std::vector<std::string> argv{"mpv",        "--no-config", "--idle=yes",
                                  "--no-video", "--ao=null",   std::string("--script=") + MprisScript};
    argv.insert(argv.end(), files.begin(), files.end());
    process_ = std::make_unique<ChildProcess>(argv, bus.Environment(), bus.Folder() + "/mpv.log");
    // The chain stops at the first failure, so a child that never started costs no waiting.
    // Metadata is awaited on its own because it can appear later than the status.
    ok_ = process_->Running() && bus.WaitForName(BusName) && bus.WaitForStatus(BusName, "Playing") &&
          bus.WaitForMetadata(BusName, "xesam:artist");
}

Mpv::~Mpv() {
    Quit();
}

void Mpv::Quit() {
    if (!process_->Running())
        return;
    process_->Stop();
    // The name can outlast the process for a moment; waiting keeps the next lookup from finding a
    // player that has gone.
    bus_.WaitForNameGone(BusName);
}

namespace {

std::string AudaciousOutputPlugin() {
    // Zeroed so that globfree has nothing to release when no path matched.
    glob_t found{};
    std::string path;
    // The wildcard stands for the architecture folder, such as x86_64-linux-gnu; the first match
    // is taken.
    if (glob("/usr/lib/*/audacious/Output/sdlout.so", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

} // namespace

std::string Audacious::Missing() {
    if (FindProgram("audacious").empty())
        return "audacious is not installed";
    if (AudaciousOutputPlugin().empty())
        return "audacious has no SDL output plugin";
    return {};
}

Audacious::Audacious(const PrivateBus& bus, const std::string& file) {
    // Picks the SDL output, which SDL's dummy driver turns into silence played in real time; the
    // other outputs fail without a sound card, or (ALSA's null device) swallow the track at once.
    const std::string config = bus.Folder() + "/config/audacious";
    std::filesystem::create_directories(config);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player starts.
    std::ofstream(config + "/plugin-registry")
        << "format 11\noutput " << AudaciousOutputPlugin() << "\nstamp 1\nenabled 1\n";
    auto env = bus.Environment();
    // Changes only this copy, so the dummy driver applies to the child alone.
    Put(env, "SDL_AUDIODRIVER", "dummy");
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"audacious", "-H", file}, env,
                                              bus.Folder() + "/audacious.log");
    ok_ = process_->Running() && bus.WaitForName(BusName) && bus.WaitForStatus(BusName, "Playing") &&
          bus.WaitForMetadata(BusName, "xesam:artist");
}

// Takes every message and lets it stand unanswered.
class Swallower : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // True tells Qt the message is dealt with, so no error reply goes out and the caller waits
    // until its own timeout.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

struct StuckPlayer::Service {
    QString connectionName = QStringLiteral("tests-stuck-player");
    Swallower swallower;
};

StuckPlayer::StuckPlayer(const PrivateBus& bus, const std::string& busName)
    : service_(std::make_unique<Service>()) {
    QDBusConnection own =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), service_->connectionName);
    // The object is registered before the name, so whoever sees the name also finds the object.
    // SubPath covers all paths below "/", the MPRIS path included.
    ok_ = own.isConnected() &&
          own.registerVirtualObject(QStringLiteral("/"), &service_->swallower, QDBusConnection::SubPath) &&
          own.registerService(QString::fromStdString(busName));
}

StuckPlayer::~StuckPlayer() {
    // Leaves the bus while the swallower registered on it still exists.
    QDBusConnection::disconnectFromBus(service_->connectionName);
}

// Answers the player interface's properties, each answer `delay` after the question, sent from a
// thread of its own.
struct SlowPlayer::Service : QDBusVirtualObject {
    QString connectionName;
    std::chrono::milliseconds delay{};
    QString title;
    QElapsedTimer playing;
    QThread thread;
    QObject* answerer = nullptr; // lives in `thread`
    // Position questions not yet answered. Atomic because it rises where the message arrives and
    // falls in the answering thread.
    std::atomic<int> positionOut{0};
    std::atomic<int> mostPositionOut{0};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False leaves other interfaces to Qt, which answers them with an error.
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties"))
            return false;
        // Any Get counts as a position question, whichever property it names.
        const bool position = message.member() == QLatin1String("Get");
        if (position) {
            const int out = ++positionOut;
            int most = mostPositionOut;
            // Raises the maximum without a lock. A failed exchange reloads `most`: with out 3 and
            // most 2, another thread storing 4 first makes most 4 and ends the loop.
            while (out > most && !mostPositionOut.compare_exchange_weak(most, out)) {
            }
        }
        // A timer has to start in the thread that owns its object, hence the queued call. Each
        // question gets its own timer, so delays overlap: with a delay of 500 ms, three questions
        // 100 ms apart are all out at once.
        QMetaObject::invokeMethod(
            answerer,
            [this, message, connection, position] {
                QTimer::singleShot(delay, answerer, [this, message, connection, position] {
                    // Lowered before sending, so an asker who repeats the question on receiving
                    // the answer is not counted twice.
                    if (position)
                        --positionOut;
                    connection.send(Reply(message));
                });
            },
            Qt::QueuedConnection);
        return true;
    }

    // The position is taken when the answer goes out, late as it is.
    QDBusMessage Reply(const QDBusMessage& message) const {
        // Nanoseconds to the microseconds MPRIS uses: 1.5 seconds of play give 1500000.
        const qlonglong position = playing.nsecsElapsed() / 1000;
        if (message.member() == QLatin1String("Get"))
            return message.createReply(QVariant::fromValue(QDBusVariant(position)));
        // Any member other than Get receives the full property map.
        QVariantMap metadata;
        metadata.insert(QStringLiteral("xesam:title"), title);
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Lassú Zenekar")});
        metadata.insert(QStringLiteral("mpris:length"), qlonglong{TrackSeconds} * 1000000);
        QVariantMap all;
        all.insert(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing"));
        all.insert(QStringLiteral("Rate"), 1.0);
        all.insert(QStringLiteral("Position"), position);
        all.insert(QStringLiteral("Metadata"), metadata);
        return message.createReply(QVariant(all));
    }
};

SlowPlayer::SlowPlayer(const PrivateBus& bus, const std::string& busName, std::chrono::milliseconds delay,
                       const std::string& title)
    : service_(std::make_unique<Service>()) {
    // The bus name is part of the connection name, so several slow players can exist side by side,
    // each on its own connection.
    service_->connectionName = QStringLiteral("tests-slow-player-") + QString::fromStdString(busName);
    service_->delay = delay;
    service_->title = QString::fromStdString(title);
    service_->playing.start();
    // Made without a parent, because Qt does not move an object that has one to another thread.
    service_->answerer = new QObject;
    service_->answerer->moveToThread(&service_->thread);
    service_->thread.start();
    QDBusConnection own =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), service_->connectionName);
    // Comes last: questions can arrive as soon as the name is registered, and they need the fields
    // set and the thread running.
    ok_ = own.isConnected() &&
          own.registerVirtualObject(QStringLiteral("/"), service_.get(), QDBusConnection::SubPath) &&
          own.registerService(QString::fromStdString(busName));
}

SlowPlayer::~SlowPlayer() {
    // The order matters: leaving the bus stops new questions, and quit and wait then end the
    // thread along with answers still due. Only after that may the answerer be deleted from this
    // thread.
    QDBusConnection::disconnectFromBus(service_->connectionName);
    service_->thread.quit();
    service_->thread.wait();
    delete service_->answerer;
}

// The highest count so far; it does not fall when answers go out.
int SlowPlayer::MostPositionQuestions() const {
    return service_->mostPositionOut;
}

// A stopped process keeps its connection and bus name but answers nothing, so callers run into
// their timeouts.
StoppedProcess::StoppedProcess(pid_t pid) : pid_(pid) {
    kill(pid_, SIGSTOP);
}

StoppedProcess::~StoppedProcess() {
    // Should happen before the process is asked to end: a stopped process acts on SIGTERM only
    // once it continues.
    kill(pid_, SIGCONT);
}

// Needs the private bus address already set. The connection is completed by events, so the loop is
// pumped until it stands or time is up; the result is the state at the end.
bool ConnectWindowLayer(std::chrono::milliseconds timeout) {
    winapi::ConnectToPlayers();
    QElapsedTimer waited;
    waited.start();
    while (!winapi::PlayersConnected() && waited.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return winapi::PlayersConnected();
}

// Runs the event loop for 170 ms, so replies and timers are still handled, which a plain sleep
// would hold up.
void BetweenTicks() {
    QEventLoop loop;
    QTimer::singleShot(500 - 330, &loop, &QEventLoop::quit);
    loop.exec();
}

// Empty if no player window gives a version or the player is not playing. The window is looked up
// afresh on each call, and the three getters run only after both checks pass.
std::string RunTickQueries() {
    PlayerWindow = FindWindowA(PlayerWindowClass, nullptr);
    if (SendMessageA(PlayerWindow, WM_USER, 0, PlayerMessage::Version) == 0)
        return {};
    if (SendMessageA(PlayerWindow, WM_USER, 0, PlayerMessage::PlayingState) != PlayerMessage::Playing)
        return {};
    std::string title = GetPlayerTitle();
    GetPlayerInfo();
    GetPlayerTimes();
    return title;
}
