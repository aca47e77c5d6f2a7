// The system settings window against a scripted device on a pseudo-terminal.
#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/Unit2.h"
#include "tests/support/Fixtures.h"
#include "tools/devsim/PtyServer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Drives the system settings window through its buttons and compares the bytes on the line and the
// values in the fields. In the first fixture the test itself plays the device: a click writes to a
// pseudo-terminal, the transcript shows it as hex, and Answer() sends bytes back and pumps events
// until they are taken. Two further fixtures use a simulated device and a port name with nothing
// behind it. Values travel as one character, the value plus 0x30. The forms, ReceiveBuffer and
// ReceivedFrame are globals, so ports must be mapped before the WindowSet is created.
class SystemWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Both lines are needed, because some tests move the window from COM2 to COM1.
        if (!com2.Ok() || !com1.Ok())
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        ports.Set("COM2", com2.SlavePath());
        ports.Set("COM1", com1.SlavePath());
        windows = std::make_unique<WindowSet>();
        transcript = std::make_unique<LineTranscript>(com2);
    }
    void TearDown() override {
        // The transcript goes before the windows, and both go while the terminals, port map and
        // error recorder still exist; those members are destroyed only after TearDown.
        transcript.reset();
        windows.reset();
    }

    // The device's side has sent `bytes`; let the program take them in.
    void Answer(PtyPair& line, const std::string& bytes) {
        line.Write(bytes);
        // A failed ASSERT returns from this helper only, so the calling test still runs on to its
        // own checks.
        ASSERT_TRUE(ProcessUntil([&] { return line.PendingForProgram() == 0; }));
        // One more round, for events still queued once the last byte has been read.
        ProcessEvents();
    }

    PtyPair com2;
    PtyPair com1;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
    std::unique_ptr<LineTranscript> transcript;
};

TEST_F(SystemWindow, StartsOnCom2WithTheResourceValuesAndAFixedSize) {
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_TRUE(Form2->ComPort1->Connected());
    EXPECT_EQ(Form2->ComPort1->Port(), "COM2");
    EXPECT_TRUE(Form2->CheckBox2->Checked());
    EXPECT_FALSE(Form2->CheckBox1->Checked());
    EXPECT_EQ(Form2->SpinEdit6->Value(), 0);
    EXPECT_EQ(Form2->SpinEdit7->Value(), 0);
    EXPECT_EQ(Form2->SpinEdit8->Value(), 0);
    EXPECT_EQ(Form2->SpinEdit5->Value(), 185);
    EXPECT_EQ(Form2->ReceiveMode.str(), "");
    EXPECT_FALSE(Form2->isVisible());
    Form2->resize(600, 200);
    // The resize to 600 x 200 has no effect; the outer size stays as created.
    EXPECT_EQ(Form2->Width(), 450);
    EXPECT_EQ(Form2->Height(), 350);
    EXPECT_EQ(Form2->pos(), QPoint(273, 172));
    EXPECT_EQ(transcript->Text(), "") << "nothing is written at start-up";
}

TEST_F(SystemWindow, DownloadWritesGetTimeAndTheAnswerFillsTheFields) {
    Form2->Button3->click();
    EXPECT_EQ(transcript->Text(), "FE");
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");

    // hour 12, minute 34, second 56, two characters nobody reads, offset 190
    Answer(com2, std::string("<R") + "h" + "\xF0\xFF" + DigitCode::FromValue(190));
    // '<' is 0x3C, and 0x3C - 0x30 = 12; likewise 'R' gives 82 - 48 = 34 and 'h' gives 104 - 48 =
    // 56.
    EXPECT_EQ(Form2->SpinEdit6->Value(), 12);
    EXPECT_EQ(Form2->SpinEdit7->Value(), 34);
    EXPECT_EQ(Form2->SpinEdit8->Value(), 56);
    EXPECT_EQ(Form2->SpinEdit5->Value(), 190);
    // A complete answer of six characters is moved out of the buffer, and ReceivedFrame still
    // holds it afterwards.
    EXPECT_EQ(ReceiveBuffer, "");
    EXPECT_EQ(ReceivedFrame.size(), 6u);
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal") << "the mode outlives its answer";
}

TEST_F(SystemWindow, AnswerInTwoPartsIsTakenWhenComplete) {
    Form2->Button3->click();
    Answer(com2, "123");
    // Three of six characters change no field yet; they wait in the buffer for the rest.
    EXPECT_EQ(Form2->SpinEdit6->Value(), 0);
    Answer(com2, "13\x39");
    EXPECT_EQ(Form2->SpinEdit6->Value(), 1);
    EXPECT_EQ(Form2->SpinEdit7->Value(), 2);
    EXPECT_EQ(Form2->SpinEdit8->Value(), 3);
    EXPECT_EQ(Form2->SpinEdit5->Value(), 9);
}

