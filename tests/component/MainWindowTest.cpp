// The main window against a scripted device and against the simulated one: the date and time
// transfers, the operating modes, the relay guard and leaving the program.
#include "console/Unit1.h"
#include "link/Protocol.h"
#include "link/Unit2.h"
#include "platform/vcl/Application.h"
#include "tests/support/Fixtures.h"
#include "tools/devsim/PtyServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Drives the two windows as a user would and checks the bytes and pauses sent, the fields filled
// from answers, and the texts and ticks shown. Most tests use a scripted line: a click sends, the
// transcript records, and Answer feeds characters back, which fill the fields once an answer is
// whole. The forms, the receive mode and the receive buffer are globals shared by all these steps,
// so a download has to be clicked before its answer is fed. The last fixture replaces the script
// with a simulated device, where an upload must come back through a download.
class MainWindow : public ScriptedLineTest {
protected:
    // A relay that runs, for the guard: the box ticked without the relay's own switching on.
    void TickRelayBox() {
        // The blocker lives until the function returns, so the box changes state without its
        // signal and no relay traffic reaches the transcript.
        QSignalBlocker quiet(Form1->CheckBox1);
        Form1->CheckBox1->setChecked(true);
    }
};

TEST_F(MainWindow, StartsWithItsResourceValues) {
    EXPECT_EQ(Form1->SpinEdit1->Value(), 0);
    EXPECT_EQ(Form1->SpinEdit4->Value(), 1);
    EXPECT_EQ(Form1->SpinEdit5->Value(), 2006);
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->ComboBox1->Text(), "Hétfő");
    EXPECT_EQ(Form1->ComboBox2->Text(), "Január");
    EXPECT_EQ(Form1->ComboBox1->count(), 7);
    EXPECT_EQ(Form1->ComboBox2->count(), 12);
    EXPECT_TRUE(Form1->Edit1->isHidden());
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    // None of the three modes is ticked at the start; a tick appears only after its mode has been
    // sent.
    EXPECT_FALSE(Form1->MindenNao1->isChecked() || Form1->HtNapos1->isChecked() ||
                 Form1->Kikapcsol1->isChecked());
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");
    // The window has a fixed size: a request for 500 by 300 leaves it at 422 by 476.
    Form1->resize(500, 300);
    EXPECT_EQ(Form1->Width(), 422);
    EXPECT_EQ(Form1->Height(), 476);
}

// One upload: the field values to set and the exact traffic expected. The name becomes the suffix
// of the test's name, so it may hold only letters, digits and underscores.
struct UploadCase {
    const char* name;
    int hour, minute, second, day, year;
    // Weekday and month are texts, not indexes, so that a row can also give a text that matches no
    // item of the list.
    QString weekday, month;
    const char* transcript;
};

class MainWindowUpload : public MainWindow, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(MainWindowUpload, WritesTimeAndDateWithTheirPauses) {
    const UploadCase& c = GetParam();
    Form1->SpinEdit1->setValue(c.hour);
    Form1->SpinEdit2->setValue(c.minute);
    Form1->SpinEdit3->setValue(c.second);
    Form1->SpinEdit4->setValue(c.day);
    Form1->SpinEdit5->setValue(c.year);
    Form1->ComboBox1->setText(c.weekday);
    Form1->ComboBox2->setText(c.month);
    Form1->Button2->click();
    EXPECT_EQ(transcript->Text(), c.transcript);
    EXPECT_EQ(Form2->ReceiveMode.str(), "") << "an upload expects no answer";
    EXPECT_TRUE(errors.Messages().empty());
}

