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

    void FormResize(TObject* Sender);
    void Timer3Timer(TObject* Sender);
    void Kilp1Click(TObject* Sender);
    void Rendszer1Click(TObject* Sender);

private:
    void BindEvents();
};

extern TForm1* Form1;
