#include "console/Unit3.h"

#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/Unit2.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
    setupUi(this);
    Timer1 = TTimer::FromResource(this, "Timer1");
    BindEvents();
}

void TForm3::BindEvents() {
    vcl::Bind(Button1, &TButton::OnClick, this, &TForm3::Button1Click);
    vcl::Bind(Button2, &TButton::OnClick, this, &TForm3::Button2Click);
    vcl::Bind(Button3, &TButton::OnClick, this, &TForm3::Button3Click);
    vcl::Bind(Button4, &TButton::OnClick, this, &TForm3::Button4Click);
    vcl::Bind(Button5, &TButton::OnClick, this, &TForm3::Button5Click);
    vcl::Bind(Timer1, &TTimer::OnTimer, this, &TForm3::Timer1Timer);
    vcl::Bind(this, &TForm::OnCloseBox, this, &TForm3::FormCloseBox);
}

// "Folyamatos időküldés": from now on every frame of the device's time stream shows in the fields.
void TForm3::Button1Click(TObject*) {
    ::Form2->ReceiveMode = ReceiveModes::TimeStream;
    WriteChar(*::Form2->ComPort1, Protocol::CmdTimeStreamStart);
}

// "Időküldés vége"
void TForm3::Button2Click(TObject*) {
    ::Form2->ReceiveMode = ReceiveModes::TimeStreamEnd;
    WriteChar(*::Form2->ComPort1, Protocol::CmdTimeStreamStop);
}

// "Bezár": the stream is stopped whether or not one runs. "normal" reads a later time answer, but no
// request waits for one. The mode is set after the write, so a failed write leaves it as it was; its
// error is shown and the window closes all the same, so that a dead line never keeps it up.
void TForm3::Button3Click(TObject*) {
    vcl::RunGuarded([] {
        WriteChar(*::Form2->ComPort1, Protocol::CmdTimeStreamStop);
        ::Form2->ReceiveMode.SetIdle(ReceiveModes::Normal);
    });
    Close();
}

// "Ping": the indication lasts until 1000 ms after the press that started the timer; a press while
// it runs does not lengthen it. The answer cannot be handled before this handler returns, so the
// mode set after the write still meets it.
void TForm3::Button4Click(TObject*) {
    Timer1->setEnabled(true);
    WriteChar(*::Form2->ComPort1, Protocol::CmdPing);
    ::Form2->ReceiveMode = ReceiveModes::Ping;
}

// The output's state lives only in the button's caption: it names what the next press does.
void TForm3::Button5Click(TObject*) {
    ::Form2->ReceiveMode = ReceiveModes::Outputs;
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdSetOutput);
    if (Button5->Caption() == QStringLiteral("Aktiv")) {
        Button5->setCaption(QStringLiteral("Inaktiv"));
        WriteChar(port, Protocol::OutputActive);
    } else {
        Button5->setCaption(QStringLiteral("Aktiv"));
        WriteChar(port, Protocol::OutputInactive);
    }
}

// Ends the ping indication: the timer is a one-shot that "Ping" starts.
void TForm3::Timer1Timer(TObject*) {
    CheckBox1->setChecked(false);
    Timer1->setEnabled(false);
}

// The caption box (or Alt+F4) stops a running stream as "Bezár" does.
void TForm3::FormCloseBox(TObject*) {
    Button3Click(this);
}
