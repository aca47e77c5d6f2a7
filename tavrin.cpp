// The Quorvel Clock manager: start-up, message loop, exit.
#include "console/Startup.h"
#include "platform/vcl/Application.h"
#include "platform/winapi/WindowCalls.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    winapi::ConnectToPlayers();
    CreateForms();
    const int result = vcl::Application::Run();
    DestroyForms();
    return result;
}
