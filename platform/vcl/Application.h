// The application object: the main window, the default error box and window creation.
#pragma once

#include <functional>
#include <new>
#include <string>

class QObject;
class TForm;

namespace vcl::Application {

// Shows a message in the application's default error box (a critical message box, modal to the
// whole application), or hands it to the recorder that a test installed. The box is owned by the
// window of `origin` when that window is shown, otherwise by the main window; closing it changes no
// window and never ends the program.
void ShowException(const std::string& message, QObject* origin = nullptr);

using ErrorBox = std::function<void(const std::string& message)>;
// Replaces the error box; an empty function restores the message box.
void SetErrorBox(ErrorBox box);

// The first window created becomes the main window; closing it ends Run().
TForm* MainForm();
void SetMainForm(TForm* form);

// Creates a window so that `instance` already holds it while its constructor runs: a handler that
// runs during the creation can reach the window through its process-wide variable. An exception
// from the constructor clears the variable and goes on to the caller.
template <typename T> void CreateForm(T*& instance) {
    void* storage = ::operator new(sizeof(T));
    instance = static_cast<T*>(storage);
    try {
        new (storage) T();
    } catch (...) {
        instance = nullptr;
        ::operator delete(storage);
        throw;
    }
    if (!MainForm())
        SetMainForm(instance);
}

// Shows the main window and runs the message loop until it closes.
int Run();

// Ends Run() (the main window closed).
void Terminate();

} // namespace vcl::Application
