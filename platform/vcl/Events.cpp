#include "platform/vcl/Events.h"

#include "platform/vcl/Application.h"

#include <QPointer>

#include <exception>
#include <optional>
#include <string>

namespace vcl {

namespace {
// The receiver of the handler that runs now; handlers nest (a modal window's loop, an error box's).
QPointer<QObject> g_running;
} // namespace

void RunGuarded(QObject* receiver, const std::function<void()>& handler) noexcept {
    const QPointer<QObject> outer = g_running;
    const QPointer<QObject> self = receiver;
    g_running = receiver;
    std::optional<std::string> message;
    try {
        handler();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Ismeretlen hiba";
    }
    g_running = outer;
    if (message)
        Application::ShowException(*message, self.data());
}

void RunGuarded(const std::function<void()>& handler) noexcept {
    RunGuarded(g_running.data(), handler);
}

} // namespace vcl
