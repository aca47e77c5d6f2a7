#include "console/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
    setupUi(this);
    Timer1 = TTimer::FromResource(this, "Timer1");
    BindEvents();
}

void TForm3::BindEvents() {
    vcl::Bind(Timer1, &TTimer::OnTimer, this, &TForm3::Timer1Timer);
}

// Ends the ping indication: the timer is a one-shot that "Ping" starts.
void TForm3::Timer1Timer(TObject*) {
    CheckBox1->setChecked(false);
    Timer1->setEnabled(false);
}
