// The about window.
#pragma once

#include "platform/vcl/TForm.h"
#include "ui_Form5.h"

class TForm5 : public TForm, public Ui::Form5 {
    Q_OBJECT
public:
    TForm5();
};

extern TForm5* Form5;
