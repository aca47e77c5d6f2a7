// The windows' frames as the user meets them: where the keyboard focus is when a window opens, and
// the size of each client area with the main window's menu bar and status bar in their places.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The control a focus belongs to: a field's own line edit counts as the field.
std::string ControlName(const QWidget* w) {
    if (w && (w->objectName().isEmpty() || w->objectName().startsWith("qt_")))
        w = w->parentWidget();
    return w ? w->objectName().toStdString() : "none";
}

struct FocusCase {
    const char* name;
    TForm* (*form)();
    bool modal; // as the program shows it
    const char* first;
    const char* movedTo; // "" for a window with one control or none
};

class FirstFocus : public ScriptedLineTest, public ::testing::WithParamInterface<FocusCase> {
protected:
    // Shows the window as the program does, runs `whileShown` and hides the window again; returns the
    // control that the window gives the focus to as it becomes active. (Offscreen, a window shown a
    // second time is not activated again, so this is asked of the window, not of the application.)
    static std::string FocusWhenShown(TForm* form, bool modal, const std::function<void()>& whileShown) {
        std::string focused = "not shown";
        auto atShowing = [&] {
            ProcessEvents();
            focused = ControlName(form->focusWidget());
            whileShown();
            form->hide();
        };
        if (modal) {
            QTimer::singleShot(0, form, atShowing);
            form->ShowModal();
        } else {
            form->Show();
            atShowing();
        }
        return focused;
    }
};

TEST_P(FirstFocus, GoesToTheFirstControlOfTheTabOrderThenToTheOneThatHadItWhenHidden) {
    const FocusCase& c = GetParam();
    TForm* form = c.form();
    const std::string movedTo = *c.movedTo ? c.movedTo : c.first;
    EXPECT_EQ(FocusWhenShown(form, c.modal,
                             [&] {
                                 if (*c.movedTo)
                                     form->findChild<QWidget*>(c.movedTo)->setFocus(Qt::MouseFocusReason);
                             }),
              c.first)
        << "first showing";
    EXPECT_EQ(FocusWhenShown(form, c.modal, [] {}), movedTo) << "shown again";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FirstFocus,
    ::testing::Values(
        FocusCase{"main_window", []() -> TForm* { return Form1; }, false, "SpinEdit1", "ComboBox2"},
        FocusCase{"system_window", []() -> TForm* { return Form2; }, true, "SpinEdit5", "CheckBox1"},
        FocusCase{"diagnostics_window", []() -> TForm* { return Form3; }, true, "SpinEdit1", "Button5"},
        FocusCase{"progress_window", []() -> TForm* { return Form4; }, false, "none", ""},
        FocusCase{"about_window", []() -> TForm* { return Form5; }, true, "Button1", ""},
        FocusCase{"schedules_window", []() -> TForm* { return Form6; }, true, "SpinEdit1", "StringGrid1"}),
    [](const auto& row) { return std::string(row.param.name); });

// The offset field takes the first key typed into the freshly opened window in place of its text.
TEST_F(FirstFocus, AKeyTypedRightAfterOpeningTheSystemWindowReplacesTheOffset) {
    QTimer::singleShot(0, Form2, [] {
        if (ProcessUntil([] { return QApplication::activeWindow() == Form2; }))
            QTest::keyClicks(QApplication::focusWidget(), "7");
        Form2->Button4->click();
        Form2->Button1->click();
    });
    Form1->Rendszer1->trigger();
    EXPECT_EQ(Form2->SpinEdit5->Text().toStdString(), "7");
    EXPECT_EQ(transcript->Text(), "FD 30 30 30 31 33 37");
}

struct SizeCase {
    const char* name;
    TForm* (*form)();
    QSize client;
    QSize outer;
};

class ClientSize : public ScriptedLineTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ClientSize, IsAsDesignedAndResizingDoesNotChangeIt) {
    const SizeCase& c = GetParam();
    TForm* form = c.form();
    EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), c.client);
    EXPECT_EQ(QSize(form->Width(), form->Height()), c.outer);
    const QSize before = form->size();
    form->resize(before + QSize(40, -30));
    EXPECT_EQ(form->size(), before);
    form->Show();
    ASSERT_TRUE(ProcessUntil([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }));
    form->resize(before - QSize(40, 30));
    ProcessEvents();
    EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), c.client) << "shown";
    form->hide();
}

// Outer sizes add the frame the windows were designed in: 4-pixel borders and a 19-pixel caption.
INSTANTIATE_TEST_SUITE_P(
    Windows, ClientSize,
    ::testing::Values(SizeCase{"main_window", []() -> TForm* { return Form1; }, {414, 430}, {422, 476}},
                      SizeCase{"system_window", []() -> TForm* { return Form2; }, {442, 323}, {450, 350}},
                      SizeCase{
                          "diagnostics_window", []() -> TForm* { return Form3; }, {489, 204}, {497, 231}},
                      SizeCase{"progress_window", []() -> TForm* { return Form4; }, {409, 96}, {417, 123}},
                      SizeCase{"about_window", []() -> TForm* { return Form5; }, {323, 181}, {331, 208}},
                      SizeCase{"schedules_window", []() -> TForm* { return Form6; }, {496, 485}, {504, 512}}),
    [](const auto& row) { return std::string(row.param.name); });

class MainWindowFrame : public ScriptedLineTest {};

// The menu bar lies above the client area; the controls keep their client positions below it and
// the status bar closes the client area at its bottom.
TEST_F(MainWindowFrame, MenuBarOnTopStatusBarAtTheBottomControlsAtTheirClientPositions) {
    Form1->Show();
    ASSERT_TRUE(ProcessUntil([] { return Form1->windowHandle() && Form1->windowHandle()->isExposed(); }));
    EXPECT_EQ(Form1->size(), QSize(414, 19 + 430));
    EXPECT_EQ(Form1->MainMenu1->geometry(), QRect(0, 0, 414, 19));
    const struct {
        QWidget* control;
        QRect client;
    } controls[] = {
        {Form1->SpinEdit1, {118, 48, 49, 30}},  {Form1->ComboBox2, {118, 184, 113, 21}},
        {Form1->Bevel1, {80, 16, 249, 305}},    {Form1->Button2, {112, 280, 75, 25}},
        {Form1->CheckBox1, {0, 384, 145, 17}},  {Form1->Edit1, {176, 376, 81, 21}},
        {Form1->StatusBar1, {0, 411, 414, 19}},
    };
    for (const auto& c : controls)
        EXPECT_EQ(c.control->geometry().translated(0, -19), c.client)
            << c.control->objectName().toStdString();
    EXPECT_EQ(Form1->StatusBar1->geometry().bottom(), Form1->height() - 1);
    Form1->hide();
}

} // namespace
