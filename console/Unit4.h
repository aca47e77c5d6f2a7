// The progress window of the schedule transfers.
#pragma once

#include "platform/vcl/TForm.h"
#include "ui_Form4.h"

class TForm4 : public TForm, public Ui::Form4 {
    Q_OBJECT
public:
    TForm4();
};

extern TForm4* Form4;
