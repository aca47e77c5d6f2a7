// Event binding of the component layer.
//
// Every handler of the program runs through RunGuarded: an exception that escapes a handler ends that
// handler only, is shown in the application's error box, owned by the window whose handler raised
// it, and the event loop goes on. Qt itself never sees an exception (it would end the loop).
#pragma once

#include <QObject>

#include <functional>
#include <type_traits>

using TObject = QObject;

namespace vcl {

// `receiver` is the object whose handler runs: its window owns the error box.
void RunGuarded(QObject* receiver, const std::function<void()>& handler) noexcept;
// For a handler run from inside another one (a close box doing what a button does, say): the box
// belongs to the window of the handler around it, or to the main window when none runs.
void RunGuarded(const std::function<void()>& handler) noexcept;

// Binds a signal to a handler method `void Handler(TObject* Sender, args...)` of the receiver. Signal
// arguments the handler does not take (a button's `checked`, say) are dropped.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection Bind(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler](auto... args) {
        RunGuarded(receiver, [&] {
            if constexpr (std::is_invocable_v<Handler, Receiver*, TObject*, decltype(args)...>)
                (receiver->*handler)(sender, args...);
            else
                (receiver->*handler)(sender);
        });
    });
}

} // namespace vcl