// Each value travels as one byte, the value plus hex 30: hour 23 is 47, minute 59 is 6B, day 31 is
// 4F. Weekday and month count from 1, so Vasárnap is 37 and December 3C, and a text not in the
// list sends 30. The year goes as its distance from 2000: 2040 is 40, sent as 58. The E9 that ends
// the time block is 185, taken from the other window's SpinEdit5.
INSTANTIATE_TEST_SUITE_P(
    Values, MainWindowUpload,
    ::testing::Values(UploadCase{"start_values", 0, 0, 0, 1, 2006, "Hétfő", "Január",
                                 "FD pause 10 30 30 30 31 33 E9 pause 500 F4 pause 10 31 31 31 36"},
                      UploadCase{"upper_ends", 23, 59, 59, 31, 2040, "Vasárnap", "December",
                                 "FD pause 10 47 6B 6B 31 33 E9 pause 500 F4 pause 10 4F 37 3C 58"},
                      UploadCase{"unmatched_combo_texts_send_0", 12, 30, 0, 15, 2026, "Hetfo", "",
                                 "FD pause 10 3C 4E 30 31 33 E9 pause 500 F4 pause 10 3F 30 30 4A"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each of the main window's two fields first gets a value above its minimum, so sending the last
// valid number instead would show. The emptied hour sends 30 for 0, not 39 for 9; the emptied year
// sends 36 for 2006; the other window's emptied SpinEdit5 turns the usual E9 into 30.
TEST_F(MainWindow, EmptiedFieldsSendTheirMinimum) {
    Form1->SpinEdit1->setValue(9);
    Form1->SpinEdit1->setText("");
    Form1->SpinEdit5->setValue(2030);
    Form1->SpinEdit5->setText("");
    Form2->SpinEdit5->setText("");
    Form1->Button2->click();
    EXPECT_EQ(transcript->Text(), "FD pause 10 30 30 30 31 33 30 pause 500 F4 pause 10 31 31 31 36");
}

TEST_F(MainWindow, DownloadSetsTheModeFirstAndTheAnswerFillsBothWindows) {
    Form1->Button4->click();
    EXPECT_EQ(transcript->Text(), "FE pause 300 F5");
    EXPECT_EQ(Form2->ReceiveMode.str(), "ido letolt");

    // 21:22:23, offset 190; the 15th, Wednesday, March, 2030; as 4 and then 6 characters
    const std::string answer = std::string("EFG") + "13" + DigitCode::FromValue(190) + "?" + "3" + "3" + "N";
    // The answer is ten characters, six for the time block and four for the date, and may arrive
    // in pieces. The first four only wait in the buffer, and no field changes until the tenth is
    // there.
    Answer(answer.substr(0, 4));
    EXPECT_EQ(Form1->SpinEdit1->Value(), 0) << "nothing before the answer is whole";
    Answer(answer.substr(4));
    EXPECT_EQ(Form1->SpinEdit1->Value(), 21);
    EXPECT_EQ(Form1->SpinEdit2->Value(), 22);
    EXPECT_EQ(Form1->SpinEdit3->Value(), 23);
    EXPECT_EQ(Form2->SpinEdit6->Value(), 21);
    EXPECT_EQ(Form2->SpinEdit7->Value(), 22);
    EXPECT_EQ(Form2->SpinEdit8->Value(), 23);
    // 190 travels as 238, above 127, so this also catches a character read as a negative number
    // where char is signed.
    EXPECT_EQ(Form2->SpinEdit5->Value(), 190);
    EXPECT_EQ(Form1->SpinEdit4->Value(), 15);
    EXPECT_EQ(Form1->ComboBox1->Text(), "Szerda");
    EXPECT_EQ(Form1->ComboBox2->Text(), "Március");
    EXPECT_EQ(Form1->SpinEdit5->Value(), 2030);
    // A whole answer is moved out of the buffer, leaving it empty for the next one, and stays
    // readable in ReceivedFrame.
    EXPECT_EQ(ReceiveBuffer, "");
    EXPECT_EQ(ReceivedFrame, answer);
}

// One answer and what the fields show for it. The hour appears twice because the two windows'
// fields have different ranges; weekday and month are list indexes from 0, with -1 for no
// selection.
struct DateTimeCase {
    const char* name;
    std::string answer;
    int hour1, hour2, day, weekday, month, year;
};

class MainWindowDecode : public MainWindow, public ::testing::WithParamInterface<DateTimeCase> {};

TEST_P(MainWindowDecode, ShowsValuesInTheFieldsRanges) {
    const DateTimeCase& c = GetParam();
    Form1->Button4->click();
    Answer(c.answer);
    EXPECT_EQ(Form1->SpinEdit1->Value(), c.hour1);
    EXPECT_EQ(Form2->SpinEdit6->Value(), c.hour2);
    EXPECT_EQ(Form1->SpinEdit4->Value(), c.day);
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), c.weekday);
    EXPECT_EQ(Form1->ComboBox2->ItemIndex(), c.month);
    EXPECT_EQ(Form1->SpinEdit5->Value(), c.year);
}

// Numeric fields pull a value into their range, while lists select nothing for a number they lack.
// H is 24: the main window stops at 23, the other shows 24. Day 0 becomes 1, year 0 becomes 2006,
// and Y, 41, becomes 2040. Weekdays 0 and 8 and month 13, sent as =, give -1, while < is month 12
// and selects index 11.
INSTANTIATE_TEST_SUITE_P(Answers, MainWindowDecode,
                         ::testing::Values(DateTimeCase{"hour_24",
                                                        "H00130"
                                                        "1116",
                                                        23, 24, 1, 0, 0, 2006},
                                           DateTimeCase{"day_0_year_2000",
                                                        "000130"
                                                        "0110",
                                                        0, 0, 1, 0, 0, 2006},
                                           DateTimeCase{"year_6_weekday_0",
                                                        "000130"
                                                        "1016",
                                                        0, 0, 1, -1, 0, 2006},
                                           DateTimeCase{"weekday_8_month_code_60",
                                                        "000130"
                                                        "18<X",
                                                        0, 0, 1, -1, 11, 2040},
                                           DateTimeCase{"month_13_selects_nothing",
                                                        "000130"
                                                        "17=Y",
                                                        0, 0, 1, 6, -1, 2040}),
                         [](const auto& row) { return std::string(row.param.name); });

// Only exactly ten characters count as an answer. Eleven fill no field, and all of them stay in
// the buffer.
TEST_F(MainWindow, AnswerOfTheWrongLengthIsNotTaken) {
    Form1->Button4->click();
    Answer("000130"
           "1116"
           "7");
    EXPECT_EQ(Form1->SpinEdit5->Value(), 2006);
    EXPECT_EQ(ReceiveBuffer.size(), 11u);
}

struct ModeCase {
    const char* name;
    // A pointer to member, because the table of cases is built before any window exists; the test
    // applies it to Form1 when it runs.
    TMenuItem* TForm1::*item;
    const char* transcript;
    bool every, seven, off;
};

class MainWindowMode : public MainWindow, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MainWindowMode, SendsItsTwoBytesTicksOnlyItselfAndPauses) {
    const ModeCase& c = GetParam();
    for (int round = 0; round < 2; ++round) { // the item already ticked sends again
        (Form1->*c.item)->trigger();
        EXPECT_EQ(transcript->Text(), c.transcript);
        // Cleared so that the second round is compared by itself and proves that the ticked item
        // sends the same bytes again.
        transcript->Clear();
        EXPECT_EQ(Form1->MindenNao1->isChecked(), c.every);
        EXPECT_EQ(Form1->HtNapos1->isChecked(), c.seven);
        EXPECT_EQ(Form1->Kikapcsol1->isChecked(), c.off);
    }
    EXPECT_EQ(Form2->ReceiveMode.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Items, MainWindowMode,
    ::testing::Values(ModeCase{"every_day", &TForm1::MindenNao1, "F0 31 pause 500", true, false, false},
                      ModeCase{"seven_day", &TForm1::HtNapos1, "F0 32 pause 500", false, true, false},
                      ModeCase{"off", &TForm1::Kikapcsol1, "F0 D2 pause 500", false, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindow, ModeChoiceMovesTheTick) {
    Form1->MindenNao1->trigger();
    Form1->Kikapcsol1->trigger();
    EXPECT_FALSE(Form1->MindenNao1->isChecked());
    EXPECT_TRUE(Form1->Kikapcsol1->isChecked());
}

// The tick moves only after a successful write. The first choice goes through and leaves a tick to
// keep, then the port is closed, so the second choice fails with one message and changes neither
// item.
TEST_F(MainWindow, FailedModeWriteLeavesTheTicks) {
    Form1->HtNapos1->trigger();
    Form2->ComPort1->Close();
    Form1->MindenNao1->trigger();
    EXPECT_EQ(errors.Messages().size(), 1u);
    EXPECT_FALSE(Form1->MindenNao1->isChecked());
    EXPECT_TRUE(Form1->HtNapos1->isChecked());
}

// The receive mode is set before the request is written, so a failed write leaves the mode waiting
// for an answer.
TEST_F(MainWindow, FailedDownloadKeepsItsModeAndShowsOneError) {
    Form2->ComPort1->Close();
    Form1->Button4->click();
    EXPECT_EQ(errors.Messages().size(), 1u);
    EXPECT_EQ(Form2->ReceiveMode.str(), "ido letolt");
}

TEST_F(MainWindow, RelayGuardRefusesBothTransfersAndOneTimerEndsTheText) {
    // A mode that a download would overwrite with its own, so finding it unchanged shows that the
    // guard refused before anything was set.
    Form2->ReceiveMode = "normal";
    // Stopped first, so that finding it enabled later proves the refused click started it.
    Form1->Timer3->setEnabled(false);
    TickRelayBox();
    Form1->Button2->click();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "Hiba! Az adatküldést meg kell szüntetni");
    EXPECT_TRUE(Form1->Timer3->Enabled());
    QElapsedTimer started;
    started.start();
    ProcessEvents(std::chrono::milliseconds(1500));
    Form1->Button4->click(); // within the 3 s: no new interval
    EXPECT_EQ(transcript->Text(), "");
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");
    // The wait must outlast a wrongly restarted interval: a restart at 1.5 s would end the text at
    // about 4.5 s, still inside this limit, and then fail the check for 3.4 s below.
    ASSERT_TRUE(ProcessUntil([] { return Form1->StatusBar1->SimpleText() == " Nincs hiba"; },
                             std::chrono::milliseconds(4000)));
    EXPECT_LT(started.elapsed(), 3400);
    // The clock starts just after the click that starts the timer, so it can read slightly less
    // than the full 3 s.
    EXPECT_GE(started.elapsed(), 2900);
    EXPECT_FALSE(Form1->Timer3->Enabled());
}

// With the relay on, both ways out switch it off first (see the relay's tests).
TEST_F(MainWindow, ExitAndCaptionBoxEndTheProgramAndSendNothingWithTheRelayOff) {
    Form1->Show();
    Form1->Kilp1->trigger();
    EXPECT_FALSE(Form1->isVisible());
    // Shown again because the first way out has hidden the window, and the second check would
    // otherwise pass without the caption box doing anything.
    Form1->Show();
    PressCaptionBox(Form1);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(transcript->Text(), "");
}

// Against the simulated device.
class MainWindowWithDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!device.Start(&why))
            GTEST_SKIP() << "no simulated device: " << why;
        // COM2 is pointed at the simulated device before the windows are made, so they never exist
        // without the mapping. If the device does not start, the skip returns earlier and the
        // windows stay null, but the test body does not run then.
        ports.Set("COM2", device.SlavePath());
        windows = std::make_unique<WindowSet>();
    }
    devsim::PtyServer device;
    PortMap ports;
    ErrorRecorder errors;
    // Declared last and so destroyed first: the windows go while the device, the port mapping and
    // the error recorder still exist.
    std::unique_ptr<WindowSet> windows;
};

