// The schedules window: the every-day on/off time, the seven-day table with each day's "Aktív" box,
// and their transfers to and from the device's schedule memory.
#pragma once

#include "platform/vcl/Events.h"
#include "platform/vcl/TForm.h"
#include "ui_Form6.h"

class TForm6 : public TForm, public Ui::Form6 {
    Q_OBJECT
public:
    TForm6();

    void FormCreate(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);

    // The "Aktív" box of day row 1 (Monday) to 7 (Sunday).
    TCheckBox* ActiveBox(int row) const;

private:
    void BindEvents();
    int Cell(int col, int row) const;
    void SetCell(int col, int row, int value);
    void AddMarks();
    void TakeMarksOut();
    void WriteImageChar(char c);
};

extern TForm6* Form6;
