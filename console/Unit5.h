// The about window. Each opening puts the product and the credit on the device's display.
#pragma once

#include "platform/vcl/Events.h"
#include "platform/vcl/TForm.h"
#include "ui_Form5.h"

// One device display line each: exactly 16 characters, sent whole.
inline constexpr char ProductLine[] = "Quorvel Clock1.0";
inline constexpr char CreditLine[] = "BY: Tavrin Labor";
static_assert(sizeof(ProductLine) - 1 == 16 && sizeof(CreditLine) - 1 == 16);

class TForm5 : public TForm, public Ui::Form5 {
    Q_OBJECT
public:
    TForm5();

    void FormActivate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormCloseBox(TObject* Sender);

private:
    void BindEvents();
};

extern TForm5* Form5;
