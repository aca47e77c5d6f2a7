// Begins the players' bus connection as the manager's start-up does, searches for the player's
// window once and quits; the bus test runs it with the bus daemon stopped.
#include "platform/winapi/WindowCalls.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    winapi::ConnectToPlayers();
    QTimer::singleShot(200, &application, [&application] {
        FindWindowA(PlayerWindowClass, nullptr);
        application.quit();
    });
    return application.exec();
}
