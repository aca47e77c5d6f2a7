#include "console/Unit1.h"

#include "console/Unit3.h"
#include "console/Unit5.h"
#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/Unit2.h"
#include "platform/cport/TComPort.h"
#include "platform/winapi/Cp1250.h"
#include "platform/winapi/Sleep.h"
#include "platform/winapi/WindowCalls.h"
#include "relay/DisplayRelay.h"
#include "relay/DisplayText.h"
#include "relay/PlayerQueries.h"
#include "schedules/Unit6.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    setupUi(this);
    Timer2 = TTimer::FromResource(this, "Timer2");
    Timer3 = TTimer::FromResource(this, "Timer3");
    for (TMenuItem* item : {MindenNao1, HtNapos1, Kikapcsol1})
        vcl::SetAutoCheck(item, false);
    BindEvents();
    FormCreate(this);
}

void TForm1::BindEvents() {
    vcl::Bind(this, &TForm::OnResize, this, &TForm1::FormResize);
    // The caption box leaves the way "Kilép" does: a running relay gives the display back first.
    vcl::Bind(this, &TForm::OnCloseBox, this, &TForm1::Kilp1Click);
    vcl::Bind(Button2, &TButton::OnClick, this, &TForm1::Button2Click);
    vcl::Bind(Button4, &TButton::OnClick, this, &TForm1::Button4Click);
    vcl::Bind(Timer3, &TTimer::OnTimer, this, &TForm1::Timer3Timer);
    vcl::Bind(Kilp1, &QAction::triggered, this, &TForm1::Kilp1Click);
    vcl::Bind(Diagnosztika1, &QAction::triggered, this, &TForm1::Diagnosztika1Click);
    vcl::Bind(Rendszer1, &QAction::triggered, this, &TForm1::Rendszer1Click);
    vcl::Bind(MindenNao1, &QAction::triggered, this, &TForm1::MindenNao1Click);
    vcl::Bind(HtNapos1, &QAction::triggered, this, &TForm1::HtNapos1Click);
    vcl::Bind(Kikapcsol1, &QAction::triggered, this, &TForm1::Kikapcsol1Click);
    vcl::Bind(Bellt1, &QAction::triggered, this, &TForm1::Bellt1Click);
    vcl::Bind(About1, &QAction::triggered, this, &TForm1::About1Click);
    vcl::Bind(CheckBox1, &TCheckBox::OnClick, this, &TForm1::CheckBox1Click);
    vcl::Bind(Timer2, &TTimer::OnTimer, this, &TForm1::Timer2Timer);
}

void TForm1::FormCreate(TObject*) {
    Edit1->hide();
    ComboBox1->setItemIndex(0);
    ComboBox2->setItemIndex(0);
}

void TForm1::FormResize(TObject*) {
    setHeight(476);
    setWidth(422);
}

// The date and time transfers share the line with the relay's frames, so they wait until the user
// has stopped the relay. The refusal text stays for 3 s from the first refusal.
bool TForm1::RelayRefuses() {
    if (!CheckBox1->Checked())
        return false;
    StatusBar1->setSimpleText(QStringLiteral("Hiba! Az adatküldést meg kell szüntetni"));
    Timer3->setEnabled(true);
    return true;
}

void TForm1::Button2Click(TObject*) {
    if (RelayRefuses())
        return;
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdSetTime);
    Sleep(10);
    WriteChar(port, DigitCode::FromValue(SpinEdit1->Value()));
    WriteChar(port, DigitCode::FromValue(SpinEdit2->Value()));
    WriteChar(port, DigitCode::FromValue(SpinEdit3->Value()));
    WriteChar(port, Protocol::SetTimeConst1);
    WriteChar(port, Protocol::SetTimeConst2);
    WriteChar(port, DigitCode::FromValue(::Form2->SpinEdit5->Value()));
    Sleep(500);
    WriteChar(port, Protocol::CmdSetDate);
    Sleep(10);
    WriteChar(port, DigitCode::FromValue(SpinEdit4->Value()));
    WriteChar(port, DigitCode::FromIndex(ComboBox1->ItemIndex()));
    WriteChar(port, DigitCode::FromIndex(ComboBox2->ItemIndex()));
    WriteChar(port, DigitCode::FromYear(SpinEdit5->Value()));
}

void TForm1::Button4Click(TObject*) {
    if (RelayRefuses())
        return;
    ::Form2->ReceiveMode = ReceiveModes::DateTime;
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdGetTime);
    Sleep(300);
    WriteChar(port, Protocol::CmdGetDate);
}

void TForm1::Timer3Timer(TObject*) {
    StatusBar1->setSimpleText(QStringLiteral(" Nincs hiba"));
    Timer3->setEnabled(false);
}

