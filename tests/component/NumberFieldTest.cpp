// The number fields of all six windows under texts a user can leave in them: digit strings longer
// than any integer, signs, blanks around. Each field reads its value by the one rule, and leaving it
// brings a number outside its range to the nearer bound.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "platform/vcl/TSpinEdit.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Says how a case's text should read. The two Beyond values are for whole numbers that do not fit
// an int, split by sign because each side ends at a different bound.
enum class Reads { BeyondAbove, BeyondBelow, Number, NotANumber };

struct TextCase {
    const char* name;
    const char* text;
    Reads reads;
    // Read for Reads::Number alone; the other kinds leave it at 0 and take their expected value
    // from the field's own bounds.
    long long number = 0;
};

// Members are built top to bottom, so the recorder is in place before the windows are created and
// can catch the failed open. Destruction runs the other way, windows first.
class NumberFields : public ::testing::TestWithParam<TextCase> {
protected:
    PortMap ports;
    ErrorRecorder errors; // no line: the failed open at start-up
    WindowSet windows;
};

// Works out two expectations per field: the value read while the text still stands, and the text
// left once the focus has gone. The two differ for a number that fits an int but not the field: in
// a field of 0 to 23, "-12" reads as -12 and turns into "0" on leaving.
TEST_P(NumberFields, EveryWindowsFieldsReadTheTextAndClampItWhenLeft) {
    const TextCase& c = GetParam();
    std::vector<TSpinEdit*> fields;
    for (TForm* form : std::vector<TForm*>{Form1, Form2, Form3, Form4, Form5, Form6}) {
        const auto own = form->findChildren<TSpinEdit*>();
        fields.insert(fields.end(), own.begin(), own.end());
    }
    // A fatal check, because the loop below would pass without testing anything if no fields were
    // found. A field added to or taken from a window has to be counted here.
    ASSERT_EQ(fields.size(), 20u) << "the main window's 5, the system window's 4, the diagnostics 3, "
                                     "the schedules window's 8";
    for (TSpinEdit* field : fields) {
        SCOPED_TRACE(field->window()->objectName().toStdString() + "." + field->objectName().toStdString());
        // Equal bounds mean the field has no range. The limits of int then stand in for them, so
        // "2147483648" reads as INT_MAX there.
        const bool bounded = field->MinValue() != field->MaxValue();
        const int low = bounded ? field->MinValue() : INT_MIN;
        const int high = bounded ? field->MaxValue() : INT_MAX;
        // This start value stays for a text that is not a number: it reads as the field's minimum,
        // and the text itself is left as typed.
        int value = field->MinValue();
        std::string after = c.text;
        switch (c.reads) {
        case Reads::BeyondAbove:
            value = high;
            break;
        case Reads::BeyondBelow:
            value = low;
            break;
        case Reads::Number:
            // The cast loses nothing, since the cases marked Number all lie within int. The value
            // is expected unclamped, even where it is outside the field's range.
            value = static_cast<int>(c.number);
            // An in-range number keeps its spelling: "+12" and " 12  " are not rewritten as "12".
            // A new text is expected just when the number has to move to a bound.
            if (c.number < low || c.number > high)
                after = std::to_string(std::clamp<long long>(c.number, low, high));
            break;
        case Reads::NotANumber:
            break;
        }
        // Beyond int, a field with a range shows its bound after leaving, while one without a
        // range keeps the long digit string although its value reads as the int limit.
        if (c.reads == Reads::BeyondAbove || c.reads == Reads::BeyondBelow)
            after = bounded ? std::to_string(value) : c.text;

        field->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(field->Value(), value);
        // The focus loss is made by hand, so this test does not depend on the platform activating
        // windows. sendEvent delivers it before returning, and the text can be checked on the next
        // line.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
        EXPECT_EQ(field->Text().toStdString(), after);
    }
}

