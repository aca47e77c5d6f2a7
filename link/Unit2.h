// The system settings window: port choice, the device's clock and precision offset, the serial
// component every window writes through, and the receive dispatcher.
#pragma once

#include "link/ReceiveBuffer.h"
#include "platform/cport/TComPort.h"
#include "platform/vcl/Events.h"
#include "platform/vcl/TForm.h"
#include "ui_Form2.h"

#include <optional>
#include <string>

// The pending request: what the next answer means. Setting it for a new request empties
// ReceiveBuffer, so that characters left over from an earlier exchange never stand in front of the
// new answer.
//
// It also tells whether a request still waits for its answer: one that sets a mode with an answer
// waits until the dispatcher has taken it (the time stream until another mode is set), so that a
// line that goes away meanwhile can be reported and the wait ended.
class TReceiveMode {
public:
    TReceiveMode& operator=(const std::string& mode);
    // A mode that no request stands behind: what it takes is read, but nothing waits for it.
    void SetIdle(const std::string& mode);
    const std::string& str() const { return mode_; }
    bool operator==(const char* mode) const { return mode_ == mode; }
    bool operator==(const std::string& mode) const { return mode_ == mode; }

    bool Waiting() const { return waiting_; }
    void Answered() { waiting_ = false; }

private:
    std::string mode_;
    bool waiting_ = false;
};

class TForm2 : public TForm, public Ui::Form2 {
    Q_OBJECT
public:
    TForm2();

    TComPort* ComPort1;
    TReceiveMode ReceiveMode;

    void FormResize(TObject* Sender);
    void Button1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void ComPort1RxChar(TObject* Sender, int Count);
    void ComPort1LineLost(TObject* Sender, bool Reported);

private:
    void BindEvents();
    void UseChosenPort();
    void TakeAnswer();
    void TakeTimeStream();
    void TakeDateTime();
    void ScheduleBranch();
    void TakeTime();
    void PingTest();

    std::optional<Receive::ArrivalTime> lastArrival_;
};

extern TForm2* Form2;
// Characters received and not yet taken as an answer, and the answer being decoded.
extern std::string ReceiveBuffer;
extern std::string ReceivedFrame;