// Uses a leap day, 29 February 2028, with list indexes 4 and 1 for Péntek and Február.
TEST_F(MainWindowWithDevice, UploadThenDownloadBringsTheSameDateAndTime) {
    Form1->SpinEdit1->setValue(7);
    Form1->SpinEdit2->setValue(8);
    Form1->SpinEdit3->setValue(9);
    Form1->SpinEdit4->setValue(29);
    Form1->ComboBox1->setItemIndex(4);
    Form1->ComboBox2->setItemIndex(1);
    Form1->SpinEdit5->setValue(2028);
    Form1->Button2->click();

    // The hour and the date are moved off the uploaded values, so that only the device's answer
    // can bring them back.
    Form1->SpinEdit1->setValue(0);
    Form1->SpinEdit4->setValue(1);
    Form1->ComboBox1->setItemIndex(0);
    Form1->ComboBox2->setItemIndex(0);
    Form1->SpinEdit5->setValue(2006);
    Form1->Button4->click();
    // The answer arrives through the event loop, so the test waits for the year to change before
    // it reads the other fields.
    ASSERT_TRUE(ProcessUntil([] { return Form1->SpinEdit5->Value() == 2028; }));
    EXPECT_EQ(Form1->SpinEdit1->Value(), 7);
    EXPECT_EQ(Form1->SpinEdit2->Value(), 8);
    // The device's clock may run on between upload and download, so the seconds may be up to two
    // higher than the 9 sent.
    EXPECT_GE(Form1->SpinEdit3->Value(), 9);
    EXPECT_LE(Form1->SpinEdit3->Value(), 11);
    EXPECT_EQ(Form1->SpinEdit4->Value(), 29);
    EXPECT_EQ(Form1->ComboBox1->Text(), "Péntek");
    EXPECT_EQ(Form1->ComboBox2->Text(), "Február");
    EXPECT_TRUE(errors.Messages().empty());
}

} // namespace
