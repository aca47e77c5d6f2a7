#include "schedules/Unit6.h"

#include "console/Unit4.h"
#include "link/LineWrite.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/ScheduleImage.h"
#include "link/Unit2.h"
#include "platform/winapi/Sleep.h"

TForm6* Form6 = nullptr;

namespace {

const char* const Headings[] = {"Bekapcs(óra)", "Bekapcs(perc)", "kikapcs(óra)", "kikapcs(perc)"};
const char* const DayNames[] = {"Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};

// Grid columns of a day row.
constexpr int OnHourCol = 1;
constexpr int OnMinuteCol = 2;
constexpr int OffHourCol = 3;
constexpr int OffMinuteCol = 4;

constexpr unsigned int ScheduleCharPause = 5; // ms, after 0xFB and after every image character

} // namespace

TForm6::TForm6() {
    setupUi(this);
    BindEvents();
    FormCreate(this);
}

void TForm6::BindEvents() {
    vcl::Bind(Button3, &TButton::OnClick, this, &TForm6::Button3Click);
    vcl::Bind(Button4, &TButton::OnClick, this, &TForm6::Button4Click);
    vcl::Bind(Button2, &TButton::OnClick, this, &TForm6::Button2Click);
    vcl::Bind(Button1, &TButton::OnClick, this, &TForm6::Button1Click);
}

TCheckBox* TForm6::ActiveBox(int row) const {
    TCheckBox* const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7};
    return boxes[row - 1];
}

// The time cells hold decimal integers only: every writer of the table writes them so.
int TForm6::Cell(int col, int row) const {
    return StringGrid1->Cells(col, row).toInt();
}

void TForm6::SetCell(int col, int row, int value) {
    StringGrid1->setCells(col, row, QString::number(value));
}

void TForm6::FormCreate(TObject*) {
    ComboBox1->setItemIndex(0);
    for (int c = 1; c <= 4; ++c)
        StringGrid1->setCells(c, 0, QString::fromUtf8(Headings[c - 1]));
    for (int r = 1; r <= ScheduleImage::Days; ++r)
        StringGrid1->setCells(0, r, QString::fromUtf8(DayNames[r - 1]));
    for (int c = 1; c <= 4; ++c) {
        for (int r = 1; r <= ScheduleImage::Days; ++r)
            StringGrid1->setCells(c, r, QStringLiteral("0"));
    }
}

// "Felvisz": the entry line into the row of the chosen day. With no day chosen (the selector's text
// cleared, or naming no day) nothing changes: row 0 holds the headings.
void TForm6::Button3Click(TObject*) {
    const int day = ComboBox1->ItemIndex();
    if (day < 0 || day >= ScheduleImage::Days)
        return;
    const int r = day + 1;
    SetCell(OnHourCol, r, SpinEdit5->Value());
    SetCell(OnMinuteCol, r, SpinEdit6->Value());
    SetCell(OffHourCol, r, SpinEdit7->Value());
    SetCell(OffMinuteCol, r, SpinEdit8->Value());
}

void TForm6::Button4Click(TObject*) {
    Close();
}

// "Letölt": the device answers with its schedule dump, which the receive dispatcher decodes into
// this window whenever it comes, and closes the progress window.
void TForm6::Button2Click(TObject*) {
    ::Form4->Show();
    ::Form2->ReceiveMode = ReceiveModes::ScheduleDump;
    WriteChar(*::Form2->ComPort1, Protocol::CmdScheduleRead);
}

// The upload takes the day records' hours from the table itself: OnHourBias goes onto every on hour
// and ActiveFlag onto both hours of a ticked day, the characters are written from the cells as they
// then stand, and the marks come off again afterwards.
void TForm6::AddMarks() {
    for (int r = 1; r <= ScheduleImage::Days; ++r)
        SetCell(OnHourCol, r, Cell(OnHourCol, r) + OnHourBias);
    for (int r = 1; r <= ScheduleImage::Days; ++r) {
        if (ActiveBox(r)->Checked()) {
            SetCell(OnHourCol, r, Cell(OnHourCol, r) + ActiveFlag);
            SetCell(OffHourCol, r, Cell(OffHourCol, r) + ActiveFlag);
        }
    }
}

// The flags come off by what the cells hold, not by the boxes; for hours of 0..63 that gives back
// exactly what the table held before.
void TForm6::TakeMarksOut() {
    for (int r = 1; r <= ScheduleImage::Days; ++r)
        SetCell(OnHourCol, r, Cell(OnHourCol, r) - OnHourBias);
    for (int r = 1; r <= ScheduleImage::Days; ++r) {
        if (Schedule::CarriesActiveFlag(Cell(OnHourCol, r)))
            SetCell(OnHourCol, r, Cell(OnHourCol, r) - ActiveFlag);
        if (Schedule::CarriesActiveFlag(Cell(OffHourCol, r)))
            SetCell(OffHourCol, r, Cell(OffHourCol, r) - ActiveFlag);
    }
}

void TForm6::WriteImageChar(char c) {
    WriteChar(*::Form2->ComPort1, c);
    Sleep(ScheduleCharPause);
}

// "Feltölt": 0xFB, the 46 characters of the schedule image, 0xFA, each its own write. The writes and
// pauses block the user-interface thread: no receive event runs in between, and only the bar
// repaints. A failed write ends the upload there; the marks still come off before its error reaches
// the error box, and the progress window stays shown.
void TForm6::Button1Click(TObject*) {
    AddMarks();
    try {
        ::Form4->Show();
        WriteChar(*::Form2->ComPort1, Protocol::CmdScheduleWrite);
        Sleep(ScheduleCharPause);

        WriteImageChar(DigitCode::FromValue(SpinEdit2->Value()));
        WriteImageChar(DigitCode::FromValue(SpinEdit1->Value()));
        WriteImageChar(DigitCode::FromValue(SpinEdit4->Value()));
        WriteImageChar(DigitCode::FromValue(SpinEdit3->Value()));
        for (int r = 1; r <= ScheduleImage::Days; ++r) {
            ::Form4->ProgressBar1->setPosition(12 * r + 4);
            WriteImageChar(DigitCode::FromValue(Cell(OnHourCol, r)));
            WriteImageChar(DigitCode::FromValue(Cell(OnMinuteCol, r)));
            WriteImageChar(Schedule::DayDigit(r));
            WriteImageChar(DigitCode::FromValue(Cell(OffHourCol, r)));
            WriteImageChar(DigitCode::FromValue(Cell(OffMinuteCol, r)));
            WriteImageChar(Schedule::DayDigit(r));
        }
        WriteChar(*::Form2->ComPort1, Protocol::CmdScheduleEnd);
        ::Form4->Close();
    } catch (...) {
        TakeMarksOut();
        throw;
    }
    TakeMarksOut();
}
