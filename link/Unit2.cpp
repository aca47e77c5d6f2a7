#include "link/Unit2.h"

#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/ScheduleImage.h"
#include "platform/vcl/Application.h"
#include "schedules/Unit6.h"

TForm2* Form2 = nullptr;
std::string ReceiveBuffer;
std::string ReceivedFrame;

namespace {

bool TakesAnswer(const std::string& mode) {
    for (const char* m : {ReceiveModes::Normal, ReceiveModes::DateTime, ReceiveModes::ScheduleDump,
                          ReceiveModes::TimeStream, ReceiveModes::Ping}) {
        if (mode == m)
            return true;
    }
    return false;
}

} // namespace

TReceiveMode& TReceiveMode::operator=(const std::string& mode) {
    mode_ = mode;
    waiting_ = TakesAnswer(mode);
    ReceiveBuffer.clear();
    return *this;
}

void TReceiveMode::SetIdle(const std::string& mode) {
    *this = mode;
    waiting_ = false;
}

TForm2::TForm2() : ComPort1(new TComPort(this)) {
    setupUi(this);
    ComPort1->setPort(property("ComPort1.Port").toString().toStdString());
    ComPort1->BaudRate = static_cast<TBaudRate>(property("ComPort1.BaudRate").toInt());
    BindEvents();
    if (property("ComPort1.Connected").toBool()) {
        // A port that cannot be opened is reported once and stays closed; the program runs on.
        vcl::RunGuarded([this] { ComPort1->Open(); });
    }
    FormCreate(this);
}

void TForm2::BindEvents() {
    vcl::Bind(this, &TForm::OnResize, this, &TForm2::FormResize);
    vcl::Bind(Button1, &TButton::OnClick, this, &TForm2::Button1Click);
    vcl::Bind(CheckBox2, &TCheckBox::OnClick, this, &TForm2::CheckBox2Click);
    vcl::Bind(CheckBox1, &TCheckBox::OnClick, this, &TForm2::CheckBox1Click);
    vcl::Bind(Button3, &TButton::OnClick, this, &TForm2::Button3Click);
    vcl::Bind(Button4, &TButton::OnClick, this, &TForm2::Button4Click);
    vcl::Bind(ComPort1, &TComPort::OnRxChar, this, &TForm2::ComPort1RxChar);
    vcl::Bind(ComPort1, &TComPort::OnLineLost, this, &TForm2::ComPort1LineLost);
}

void TForm2::FormResize(TObject*) {
    setHeight(350);
    setWidth(450);
}

void TForm2::Button1Click(TObject*) {
    Close();
}

// The two boxes form a two-way switch: each change runs the other box's handler, which finds its
// partner already in the state it would set and stops there.
void TForm2::CheckBox2Click(TObject*) {
    CheckBox1->setChecked(!CheckBox2->Checked());
}

void TForm2::CheckBox1Click(TObject*) {
    CheckBox2->setChecked(!CheckBox1->Checked());
}

void TForm2::FormCreate(TObject*) {
    CheckBox2->setChecked(true);
    CheckBox1->setChecked(false);
}

// The choice of the two boxes reaches the port only here. A port that is closed (its open failed, or
// its line went away) is opened again under the chosen name, so that a machine without one of the
// two ports can still reach the device on the other.
void TForm2::UseChosenPort() {
    ComPort1->setPort(CheckBox1->Checked() ? "COM1" : "COM2");
    if (!ComPort1->Connected())
        ComPort1->Open();
}

void TForm2::Button3Click(TObject*) {
    ReceiveMode = ReceiveModes::Normal;
    UseChosenPort();
    WriteChar(*ComPort1, Protocol::CmdGetTime);
}

void TForm2::Button4Click(TObject*) {
    UseChosenPort();
    WriteChar(*ComPort1, Protocol::CmdSetTime);
    WriteChar(*ComPort1, DigitCode::FromValue(SpinEdit6->Value()));
    WriteChar(*ComPort1, DigitCode::FromValue(SpinEdit7->Value()));
    WriteChar(*ComPort1, DigitCode::FromValue(SpinEdit8->Value()));
    WriteChar(*ComPort1, Protocol::SetTimeConst1);
    WriteChar(*ComPort1, Protocol::SetTimeConst2);
    WriteChar(*ComPort1, DigitCode::FromValue(SpinEdit5->Value()));
}

void TForm2::TakeAnswer() {
    ReceivedFrame = ReceiveBuffer;
    ReceiveBuffer.clear();
    ReceiveMode.Answered();
}

// Every character the device sends comes through here. What the collected characters mean depends
// on the pending request alone; at most one of the five tests fires per event, as the modes differ.
void TForm2::ComPort1RxChar(TObject*, int Count) {
    const Receive::ArrivalTime arrival = Receive::Now();
    const bool afterGap = !lastArrival_ || arrival - *lastArrival_ > Receive::FrameGap;
    lastArrival_ = arrival;

    std::string arrived;
    ComPort1->ReadText(arrived, Count);
    // Whole frames are taken as they come, so what still waits is a part-frame that a lost or a stray
    // character left; after a pause the stream begins a frame anew, and the part-frame would only
    // shift every frame that follows.
    if (afterGap && ReceiveMode == ReceiveModes::TimeStream)
        ReceiveBuffer.clear();
    Receive::Append(ReceiveBuffer, arrived);

    if (ReceiveMode == ReceiveModes::TimeStream)
        TakeTimeStream();
    if (ReceiveMode == ReceiveModes::DateTime && ReceiveBuffer.size() == Protocol::DateTimeAnswerLength)
        TakeDateTime();
    if (ReceiveMode == ReceiveModes::ScheduleDump)
        ScheduleBranch();
    if (ReceiveMode == ReceiveModes::Normal && ReceiveBuffer.size() == Protocol::TimeAnswerLength)
        TakeTime();
    if (ReceiveMode == ReceiveModes::Ping && ReceiveBuffer.size() == Protocol::PingAnswerLength)
        PingTest();
}