// One row: the six raw characters of an answer and the four values the fields must show for it.
// The answer is a std::string because some rows contain zero bytes.
struct ClampCase {
    const char* name;
    std::string answer;
    int hour, minute, second, offset;
};

class SystemWindowClamp : public SystemWindow, public ::testing::WithParamInterface<ClampCase> {};

// Runs once per row, each time with a new fixture and new windows. Characters 3 and 4, counted
// from 0, may hold anything, even command bytes or zeros, without changing a field.
TEST_P(SystemWindowClamp, ShowsValuesClampedAndNeverReadsOffsets3And4) {
    Form2->Button3->click();
    Answer(com2, GetParam().answer);
    EXPECT_EQ(Form2->SpinEdit6->Value(), GetParam().hour);
    EXPECT_EQ(Form2->SpinEdit7->Value(), GetParam().minute);
    EXPECT_EQ(Form2->SpinEdit8->Value(), GetParam().second);
    EXPECT_EQ(Form2->SpinEdit5->Value(), GetParam().offset);
}

// Characters count as unsigned: 0xFD is 253 - 48 = 205, the top of the offset range, and 0xFF
// gives 207, cut to 205. 'N' gives hour 30, cut to 24, and 0x20 gives -16, raised to 0. Strings
// with zero bytes pass their length, or they would end at the first zero. The literal before the
// final "5" is split, as the hex escape would otherwise swallow that digit.
INSTANTIATE_TEST_SUITE_P(
    Answers, SystemWindowClamp,
    ::testing::Values(ClampCase{"upper_ends", "Hll13\xFD", 24, 60, 60, 205},
                      ClampCase{"hour_30_shows_24", "N0013\xE9", 24, 0, 0, 185},
                      ClampCase{"below_zero_shows_0", std::string("\x20\x00\x2F", 3) + "13\x20", 0, 0, 0, 0},
                      ClampCase{"offset_207_shows_205", "000\x31\x33\xFF", 0, 0, 0, 205},
                      ClampCase{"command_bytes_at_3_and_4",
                                "123\xFE\xF5"
                                "5",
                                1, 2, 3, 5},
                      ClampCase{"zeros_at_3_and_4", std::string("123\x00\x00", 5) + "5", 1, 2, 3, 5}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SystemWindow, UploadWritesSevenCharactersWithoutPauseAndLeavesTheMode) {
    // A mode that download would replace with "normal"; upload must leave it as it is.
    Form2->ReceiveMode = ReceiveModes::DateTime;
    Form2->SpinEdit6->setValue(24);
    Form2->SpinEdit7->setValue(60);
    Form2->SpinEdit8->setValue(60);
    Form2->Button4->click();
    // FD is the command, then 24 + 48 = 0x48, twice 60 + 48 = 0x6C, the fixed characters 31 33,
    // and the untouched offset 185 + 48 = 0xE9.
    EXPECT_EQ(transcript->Text(), "FD 48 6C 6C 31 33 E9");
    EXPECT_EQ(Form2->ReceiveMode.str(), "ido letolt");
}

TEST_F(SystemWindow, UploadSendsCommandRangeOffsetsUnchangedAndEmptiedFieldsAsTheirMinimum) {
    Form2->SpinEdit5->setValue(192);
    Form2->SpinEdit6->setText("");
    Form2->SpinEdit7->setText("-");
    Form2->Button4->click();
    // Offset 192 goes out as 192 + 48 = 0xF0 with no escaping; the empty field and the lone "-"
    // both count as 0 and give 0x30.
    EXPECT_EQ(transcript->Text(), "FD 30 30 30 31 33 F0");
}

TEST_F(SystemWindow, PortSwitchAlwaysHasExactlyOneBoxTicked) {
    const std::vector<std::pair<const char*, TCheckBox*>> clicks = {
        {"COM1", Form2->CheckBox1},       {"COM1 again", Form2->CheckBox1}, {"COM2", Form2->CheckBox2},
        {"COM2 again", Form2->CheckBox2}, {"COM1", Form2->CheckBox1},       {"COM2", Form2->CheckBox2}};
    for (const auto& [name, box] : clicks) {
        const bool before = box->Checked();
        box->click();
        // A click flips the clicked box even when it is already ticked. Clicking COM1 twice
        // therefore ticks COM1 and then hands the tick back to COM2.
        EXPECT_NE(box->Checked(), before) << name;
        EXPECT_NE(Form2->CheckBox1->Checked(), Form2->CheckBox2->Checked()) << "after clicking " << name;
    }
}

TEST_F(SystemWindow, PortChoiceTakesEffectOnlyAtDownloadOrUpload) {
    Form2->CheckBox1->click();
    Form2->Button1->click();
    EXPECT_EQ(Form2->ComPort1->Port(), "COM2") << "ticking a box touches no port";
    // The ping shows where writes really go: still to COM2, although COM1 is ticked and the window
    // was closed with Button1.
    WriteChar(*Form2->ComPort1, Protocol::CmdPing);
    EXPECT_EQ(Hex(com2.ReadFor(1)), "FF");

    // Upload applies the choice before it writes, so all seven characters arrive on COM1 and none
    // on COM2.
    Form2->Button4->click();
    EXPECT_EQ(Form2->ComPort1->Port(), "COM1");
    EXPECT_EQ(Hex(com1.ReadFor(7)), "FD 30 30 30 31 33 E9");
    EXPECT_EQ(com2.Drain(), "");

    // From now on every window's writes go to COM1.
    WriteChar(*Form2->ComPort1, Protocol::CmdPing);
    EXPECT_EQ(Hex(com1.ReadFor(1)), "FF");
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(SystemWindow, BusyDeviceIsRefusedForASecondComponent) {
    TComPort other;
    // Form2's port has held this device since start-up, so the open below must throw with cause
    // Busy.
    other.setPort("COM2");
    try {
        other.Open();
        FAIL() << "a second open of the same device must fail";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.cause, EComPort::Cause::Busy);
        EXPECT_NE(std::string(e.what()).find("másik program"), std::string::npos) << e.what();
    }
}

TEST_F(SystemWindow, BytesInAnyModeNeverOverflowTheBufferAndTheNextRequestWorks) {
    // Besides the named modes, the list has the empty one and "NORMAL", which differs from
    // "normal" only in case.
    const char* modes[] = {"",     "normal",    "ido letolt", "eeprom_letolt", "foly.id.", "foly.id.vege",
                           "ping", "kimenetek", "NORMAL"};
    // A fixed seed, so a failing run can be repeated with the same bytes.
    std::mt19937 random(20061);
    for (const char* mode : modes) {
        Form2->ReceiveMode = mode;
        for (int burst = 0; burst < 6; ++burst) {
            std::string bytes(std::uniform_int_distribution<int>(1, 700)(random), '\0');
            for (auto& b : bytes)
                b = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            // Whatever the random part holds, each burst ends in these same three bytes.
            bytes += "\xF0\xFF\xFE";
            Answer(com2, bytes);
            ASSERT_LE(ReceiveBuffer.size(), Receive::BufferCapacity) << "mode " << mode;
        }
        // No clean-up between the bursts and this click: the request itself must get rid of
        // whatever the mode left in the buffer.
        Form2->Button3->click();
        Answer(com2, "123135");
        EXPECT_EQ(Form2->SpinEdit6->Value(), 1) << "after mode '" << mode << "'";
        EXPECT_EQ(Form2->SpinEdit5->Value(), 5) << "after mode '" << mode << "'";
        // Back to 0, so that the hour 1 expected in the next round has to come from a new answer.
        Form2->SpinEdit6->setValue(0);
    }
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(SystemWindow, LeftoversFromAnEarlierExchangeAreDroppedByTheNextRequest) {
    Form2->ReceiveMode = ReceiveModes::Outputs;
    Answer(com2, "xy");
    // In this mode the two characters stay in the buffer. Were they kept after the next request,
    // the frame would start with "xy1231" and the hour would be 'x', 120 - 48 = 72, shown as 24
    // instead of 1.
    EXPECT_EQ(ReceiveBuffer, "xy");
    Form2->Button3->click();
    Answer(com2, "123135");
    EXPECT_EQ(Form2->SpinEdit6->Value(), 1);
}

// The same window against the simulated device.
class SystemWindowWithDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!device.Start(&why))
            GTEST_SKIP() << "no simulated device: " << why;
        ports.Set("COM2", device.SlavePath());
        windows = std::make_unique<WindowSet>();
    }
    // Copies the time out within the callback, so callers compare a snapshot and not a clock that
    // is still running.
    devsim::DateTime DeviceNow() {
        devsim::DateTime now;
        device.WithDevice([&](devsim::Device& d) { now = d.Now(); });
        return now;
    }

    // Declared first and so destroyed last: the simulated device outlives the windows connected to
    // it.
    devsim::PtyServer device;
    PortMap ports;
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
};

