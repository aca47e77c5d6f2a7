#include "console/Unit1.h"

#include "link/Unit2.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    setupUi(this);
    Timer2 = TTimer::FromResource(this, "Timer2");
    Timer3 = TTimer::FromResource(this, "Timer3");
    BindEvents();
}

void TForm1::BindEvents() {
    vcl::Bind(this, &TForm::OnResize, this, &TForm1::FormResize);
    vcl::Bind(Timer3, &TTimer::OnTimer, this, &TForm1::Timer3Timer);
    vcl::Bind(Kilp1, &QAction::triggered, this, &TForm1::Kilp1Click);
    vcl::Bind(Rendszer1, &QAction::triggered, this, &TForm1::Rendszer1Click);
}

void TForm1::FormResize(TObject*) {
    setHeight(476);
    setWidth(422);
}

void TForm1::Timer3Timer(TObject*) {
    StatusBar1->setSimpleText(QStringLiteral(" Nincs hiba"));
    Timer3->setEnabled(false);
}

void TForm1::Kilp1Click(TObject*) {
    Close();
}

void TForm1::Rendszer1Click(TObject*) {
    Form2->ShowModal();
}
