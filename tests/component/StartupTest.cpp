// The window set as start-up creates it.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "platform/vcl/Application.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds the full set of windows on a pseudo-terminal and checks the state start-up leaves them
// in. The fixture maps COM2 to the terminal before it creates the WindowSet, because the windows
// open their port while being built; without a terminal the test is skipped. Tests then reach the
// windows through the Form1 to Form6 globals and let timers run by pumping events with
// ProcessUntil. The windows are declared last, so they are destroyed before the recorder, the port
// map and the line they use.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        if (!com2.Ok())
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        ports.Set("COM2", com2.SlavePath());
        windows = std::make_unique<WindowSet>();
    }
    PtyPair com2;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
};

TEST_F(StartUp, CreatesTheSixWindowsHiddenWithTheirCaptionsSizesAndPositions) {
    struct Expected {
        TForm* form;
        const char* caption;
        QSize clientSize;
        QPoint position;
    };
    const Expected windowsInOrder[] = {
        {Form1,
         "Quorvel Clock kezelő 1.0                            Tavrin Labor 2006",
         {414, 430},
         {245, 122}},
        {Form2, "rendszerváltozók", {442, 323}, {273, 172}},
        {Form3, "Diagnosztika", {489, 204}, {336, 239}},
        {Form4, "Adatok Küldés / Fogadás    Kérem Várjon!!!", {409, 96}, {306, 226}},
        {Form5, "About", {323, 181}, {262, 189}},
        {Form6, "Időzítések", {496, 485}, {202, 119}},
    };
    for (const auto& w : windowsInOrder) {
        ASSERT_NE(w.form, nullptr) << w.caption;
        EXPECT_EQ(w.form->Caption(), QString::fromUtf8(w.caption));
        // This is the client area, without the frame: Form1 has 414 x 430 here, while its outer
        // size is 422 x 476.
        EXPECT_EQ(QSize(w.form->ClientWidth(), w.form->ClientHeight()), w.clientSize) << w.caption;
        EXPECT_EQ(w.form->pos(), w.position) << w.caption;
        EXPECT_FALSE(w.form->isVisible()) << w.caption << ": only Run() shows the main window";
    }
    EXPECT_EQ(vcl::Application::MainForm(), Form1);
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_EQ(Form2->ReceiveMode.str(), "");
}

TEST_F(StartUp, TheTwoRunningTimersFireOnceAndStopAndNothingIsWritten) {
    EXPECT_FALSE(Form1->Timer2->Enabled());
    EXPECT_EQ(Form1->Timer2->Interval(), 500);
    EXPECT_TRUE(Form1->Timer3->Enabled());
    EXPECT_EQ(Form1->Timer3->Interval(), 3000);
    EXPECT_TRUE(Form3->Timer1->Enabled());
    EXPECT_EQ(Form3->Timer1->Interval(), 1000);

    // Ticked by hand so that the timer's own clearing of the box can be seen.
    Form3->CheckBox1->setChecked(true);
    // The limit of 2.5 s leaves room for the 1 s timer but ends before the 3 s one, which the
    // check on Timer3 below relies on.
    ASSERT_TRUE(ProcessUntil([] { return !Form3->Timer1->Enabled(); }, std::chrono::milliseconds(2500)));
    EXPECT_FALSE(Form3->CheckBox1->Checked());
    EXPECT_TRUE(Form1->Timer3->Enabled()) << "the status timer runs 3 s";

    // Another text is put in first; finding " Nincs hiba" afterwards then proves that the timer's
    // handler wrote it.
    Form1->StatusBar1->setSimpleText("Hiba! Az adatküldést meg kell szüntetni");
    ASSERT_TRUE(ProcessUntil([] { return !Form1->Timer3->Enabled(); }, std::chrono::milliseconds(4000)));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");
    EXPECT_EQ(com2.Drain(), "");
}

TEST_F(StartUp, MainWindowKeepsItsSizeAndAClosedDialogKeepsItsValues) {
    Form1->resize(300, 300);
    EXPECT_EQ(QSize(Form1->Width(), Form1->Height()), QSize(422, 476));

    // Queued before the trigger, since trigger() returns only after the dialog has closed; the
    // lambda runs inside the dialog's own event loop and closes it with Button1.
    QTimer::singleShot(0, Form2, [] {
        Form2->CheckBox1->click();
        Form2->SpinEdit6->setValue(7);
        Form2->Button1->click();
    });
    Form1->Rendszer1->trigger();
    EXPECT_FALSE(Form2->isVisible());
    // The second showing changes nothing and just closes, so the values checked below must have
    // outlived both rounds.
    QTimer::singleShot(0, Form2, [] { Form2->Button1->click(); });
    Form1->Rendszer1->trigger();
    EXPECT_TRUE(Form2->CheckBox1->Checked());
    EXPECT_EQ(Form2->SpinEdit6->Value(), 7);
}

} // namespace