void TForm1::Kilp1Click(TObject*) {
    if (CheckBox1->Checked())
        CheckBox1->setChecked(false);
    Close();
}

void TForm1::Diagnosztika1Click(TObject*) {
    ::Form3->ShowModal();
}

void TForm1::Rendszer1Click(TObject*) {
    ::Form2->ShowModal();
}

// The ticks tell the last mode sent in this run; the device is never asked for its own.
void TForm1::SetScheduleMode(char mode, TMenuItem* chosen) {
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdScheduleMode);
    WriteChar(port, mode);
    MindenNao1->setChecked(chosen == MindenNao1);
    HtNapos1->setChecked(chosen == HtNapos1);
    Kikapcsol1->setChecked(chosen == Kikapcsol1);
    Sleep(500);
}

void TForm1::MindenNao1Click(TObject*) {
    SetScheduleMode(Protocol::ScheduleModeEveryDay, MindenNao1);
}

void TForm1::HtNapos1Click(TObject*) {
    SetScheduleMode(Protocol::ScheduleModeSevenDay, HtNapos1);
}

void TForm1::Kikapcsol1Click(TObject*) {
    SetScheduleMode(Protocol::ScheduleModeOff, Kikapcsol1);
}

void TForm1::Bellt1Click(TObject*) {
    ::Form6->ShowModal();
}

void TForm1::About1Click(TObject*) {
    ::Form5->ShowModal();
}

// The media player relay. While the relay box is ticked the device's display shows the playing
// track, one frame every 500 ms; the menus that would write to the line meanwhile are disabled.
void TForm1::SetRelayMenusEnabled(bool enabled) {
    Diagnosztika1->setEnabled(enabled);
    About1->setEnabled(enabled);
    Rendszer1->setEnabled(enabled);
    Idzts1->menuAction()->setEnabled(enabled);
}

void TForm1::CheckBox1Click(TObject*) {
    if (CheckBox1->Checked()) {
        SetRelayMenusEnabled(false);
        try {
            WriteChar(*::Form2->ComPort1, Protocol::CmdDisplayBegin);
        } catch (const EComPort&) {
            SwitchRelayOffAfterFailure();
            throw;
        }
        Sleep(10);
        Timer2->setEnabled(true);
        return;
    }
    SetRelayMenusEnabled(true);
    // After a failed write the error box has the word; " Nincs hiba" beneath it would say otherwise.
    if (!relayLineFailed_)
        StatusBar1->setSimpleText(QStringLiteral(" Nincs hiba"));
    Edit1->hide();
    Timer2->setEnabled(false);
    if (relayLineFailed_)
        return;
    Sleep(500);
    WriteChar(*::Form2->ComPort1, Protocol::CmdDisplayEnd);
}

// A line that fails while the relay runs would fail again on every tick: the relay switches itself
// off instead (without giving the display back, which would fail as well), and the one failure is
// reported by the caller.
void TForm1::SwitchRelayOffAfterFailure() {
    relayLineFailed_ = true;
    CheckBox1->setChecked(false);
    relayLineFailed_ = false;
}

void TForm1::Timer2Timer(TObject*) {
    PlayerWindow = FindWindowA(PlayerWindowClass, nullptr);
    if (SendMessageA(PlayerWindow, WM_USER, 0, PlayerMessage::Version) == 0) {
        StatusBar1->setSimpleText(QStringLiteral(" A Művelethez a Winampnak futnia kell"));
        return;
    }
    if (SendMessageA(PlayerWindow, WM_USER, 0, PlayerMessage::PlayingState) != PlayerMessage::Playing) {
        StatusBar1->setSimpleText(QStringLiteral(" A Művelethez a Winampnak PLAY módban kell lennie"));
        return;
    }
    Edit1->show();
    const std::string title = GetPlayerTitle();
    GetPlayerInfo();
    GetPlayerTimes();
    ScrollText = Relay::BuildScrollText(title);
    Relay::ScrollStep(ScrollText, ScrollPos, DisplayLine1);
    Edit1->setText(QString::fromStdString(winapi::FromCp1250(DisplayLine1)));
    DisplayLine2 = Relay::BuildDisplayLine2(SampleRate, BitRate, RemainingMinutes, RemainingSeconds);
    try {
        SendDisplayFrame();
    } catch (const EComPort&) {
        SwitchRelayOffAfterFailure();
        throw;
    }
}

// The frame goes out whole on every sending tick, each character alone and followed by 10 ms. Title
// characters go out as they came, those in the command range too.
void TForm1::SendDisplayFrame() {
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdDisplayFrame);
    Sleep(10);
    for (const std::string* line : {&DisplayLine1, &DisplayLine2}) {
        for (char c : *line) {
            WriteChar(port, c);
            Sleep(10);
        }
    }
}