TEST_F(SystemWindowWithDevice, DownloadShowsTheDevicesClockAndOffset) {
    device.WithDevice([](devsim::Device& d) {
        devsim::DateTime t = d.Now();
        t.hour = 13;
        t.minute = 14;
        t.second = 15;
        d.SetNow(t);
    });
    Form2->Button3->click();
    // The field starts at 0, so hour 13 marks the arrival of the answer; the other fields are read
    // only after that.
    ASSERT_TRUE(ProcessUntil([] { return Form2->SpinEdit6->Value() == 13; }));
    EXPECT_EQ(Form2->SpinEdit7->Value(), 14);
    // The device's clock runs on between setting and answering, hence a span of two seconds
    // instead of an exact value.
    EXPECT_GE(Form2->SpinEdit8->Value(), 15);
    EXPECT_LE(Form2->SpinEdit8->Value(), 17);
    EXPECT_EQ(Form2->SpinEdit5->Value(), 185);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(SystemWindowWithDevice, UploadSetsTheDevicesClockAndADownloadReadsItBack) {
    Form2->SpinEdit6->setValue(21);
    Form2->SpinEdit7->setValue(22);
    Form2->SpinEdit8->setValue(23);
    Form2->SpinEdit5->setValue(200);
    Form2->Button4->click();
    // The click returns once the bytes are written; the device handles them on its own time, so
    // its clock has to be polled.
    ASSERT_TRUE(ProcessUntil([&] { return DeviceNow().hour == 21; }));
    EXPECT_EQ(DeviceNow().minute, 22);
    int offset = 0;
    device.WithDevice([&](devsim::Device& d) { offset = d.Offset(); });
    EXPECT_EQ(offset, 200);

    // Hour and offset are cleared so that 21 and 200 can only come back from the device.
    Form2->SpinEdit6->setValue(0);
    Form2->SpinEdit5->setValue(0);
    Form2->Button3->click();
    ASSERT_TRUE(ProcessUntil([] { return Form2->SpinEdit6->Value() == 21; }));
    EXPECT_EQ(Form2->SpinEdit7->Value(), 22);
    EXPECT_EQ(Form2->SpinEdit5->Value(), 200);
}

// Start-up without the device, and the port opened again from this window.
class SystemWindowWithoutDevice : public ::testing::Test {
protected:
    // COM2 is deliberately left unmapped: creating the windows then runs into the failed open that
    // these tests start from.
    void SetUp() override {
        if (!com2.Ok())
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        windows = std::make_unique<WindowSet>();
    }
    PtyPair com2;
    PortMap ports; // no device behind any name yet
    ErrorRecorder errors;
    std::unique_ptr<WindowSet> windows;
};

TEST_F(SystemWindowWithoutDevice, FailedOpenGivesOneErrorBoxAndLaterWritesTheWriteError) {
    ASSERT_EQ(errors.Messages().size(), 1u);
    EXPECT_NE(errors.Messages()[0].find("COM2"), std::string::npos) << errors.Messages()[0];
    EXPECT_NE(errors.Messages()[0].find("megnyitása"), std::string::npos) << errors.Messages()[0];
    EXPECT_FALSE(Form2->ComPort1->Connected());
    // Unlike the failed open at start-up, which ends in a message box, a direct write throws to
    // its caller.
    try {
        WriteChar(*Form2->ComPort1, Protocol::CmdPing);
        FAIL() << "a write on a closed port must fail";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.operation, EComPort::Operation::Write);
    }
}

