// The main window: the window the user works from.
#pragma once

#include "platform/vcl/Events.h"
#include "platform/vcl/TForm.h"
#include "platform/vcl/TTimer.h"
#include "ui_Form1.h"

class TForm1 : public TForm, public Ui::Form1 {
    Q_OBJECT
public:
    TForm1();

    TTimer* Timer2;
    TTimer* Timer3;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Timer3Timer(TObject* Sender);
    void Kilp1Click(TObject* Sender);
    void Diagnosztika1Click(TObject* Sender);
    void Rendszer1Click(TObject* Sender);
    void MindenNao1Click(TObject* Sender);
    void HtNapos1Click(TObject* Sender);
    void Kikapcsol1Click(TObject* Sender);
    void Bellt1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void Timer2Timer(TObject* Sender);

private:
    void BindEvents();
    bool RelayRefuses();
    void SetScheduleMode(char mode, TMenuItem* chosen);
    void SetRelayMenusEnabled(bool enabled);
    void SendDisplayFrame();
    void SwitchRelayOffAfterFailure();

    // Set while the relay switches itself off because the line failed: the display cannot be given
    // back then, and the failure has been reported once already.
    bool relayLineFailed_ = false;
};

extern TForm1* Form1;