// The int limits and their neighbours one step further out are both listed, so the switch from
// Number to Beyond is pinned to the exact value.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberFields,
    ::testing::Values(
        TextCase{"twenty_nines", "99999999999999999999", Reads::BeyondAbove},
        TextCase{"plus_twenty_nines", "+99999999999999999999", Reads::BeyondAbove},
        TextCase{"minus_twenty_nines", "-99999999999999999999", Reads::BeyondBelow},
        TextCase{"blanks_around_twenty_nines", "  99999999999999999999 ", Reads::BeyondAbove},
        TextCase{"sixty_digits", "123456789012345678901234567890123456789012345678901234567890",
                 Reads::BeyondAbove},
        TextCase{"just_past_int_max", "2147483648", Reads::BeyondAbove},
        TextCase{"just_past_int_min", "-2147483649", Reads::BeyondBelow},
        TextCase{"int_max", "2147483647", Reads::Number, INT_MAX},
        TextCase{"int_min", "-2147483648", Reads::Number, INT_MIN},
        TextCase{"thirty_leading_zeros", "00000000000000000000000000000012", Reads::Number, 12},
        TextCase{"blanks_around", " 12  ", Reads::Number, 12}, TextCase{"plus", "+12", Reads::Number, 12},
        TextCase{"minus", "-12", Reads::Number, -12}, TextCase{"minus_zero", "-0", Reads::Number, 0},
        TextCase{"minus_alone", "-", Reads::NotANumber}, TextCase{"plus_alone", "+", Reads::NotANumber},
        TextCase{"two_signs", "-+12", Reads::NotANumber},
        TextCase{"blank_after_sign", "- 12", Reads::NotANumber},
        TextCase{"blank_inside", "1 2", Reads::NotANumber}, TextCase{"blanks_only", "   ", Reads::NotANumber},
        TextCase{"twenty_nines_then_letter", "99999999999999999999x", Reads::NotANumber},
        TextCase{"decimal", "12.0", Reads::NotANumber}),
    [](const auto& row) { return std::string(row.param.name); });

// What a user does: types into the main window's hour field and presses "Feltölt", whose press takes
// the focus from the field before the hour is read.
struct HourCase {
    const char* name;
    const char* typed;
    // The hour's character as two hex digits, which is 48 plus the hour: 23 gives 71, hex 47, and
    // 7 gives 55, hex 37.
    const char* hourByte;
    const char* shown;
};

// ScriptedLineTest already brings the gtest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second base.
class MainWindowHour : public ScriptedLineTest, public ::testing::WithParamInterface<HourCase> {};

TEST_P(MainWindowHour, UploadSendsTheClampedHourAndTheFieldShowsIt) {
    Form1->Show();
    if (!ProcessUntil([] { return QApplication::activeWindow() == Form1; }))
        GTEST_SKIP() << "the platform does not activate windows";
    Form1->SpinEdit1->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(ProcessUntil([] { return Form1->SpinEdit1->hasFocus(); }));
    // Selects the old content, so that the typed keys replace it instead of being added to it.
    QTest::keyClick(Form1->SpinEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form1->SpinEdit1, GetParam().typed);
    ASSERT_EQ(Form1->SpinEdit1->Text().toStdString(), GetParam().typed);

    // click() does not move the focus by itself. Without this line the hour field would not be
    // left before the upload, and int_max would not yet be clamped to 23.
    Form1->Button2->setFocus(Qt::MouseFocusReason);
    Form1->Button2->click();

    // "FD pause 10 " takes 12 characters and the hour's hex digits 2 more, so the first 14 hold
    // all that this test is about.
    EXPECT_EQ(transcript->Text().substr(0, 14), std::string("FD pause 10 ") + GetParam().hourByte);
    EXPECT_EQ(Form1->SpinEdit1->Text().toStdString(), GetParam().shown);
    EXPECT_TRUE(errors.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Typed, MainWindowHour,
                         ::testing::Values(HourCase{"twenty_nines", "99999999999999999999", "47", "23"},
                                           HourCase{"int_max", "2147483647", "47", "23"},
                                           HourCase{"minus_twenty_nines", "-99999999999999999999", "30", "0"},
                                           HourCase{"in_range", "7", "37", "7"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
