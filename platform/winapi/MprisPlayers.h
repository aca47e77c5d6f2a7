// The window calls answered from the media players on the D-Bus session bus (MPRIS).
//
// A handle stands for one player process, named by its unique bus name (":1.42"), so it dies with
// the process: once the bus says that name has no owner, the handle answers as the null handle.
//
// What the players announce is kept here, so that a query costs no round trip: the bus daemon's
// NameOwnerChanged keeps which process owns which player name (one ListNames at the first search),
// and each player's PropertiesChanged keeps its track details and playing state (one GetAll when a
// search first meets the player). Signals are taken in only while the event loop runs, so a change
// shows from the first query after the loop has run. The play position, which no player signals,
// and the stream rates are asked of the player on every query.
//
// A player that lets a call run out is not asked again until QuietRetry has passed: until then it
// answers 0 everywhere, as the null handle does, and a search asks it again only after that pause.
// A hung player thus costs one bound now and then, not one on every tick.
#pragma once

#include "platform/winapi/WindowCalls.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QDBusMessage;

namespace winapi {

class MprisPlayers : public QObject, public WindowCalls {
    Q_OBJECT
public:
    MprisPlayers();

    HWND FindWindowA(LPCSTR className, LPCSTR windowName) override;
    LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetWindowTextLengthA(HWND window) override;
    int GetWindowTextA(HWND window, LPSTR buffer, int size) override;

private slots:
    void NameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void PropertiesChanged(const QDBusMessage& message);

private:
    using Clock = std::chrono::steady_clock;

    struct Player {
        QString busName; // unique name of the player's connection
        bool gone = false;
        bool filled = false;                    // its GetAll has answered
        std::optional<QDBusPendingCall> asked;  // a GetAll not yet taken in
        bool quiet = false;                     // its last call ran out
        Clock::time_point askAgain{};           // while quiet, not asked before this
        LRESULT state = PlayerMessage::Stopped; // the playing state's answer
        bool hasLength = false;
        qint64 lengthMicroseconds = 0;
        std::string caption; // in Windows-1250
    };

    // Asks the bus daemon which player names it has and who owns them; false when it does not answer.
    bool ListPlayers();
    // The index of the player of that unique name, made on first sight.
    std::size_t PlayerOf(const QString& uniqueName);
    HWND HandleOf(std::size_t index) const;
    Player* Find(HWND window);
    Player* FindByBusName(const QString& uniqueName);
    // Sends the player's GetAll unless one is under way, the player is known, or it is quiet.
    void Ask(Player& player);
    // Takes in the player's GetAll once it has answered or run out; `wait` waits for that.
    void Settle(Player& player, bool wait);
    void MarkQuiet(Player& player);
    // Known, on the bus and not quiet: the only state in which a player answers anything but 0.
    static bool Answering(const Player& player);
    void Apply(Player& player, const QVariantMap& properties);
    // One bounded call to the player. A reply saying that its name has no owner marks the player
    // gone; one that runs out marks it quiet.
    QDBusMessage Call(Player& player, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments);
    LRESULT StreamInfo(Player& player, WPARAM selector);
    // The player's caption; empty for the null handle and for a player that does not answer.
    const std::string& Caption(HWND window);

    QDBusConnection bus_;
    bool listed_ = false;
    std::vector<Player> players_;       // handle n is players_[n - 1]
    std::map<QString, QString> owners_; // player name -> unique name, sorted by player name
    QString ratesOwner_;                // who offers the stream's rates
};

} // namespace winapi
