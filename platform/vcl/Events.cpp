#include "platform/vcl/Events.h"

#include "platform/vcl/Application.h"

#include <exception>

namespace vcl {

void RunGuarded(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        Application::ShowException(e.what());
    } catch (...) {
        Application::ShowException("Ismeretlen hiba");
    }
}

} // namespace vcl