TEST_F(SystemWindowWithoutDevice, DownloadAndUploadOpenAClosedPortUnderTheChosenName) {
    // Still no device: the attempt raises the open error, and "Letölt" has set its mode already.
    Form2->Button3->click();
    // The start-up error plus the one from this click.
    ASSERT_EQ(errors.Messages().size(), 2u);
    EXPECT_NE(errors.Messages()[1].find("megnyitása"), std::string::npos);
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");

    // The name is looked up again at each open, so the new mapping works for the existing window
    // at the next click.
    ports.Set("COM2", com2.SlavePath());
    Form2->Button3->click();
    EXPECT_TRUE(Form2->ComPort1->Connected());
    EXPECT_EQ(Hex(com2.ReadFor(1)), "FE");
    EXPECT_EQ(errors.Messages().size(), 2u);
}

TEST_F(SystemWindowWithoutDevice, UploadReopensALineThatWentAway) {
    ports.Set("COM2", com2.SlavePath());
    Form2->Button4->click();
    ASSERT_TRUE(Form2->ComPort1->Connected());
    // Takes the seven characters of the first upload off the line before it is closed.
    com2.ReadFor(7);

    // Closing the device's side hangs up the line; the component notices while events are pumped
    // and closes its port by itself.
    com2.CloseMaster();
    ASSERT_TRUE(ProcessUntil([] { return !Form2->ComPort1->Connected(); }));

    PtyPair replugged;
    // The same name now leads to a new terminal, and upload finds the port closed and opens it
    // again before writing.
    ports.Set("COM2", replugged.SlavePath());
    Form2->Button4->click();
    EXPECT_EQ(Hex(replugged.ReadFor(7)), "FD 30 30 30 31 33 E9");
    EXPECT_EQ(errors.Messages().size(), 1u) << "only the start-up error";
}

} // namespace
