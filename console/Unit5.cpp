#include "console/Unit5.h"

#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/Unit2.h"

#include <string>

TForm5* Form5 = nullptr;

TForm5::TForm5() {
    setupUi(this);
    BindEvents();
}

void TForm5::BindEvents() {
    vcl::Bind(this, &TForm::OnActivate, this, &TForm5::FormActivate);
    vcl::Bind(Button1, &TButton::OnClick, this, &TForm5::Button1Click);
    vcl::Bind(this, &TForm::OnCloseBox, this, &TForm5::FormCloseBox);
}

// The display lines follow the take-over directly, one write each.
void TForm5::FormActivate(TObject*) {
    TComPort& port = *::Form2->ComPort1;
    WriteChar(port, Protocol::CmdDisplayBegin);
    port.WriteText(std::string(ProductLine));
    port.WriteText(std::string(CreditLine));
}

// "Bezár" gives the display back to the device. A failed write is shown and the window closes all
// the same, so that a dead line never keeps it up.
void TForm5::Button1Click(TObject*) {
    vcl::RunGuarded([] { WriteChar(*::Form2->ComPort1, Protocol::CmdDisplayEnd); });
    Close();
}

// The caption box gives the display back as "Bezár" does.
void TForm5::FormCloseBox(TObject*) {
    Button1Click(this);
}
