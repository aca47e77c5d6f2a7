// The window calls answered from the media players on the D-Bus session bus (MPRIS).
//
// A handle stands for one player process, named by its unique bus name (":1.42"), so it dies with
// the process: once the bus says that name has no owner, the handle answers as the null handle.
//
// The four calls never wait on the bus and send nothing on it: they answer from what is kept here.
// The bus daemon's NameOwnerChanged keeps which process owns which player name, each player's
// PropertiesChanged its track details, playing state and rate, and its Seeked the play position. The
// position, which no player announces as it moves, is kept with the time it was asked and moved on
// by the elapsed time; a query that reads the position or the stream's rates has them asked again in
// the background, once the event loop runs, and the answer is taken in when it comes, however late.
// A player has at most one question of each kind out at a time, so a slow or hung one is not buried
// in questions. Signals and answers are taken in only while the event loop runs, so a change shows
// from the first query after the loop has run.
//
// No call waits, the first search included: it takes what the connection has gathered by then. A
// player that has not answered yet, or whose last question ran out, answers 0 everywhere, as the
// null handle does, and no search takes it, not even as the fallback when no player plays.
//
// The connection itself is made in the background from the moment this object is made, and until
// it is made every call answers as the null handle does. The bus library's connection waits for the
// daemon's greeting with no time-out at all, and does so on Qt's one D-Bus thread: a daemon that
// does not answer would hold that thread, and with it the program's exit, for as long as it does
// not answer. So the daemon is greeted first over a connection of its own that is opened without
// waiting (a peer connection to the bus's address, greeted asynchronously); only once the daemon has
// answered is the bus connection made, on a thread of its own, where it then takes milliseconds.
#pragma once

#include "platform/winapi/PlayPosition.h"
#include "platform/winapi/WindowCalls.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QDBusMessage;

namespace winapi {

class MprisPlayers : public QObject, public WindowCalls {
    Q_OBJECT
public:
    // Begins connecting to the session bus.
    MprisPlayers();

    bool Connected() const { return bus_.isConnected(); }

    HWND FindWindowA(LPCSTR className, LPCSTR windowName) override;
    LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetWindowTextLengthA(HWND window) override;
    int GetWindowTextA(HWND window, LPSTR buffer, int size) override;

private slots:
    void NameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void PropertiesChanged(const QDBusMessage& message);
    void Seeked(const QDBusMessage& message);

private:
    using Clock = std::chrono::steady_clock;

    // What a question asks.
    enum class Topic { Names, Owner, Properties, Position, Rates };

    struct Player {
        QString busName; // unique name of the player's connection
        bool gone = false;
        bool filled = false;          // its GetAll has answered
        bool quiet = false;           // its last question ran out
        Clock::time_point askAgain{}; // while quiet, not asked again before this
        // One question of each kind out at most.
        bool askedProperties = false;
        bool askedPosition = false;
        bool askedRates = false;
        // Asked again once the event loop runs.
        bool wantProperties = false;
        bool wantPosition = false;
        bool wantRates = false;
        LRESULT state = PlayerMessage::Stopped; // the playing state's answer
        KeptPosition position;
        Clock::time_point positionAt{}; // when the kept position held
        // Counts the changes (seek, playing state, rate, track) that make a position answer to a
        // question asked before them out of date.
        std::uint64_t changes = 0;
        LRESULT sampleRate = 0; // kHz
        LRESULT bitRate = 0;    // kbit/s
        std::string caption;    // in Windows-1250
    };

    struct Question {
        QDBusPendingCall call;
        Topic topic;
        std::size_t player; // index into players_, for the player's own questions
        QString name;       // the player name, for an owner's question
        std::uint64_t changes;
        Clock::time_point sent;
    };

    // The steps of the connection, each run on this object's thread: the greeting over the peer
    // connection once it is open, the bus connection once the daemon has answered, the
    // subscriptions and the list of players once that is made.
    void Greet();
    void Join();
    void Joined();
    // Runs `work` on a thread of its own, then `then` on this object's thread.
    template <typename Work> void InBackground(Work work, void (MprisPlayers::*then)());

    // Sends `call` without waiting; its answer goes to Take once the event loop runs.
    void Put(const QDBusMessage& call, Topic topic, std::size_t player = 0, const QString& name = {});
    // Takes in the answer to question `id`.
    void Answer(std::uint64_t id);
    void Take(const Question& question, const QDBusMessage& reply);
    void ListPlayers();
    // The player of that unique name, made and asked on first sight.
    std::size_t Meet(const QString& uniqueName);
    // Asks `topic` of the player now, unless such a question is out.
    void Ask(std::size_t index, Topic topic);
    // The player's flags for a topic: its question out, and its question wanted.
    struct Flags {
        bool Player::*asked;
        bool Player::*wanted;
    };
    static Flags FlagsOf(Topic topic);
    // Has `topic` asked of the player once the event loop runs.
    void Want(Player& player, bool Player::*want);
    void AskWanted();
    HWND HandleOf(std::size_t index) const;
    Player* Find(HWND window);
    Player* FindByBusName(const QString& uniqueName);
    std::size_t IndexOf(const Player& player) const;
    // The process that offers the stream's rates; a player it runs is asked for them.
    void SetRatesOwner(const QString& uniqueName);
    void MarkQuiet(Player& player);
    // Known, on the bus and not quiet: the only state in which a player answers anything but 0.
    static bool Answering(const Player& player);
    // The kept position moved on to `now`.
    static std::int64_t PositionAt(const Player& player, Clock::time_point now);
    // Takes in announced or asked properties; a Position among them held at `at`. True when the kept
    // position may have gone out of date and should be asked again.
    bool Apply(Player& player, const QVariantMap& properties, Clock::time_point at);
    // The player's caption; empty for the null handle and for a player that does not answer.
    const std::string& Caption(HWND window);

    QDBusConnection bus_{QString()};    // not connected until Joined
    bool askPosted_ = false;            // AskWanted is due in the event loop
    std::vector<Player> players_;       // handle n is players_[n - 1]
    std::map<QString, QString> owners_; // player name -> unique name, sorted by player name
    QString ratesOwner_;                // who offers the stream's rates
    std::map<std::uint64_t, Question> open_;
    std::uint64_t nextQuestion_ = 0;
};

} // namespace winapi
