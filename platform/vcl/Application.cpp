#include "platform/vcl/Application.h"

#include "platform/vcl/TForm.h"

#include <QApplication>
#include <QMessageBox>

namespace vcl::Application {

namespace {
ErrorBox g_errorBox;
TForm* g_mainForm = nullptr;

QWidget* ShownWindowOf(QObject* origin) {
    for (QObject* o = origin; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window()->isVisible() ? w->window() : nullptr;
    return nullptr;
}
} // namespace

void ShowException(const std::string& message, QObject* origin) {
    if (g_errorBox) {
        g_errorBox(message);
        return;
    }
    // Never the active window: while another program is the active one there is none, and a box
    // without an owner counts as a main window of its own, whose closing quits the application.
    QWidget* owner = ShownWindowOf(origin);
    if (!owner)
        owner = g_mainForm;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(message),
                    QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void SetErrorBox(ErrorBox box) {
    g_errorBox = std::move(box);
}

TForm* MainForm() {
    return g_mainForm;
}
void SetMainForm(TForm* form) {
    g_mainForm = form;
}

int Run() {
    if (g_mainForm)
        g_mainForm->Show();
    return QApplication::exec();
}

void Terminate() {
    QApplication::quit();
}

} // namespace vcl::Application
