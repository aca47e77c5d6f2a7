#include "platform/vcl/Application.h"

#include "platform/vcl/TForm.h"

#include <QApplication>
#include <QMessageBox>

namespace vcl::Application {

namespace {
ErrorBox g_errorBox;
TForm* g_mainForm = nullptr;
} // namespace

void ShowException(const std::string& message) {
    if (g_errorBox) {
        g_errorBox(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          QString::fromStdString(message));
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