// The stream sends a frame a second. Frames that came together (the interface was busy) are all
// taken in turn, so the fields show the last; a part-frame waits for the rest.
void TForm2::TakeTimeStream() {
    const std::size_t whole = ReceiveBuffer.size() - ReceiveBuffer.size() % Protocol::TimeStreamFrameLength;
    const std::string frames = ReceiveBuffer.substr(0, whole);
    ReceiveBuffer.erase(0, whole);
    for (std::size_t at = 0; at < frames.size(); at += Protocol::TimeStreamFrameLength) {
        ReceivedFrame = frames.substr(at, Protocol::TimeStreamFrameLength);
        ::Form3->SpinEdit1->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeHour]));
        ::Form3->SpinEdit2->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeMinute]));
        ::Form3->SpinEdit3->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeSecond]));
    }
}

// The time answer followed by the date answer: the clock goes into the main window and into this
// window's clock fields, the date into the main window.
void TForm2::TakeDateTime() {
    TakeAnswer();
    const std::string& a = ReceivedFrame;
    ::Form1->SpinEdit1->setValue(DigitCode::ToValue(a[Protocol::TimeHour]));
    ::Form1->SpinEdit2->setValue(DigitCode::ToValue(a[Protocol::TimeMinute]));
    ::Form1->SpinEdit3->setValue(DigitCode::ToValue(a[Protocol::TimeSecond]));
    SpinEdit6->setValue(DigitCode::ToValue(a[Protocol::TimeHour]));
    SpinEdit7->setValue(DigitCode::ToValue(a[Protocol::TimeMinute]));
    SpinEdit8->setValue(DigitCode::ToValue(a[Protocol::TimeSecond]));
    SpinEdit5->setValue(DigitCode::ToValue(a[Protocol::TimeOffset]));
    ::Form1->SpinEdit4->setValue(DigitCode::ToValue(a[Protocol::DateDay]));
    ::Form1->ComboBox1->setItemIndex(DigitCode::ToIndex(a[Protocol::DateWeekday]));
    ::Form1->ComboBox2->setItemIndex(DigitCode::ToIndex(a[Protocol::DateMonth]));
    ::Form1->SpinEdit5->setValue(DigitCode::ToYear(a[Protocol::DateYear]));
}

// The schedule dump moves the progress bar as it comes in and is taken once 50 characters or more
// have arrived; its first 45 are read. Every "Aktív" box is set to what the device reports, so that
// a day the device holds inactive is not shown, and later uploaded, as active.
void TForm2::ScheduleBranch() {
    Form4->ProgressBar1->setPosition(2 * static_cast<int>(ReceiveBuffer.size()));
    if (ReceiveBuffer.size() < Protocol::ScheduleDumpTakeLength)
        return;
    TakeAnswer();
    const ScheduleImage image = Schedule::Decode(ReceivedFrame);

    Form6->SpinEdit1->setValue(image.onHour);
    Form6->SpinEdit2->setValue(image.onMinute);
    Form6->SpinEdit3->setValue(image.offHour);
    Form6->SpinEdit4->setValue(image.offMinute);
    for (int r = 1; r <= ScheduleImage::Days; ++r) {
        const DayRecord& day = image.days[r - 1];
        Form6->StringGrid1->setCells(1, r, QString::number(day.onHour));
        Form6->StringGrid1->setCells(2, r, QString::number(day.onMinute));
        Form6->StringGrid1->setCells(3, r, QString::number(day.offHour));
        Form6->StringGrid1->setCells(4, r, QString::number(day.offMinute));
        Form6->ActiveBox(r)->setChecked(day.active);
    }
    Form4->Close();
}

void TForm2::TakeTime() {
    TakeAnswer();
    SpinEdit6->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeHour]));
    SpinEdit7->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeMinute]));
    SpinEdit8->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeSecond]));
    SpinEdit5->setValue(DigitCode::ToValue(ReceivedFrame[Protocol::TimeOffset]));
}

// The one character is looked at where it lies; whatever it is, it is used up.
void TForm2::PingTest() {
    if (ReceiveBuffer[0] == Protocol::PingAnswer)
        ::Form3->CheckBox1->setChecked(true);
    ReceiveBuffer.clear();
    ReceiveMode.Answered();
}

// A request that waits when the line goes away will never get its answer: the wait ends, a
// download's progress window goes, and the user learns why, unless the write that met the loss has
// told already. An idle line that goes away is first heard of at the next write.
void TForm2::ComPort1LineLost(TObject*, bool Reported) {
    if (!ReceiveMode.Waiting())
        return;
    ReceiveMode.SetIdle(ReceiveModes::Normal);
    Form4->Close();
    if (!Reported)
        throw ComPort1->LineLostError();
}
