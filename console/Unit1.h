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

private:
    void BindEvents();
    bool RelayRefuses();
    void SetScheduleMode(char mode, TMenuItem* chosen);
};

extern TForm1* Form1;
