// The diagnostics window: ping, the device's time stream and the output test.
#pragma once

#include "platform/vcl/Events.h"
#include "platform/vcl/TForm.h"
#include "platform/vcl/TTimer.h"
#include "ui_Form3.h"

class TForm3 : public TForm, public Ui::Form3 {
    Q_OBJECT
public:
    TForm3();

    TTimer* Timer1;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormCloseBox(TObject* Sender);

private:
    void BindEvents();
};

extern TForm3* Form3;
