// The window calls answered from the media players on the D-Bus session bus (MPRIS).
//
// A handle stands for one player process, named by its unique bus name (":1.42"), so it dies with
// the process: once the bus says that name has no owner, the handle answers as the null handle.
// The caption and every value are read anew from the player on each call. The search remembers
// which process owns which player name, so that it asks the bus daemon alone while one player is
// there; only with several does it ask each for its playing state.
#pragma once

#include "platform/winapi/WindowCalls.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <map>
#include <string>
#include <vector>

class QDBusMessage;

namespace winapi {

class MprisPlayers : public WindowCalls {
public:
    MprisPlayers();

    HWND FindWindowA(LPCSTR className, LPCSTR windowName) override;
    LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetWindowTextLengthA(HWND window) override;
    int GetWindowTextA(HWND window, LPSTR buffer, int size) override;

private:
    struct Player {
        QString busName; // unique name of the player's connection
        bool gone = false;
    };

    HWND HandleFor(const QString& uniqueName);
    // The unique name owning `name`, empty when none; `listed` holds every name on the bus.
    QString OwnerOf(const QString& name, const QStringList& listed);
    Player* Find(HWND window);
    // One bounded call to the player; an unanswered call gives an invalid message. A reply saying
    // that the player's name has no owner marks the player gone.
    QDBusMessage Call(Player& player, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments);
    QVariant PlayerProperty(Player& player, const QString& name);
    LRESULT StreamInfo(Player& player, WPARAM selector);
    std::string Caption(Player& player);

    QDBusConnection bus_;
    std::vector<Player> players_;       // handle n is players_[n - 1]
    std::map<QString, QString> owners_; // player name -> unique name, as last looked up
    QString ratesOwner_;                // who offers the stream's rates, as of the last search
};

} // namespace winapi
