// The schedules window.
#pragma once

#include "platform/vcl/TForm.h"
#include "ui_Form6.h"

class TForm6 : public TForm, public Ui::Form6 {
    Q_OBJECT
public:
    TForm6();
};

extern TForm6* Form6;
