// The component layer's own promises, on real widgets offscreen: the number field's rule, the combo
// box's index, the check box's click, the timer, the progress bar, the string grid, guarded handlers
// and the window.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Events.h"
#include "platform/vcl/TComboBox.h"
#include "platform/vcl/TForm.h"
#include "platform/vcl/TSpinEdit.h"
#include "platform/vcl/TStringGrid.h"
#include "platform/vcl/TTimer.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Texts compared as std::string, which the test framework prints readably.
std::string Str(const QString& text) {
    return text.toStdString();
}

// Sends press and release straight to the widget, so the target needs no focus, no active window
// and not even to be shown. The calls return after handling, so a test can check the result on its
// next line. The text is what an edit field would insert; keys such as arrows or Home leave it
// empty.
void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Types printable ASCII as the keyboard would: Qt's key codes for these are their upper-case codes.
void Type(QWidget* target, const QString& text) {
    // Only the key code is raised to upper case: 'a' goes out with the code of Key_A but with the
    // text "a", so the case a test typed is kept. Digits and symbols pass through toUpper
    // unchanged.
    for (const QChar c : text)
        Key(target, c.toUpper().unicode(), QString(c));
}

// Delivers the event alone; the application's real focus does not move. This isolates how a widget
// reacts to the reason it is given.
void FocusOut(QWidget* target, Qt::FocusReason reason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(target, &out);
}

// Serves as the test name suffix of each parameter row. The framework wants these names unique
// within a suite and free of blanks and punctuation, hence the underscores in the tables.
std::string RowName(const char* name) {
    return name;
}

// ---------------------------------------------------------------------------------------------------
// TSpinEdit

// A field with the given range, text emptied and the C locale, so that '.' is the decimal separator.
struct Field {
    // The text is emptied last, after the bounds are in place, so that whatever the bound setters
    // leave in the field, a test starts typing into an empty one.
    Field(int min, int max) {
        spin.setLocale(QLocale::c());
        spin.setMinValue(min);
        spin.setMaxValue(max);
        spin.setText(QString());
    }
    TSpinEdit spin;
};

// One row: the text given to a field with the range -10 to 24, and the number Value() has to read
// from it.
struct ValueCase {
    const char* name;
    const char* text;
    int value;
};

class VclSpinEditValue : public ::testing::TestWithParam<ValueCase> {};

// The lower bound is -10 rather than 0 so that a fallback to MinValue cannot be mistaken for a
// plain zero: "12a" has to read -10, neither 12 nor 0. Setting text, unlike setting a value, does
// not clamp.
TEST_P(VclSpinEditValue, IsTheWholeNumberInTheTextElseMinValue) {
    Field f(-10, 24);
    f.spin.setText(GetParam().text);
    EXPECT_EQ(f.spin.Value(), GetParam().value);
    EXPECT_EQ(Str(f.spin.Text()), GetParam().text) << "the text stays as given";
}

// Numbers that fit an int are read as they stand, even outside the range: 2147483647 reads as
// itself. One more, 2147483648, no longer fits and reads as the upper bound 24. Anything that is
// not a whole number reads as -10.
INSTANTIATE_TEST_SUITE_P(Vcl, VclSpinEditValue,
                         ::testing::Values(ValueCase{"empty", "", -10}, ValueCase{"minus_alone", "-", -10},
                                           ValueCase{"plus_alone", "+", -10},
                                           ValueCase{"trailing_letter", "12a", -10},
                                           ValueCase{"decimal", "1.5", -10},
                                           ValueCase{"two_signs", "+-5", -10}, ValueCase{"plain", "17", 17},
                                           ValueCase{"plus_sign", "+7", 7}, ValueCase{"negative", "-3", -3},
                                           ValueCase{"leading_zeros", "007", 7},
                                           ValueCase{"above_max_until_focus_leaves", "30", 30},
                                           ValueCase{"below_min_until_focus_leaves", "-48", -48},
                                           ValueCase{"int_min", "-2147483648", INT_MIN},
                                           ValueCase{"int_max", "2147483647", INT_MAX},
                                           ValueCase{"just_past_int_max", "2147483648", 24},
                                           ValueCase{"far_past_int_max", "99999999999", 24}),
                         [](const auto& row) { return RowName(row.param.name); });

// One row: the keys typed under a locale and the text that is left of them. The locale belongs to
// the row because it decides which separator gets through.
struct TypingCase {
    const char* name;
    QLocale locale;
    const char* typed;
    const char* shown;
};

class VclSpinEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(VclSpinEditTyping, TakesOnlyDigitsSignsAndTheDecimalSeparator) {
    // Equal bounds mean no range, so the character filter is the one rule at work here.
    Field f(0, 0);
    // Replaces the C locale set by the constructor; this has to happen before the keys arrive,
    // since they are filtered one by one as they are typed.
    f.spin.setLocale(GetParam().locale);
    Type(&f.spin, GetParam().typed);
    EXPECT_EQ(Str(f.spin.Text()), GetParam().shown);
}

// The filter judges single characters, not the whole: "+-5-" is kept although it is no number. A
// dropped character leaves the rest joined, so "1.5" typed under the Hungarian locale, whose
// separator is the comma, becomes "15".
INSTANTIATE_TEST_SUITE_P(Vcl, VclSpinEditTyping,
                         ::testing::Values(TypingCase{"digits", QLocale::c(), "1234567890", "1234567890"},
                                           TypingCase{"signs", QLocale::c(), "+-5-", "+-5-"},
                                           TypingCase{"letters_dropped", QLocale::c(), "1a2Z", "12"},
                                           TypingCase{"blank_dropped", QLocale::c(), "1 2", "12"},
                                           TypingCase{"other_symbols_dropped", QLocale::c(), "1*/=e", "1"},
                                           TypingCase{"point_in_c_locale", QLocale::c(), "1.5", "1.5"},
                                           TypingCase{"comma_dropped_in_c_locale", QLocale::c(), "1,5", "15"},
                                           TypingCase{"comma_in_hungarian_locale",
                                                      QLocale(QLocale::Hungarian), "1,5", "1,5"},
                                           TypingCase{"point_dropped_in_hungarian_locale",
                                                      QLocale(QLocale::Hungarian), "1.5", "15"}),
                         [](const auto& row) { return RowName(row.param.name); });

// With a limit of one character, typing "78" keeps only the 7, yet setValue(185) writes all three
// digits because 185 lies within 0 to 300.
TEST(VclSpinEdit, MaxLengthBoundsTypingButNotWhatTheProgramSets) {
    Field f(0, 300);
    f.spin.setMaxLength(1);
    Type(&f.spin, "78");
    EXPECT_EQ(Str(f.spin.Text()), "7");

    f.spin.setValue(185);
    EXPECT_EQ(Str(f.spin.Text()), "185");
    EXPECT_EQ(f.spin.Value(), 185);

    // The longer text set by the program can be shortened, but not lengthened by typing, and the
    // typing rule still holds for it.
    Key(&f.spin, Qt::Key_End);
    // The caret stands at the end, so the 9 would make 1859 and is refused for its length, while
    // the letter is one the filter drops anyway.
    Type(&f.spin, "9a");
    EXPECT_EQ(Str(f.spin.Text()), "185");
    // Deleting has to work although the result, "18", is still longer than the limit of one.
    Key(&f.spin, Qt::Key_Backspace);
    EXPECT_EQ(Str(f.spin.Text()), "18");
}

TEST(VclSpinEdit, ArrowKeysStepByOneAndStopAtTheBounds) {
    Field f(0, 3);
    f.spin.setValue(2);
    Key(&f.spin, Qt::Key_Up);
    EXPECT_EQ(f.spin.Value(), 3);
    Key(&f.spin, Qt::Key_Up);
    EXPECT_EQ(Str(f.spin.Text()), "3");
    // Five steps down from 3 would end at -2 without the lower bound; the field has to stop at 0
    // after the third.
    for (int i = 0; i < 5; ++i)
        Key(&f.spin, Qt::Key_Down);
    EXPECT_EQ(Str(f.spin.Text()), "0");
}

// A range of 0 to 0 stands for no range, so neither setValue, nor the arrow keys, nor leaving the
// field may pull a number back to 0.
TEST(VclSpinEdit, UnboundedFieldTakesAnyValueAndStepsFreely) {
    Field f(0, 0);
    f.spin.setValue(-48);
    EXPECT_EQ(f.spin.Value(), -48);
    Key(&f.spin, Qt::Key_Down);
    EXPECT_EQ(f.spin.Value(), -49);
    f.spin.setValue(207);
    EXPECT_EQ(f.spin.Value(), 207);
    Key(&f.spin, Qt::Key_Up);
    EXPECT_EQ(Str(f.spin.Text()), "208");
    // The focus reason is one that clamps a field with a real range; here 208 has to survive it.
    FocusOut(&f.spin, Qt::TabFocusReason);
    EXPECT_EQ(Str(f.spin.Text()), "208");
}

// One row: the bounds, the number set by the program and the number that must then stand in the
// field.
struct ClampCase {
    const char* name;
    int min, max, set, shown;
};

class VclSpinEditSetValue : public ::testing::TestWithParam<ClampCase> {};

// Checks the text rather than Value(), so the clamped number must really be written into the field
// at once, without waiting for the focus to leave.
TEST_P(VclSpinEditSetValue, ClampsIntoTheRange) {
    Field f(GetParam().min, GetParam().max);
    f.spin.setValue(GetParam().set);
    EXPECT_EQ(Str(f.spin.Text()), std::to_string(GetParam().shown));
}

// The row with bounds 5 and 5 shows that equality switches the range off, not the value zero: 900
// stays 900. In the range -10 to -2 a zero is too large and becomes -2.
INSTANTIATE_TEST_SUITE_P(Vcl, VclSpinEditSetValue,
                         ::testing::Values(ClampCase{"above_max", 0, 24, 30, 24},
                                           ClampCase{"below_min", 0, 24, -5, 0},
                                           ClampCase{"inside", 0, 24, 12, 12},
                                           ClampCase{"at_max", 0, 24, 24, 24},
                                           ClampCase{"negative_range", -10, -2, 0, -2},
                                           ClampCase{"unbounded_negative", 0, 0, -48, -48},
                                           ClampCase{"unbounded_positive", 0, 0, 207, 207},
                                           ClampCase{"equal_nonzero_bounds_are_none", 5, 5, 900, 900}),
                         [](const auto& row) { return RowName(row.param.name); });

// One row: what is typed into a field with the range 0 to 24, the reason the focus leaves it, and
// the text found afterwards.
struct FocusCase {
    const char* name;
    Qt::FocusReason reason;
    const char* typed;
    const char* after;
};

class VclSpinEditFocusOut : public ::testing::TestWithParam<FocusCase> {};

TEST_P(VclSpinEditFocusOut, ReplacesATypedOutOfRangeNumberOnlyWhenFocusMovesOn) {
    Field f(0, 24);
    Type(&f.spin, GetParam().typed);
    // The typed number must still be there before the focus leaves; otherwise a field that clamps
    // during typing would give the same end result and the row would prove nothing.
    ASSERT_EQ(Str(f.spin.Text()), GetParam().typed);
    FocusOut(&f.spin, GetParam().reason);
    EXPECT_EQ(Str(f.spin.Text()), GetParam().after);
}

// Only a whole number outside the range is rewritten: 30 becomes 24 and -7 becomes 0. Texts that
// are no whole number stay, even though Value() reads the lower bound for them. A mere switch to
// another window counts as not having left the field.
INSTANTIATE_TEST_SUITE_P(Vcl, VclSpinEditFocusOut,
                         ::testing::Values(FocusCase{"tab_above_max", Qt::TabFocusReason, "30", "24"},
                                           FocusCase{"backtab_above_max", Qt::BacktabFocusReason, "99", "24"},
                                           FocusCase{"mouse_below_min", Qt::MouseFocusReason, "-7", "0"},
                                           FocusCase{"other_above_max", Qt::OtherFocusReason, "25", "24"},
                                           FocusCase{"tab_inside_range", Qt::TabFocusReason, "12", "12"},
                                           FocusCase{"window_deactivated_keeps_it",
                                                     Qt::ActiveWindowFocusReason, "30", "30"},
                                           FocusCase{"minus_alone_stays", Qt::TabFocusReason, "-", "-"},
                                           FocusCase{"decimal_stays", Qt::TabFocusReason, "1.5", "1.5"},
                                           FocusCase{"empty_stays", Qt::TabFocusReason, "", ""}),
                         [](const auto& row) { return RowName(row.param.name); });

// Repeats the focus rule with real windows, where Qt itself picks the focus reasons, instead of
// with events made by hand.
TEST(VclSpinEdit, RealFocusMovesClampButSwitchingWindowsDoesNot) {
    QWidget window;
    TSpinEdit spin(&window);
    spin.setMinValue(0);
    spin.setMaxValue(24);
    QLineEdit other(&window);
    other.move(0, 40);
    window.show();
    window.activateWindow();
    // Without window activation there are no real focus changes to observe, so the test is skipped
    // rather than failed.
    if (!ProcessUntil([&] { return QApplication::activeWindow() == &window; }))
        GTEST_SKIP() << "the platform does not activate windows";

    spin.setFocus(Qt::MouseFocusReason);
    // setText does not clamp, so the out-of-range 30 is in place when the activation moves away.
    spin.setText("30");
    QWidget second;
    second.show();
    second.activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &second; }));
    EXPECT_EQ(Str(spin.Text()), "30") << "another window took the activation";

    window.activateWindow();
    // Activating the window hands the focus back to its last focus widget. The wait is needed
    // because the next step moves the focus away from the field, which requires that the field has
    // it.
    ASSERT_TRUE(ProcessUntil([&] { return spin.hasFocus(); }));
    other.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Str(spin.Text()), "24");
}

// The area a widget repainted.
struct PaintSpy : QObject {
    // Adds up the regions of successive paint events and returns false, so that the widget still
    // receives each event and paints as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

TEST(VclSpinEdit, ArrowsAreRepaintedWhenTheTextChanges) {
    const std::vector<std::pair<const char*, std::function<void(TSpinEdit&)>>> changes = {
        {"set by the program", [](TSpinEdit& s) { s.setValue(6); }},
        {"typed", [](TSpinEdit& s) { Type(&s, "7"); }},
    };
    // Each change gets a window of its own, so what one change caused to be painted cannot count
    // for the other.
    for (const auto& [name, change] : changes) {
        QWidget window;
        TSpinEdit spin(&window);
        spin.setGeometry(0, 0, 41, 22);
        spin.setMinValue(0);
        spin.setMaxValue(23);
        spin.setValue(0);
        window.show();
        window.activateWindow();
        // The result is ignored on purpose: activation is not required here, but if it comes, the
        // repainting it causes should be over before the spy is installed.
        ProcessUntil([&] { return QApplication::activeWindow() == &window; });
        // Lets the first paints of the new window pass. They cover the whole field and would
        // satisfy the check below without any change of text.
        ProcessEvents(100ms);
        PaintSpy spy;
        spin.installEventFilter(&spy);
        change(spin);
        ProcessEvents();
        // What is left of the field's rectangle after taking away the painted region must be
        // nothing. An update limited to the area of the text would leave the part with the arrows
        // over and fail.
        EXPECT_TRUE((QRegion(spin.rect()) - spy.painted).isEmpty())
            << name << ": only " << spy.painted.boundingRect().width() << " x "
            << spy.painted.boundingRect().height();
    }
}

// ---------------------------------------------------------------------------------------------------
// TComboBox

struct Choices {
    // "Beta" stands at 1 and at 3, so that finding an item by its text and remembering a chosen
    // index give different answers.
    Choices() { box.addItems({"Alpha", "Beta", "Gamma", "Beta"}); }
    TComboBox box;
};

// The index is tied to the exact text: "Gamm" and "alpha" name no item and read -1. Setting the
// text "Beta" finds the first match, 1, while choosing index 3 has to read back 3 although the
// text is the same.
TEST(VclComboBox, ItemIndexFollowsTheText) {
    Choices c;
    EXPECT_TRUE(c.box.isEditable());
    c.box.setItemIndex(2);
    EXPECT_EQ(c.box.ItemIndex(), 2);
    EXPECT_EQ(Str(c.box.Text()), "Gamma");

    c.box.setText("Gamm");
    EXPECT_EQ(c.box.ItemIndex(), -1) << "the text no longer names the item";
    c.box.setText("Alpha");
    EXPECT_EQ(c.box.ItemIndex(), 0);
    c.box.setText("alpha");
    EXPECT_EQ(c.box.ItemIndex(), -1) << "names are matched exactly";
    c.box.setText("Beta");
    EXPECT_EQ(c.box.ItemIndex(), 1);

    c.box.setItemIndex(3);
    EXPECT_EQ(c.box.ItemIndex(), 3) << "the chosen one of two equal names";
}

TEST(VclComboBox, IndexOutsideTheListReadsMinusOne) {
    // The list has four items, so 4 is the first index past its end.
    for (const int outside : {-1, 4, 7, 99}) {
        Choices c;
        // Starts from a valid item, so that the -1 must come from the outside index and not from
        // the state the box began with.
        c.box.setItemIndex(1);
        c.box.setItemIndex(outside);
        EXPECT_EQ(c.box.ItemIndex(), -1) << "index " << outside;
    }
}

// An editable Qt combo box by default completes a prefix and inserts a new item on Return. Both
// must be off: "Al" may not grow into "Alpha", and Return may not lengthen the list.
TEST(VclComboBox, TypedTextIsNeitherCompletedNorInserted) {
    Choices c;
    c.box.setText(QString());
    Type(&c.box, "Al");
    EXPECT_EQ(Str(c.box.Text()), "Al");
    EXPECT_EQ(c.box.ItemIndex(), -1);

    // Adds to the "Al" already there, which makes "Alpha", item 0.
    Type(&c.box, "pha");
    EXPECT_EQ(c.box.ItemIndex(), 0) << "typed text naming an item";

    // "Delta" is not in the list at all; "beta" differs from an item only in its case, so a match
    // that ignores case would show up as index 1 or as a changed text.
    for (const QString typed : {"Delta", "beta"}) {
        c.box.setText(QString());
        Type(&c.box, typed);
        Key(&c.box, Qt::Key_Return);
        Key(&c.box, Qt::Key_Enter);
        EXPECT_EQ(c.box.count(), 4) << typed.toStdString();
        EXPECT_EQ(Str(c.box.Text()), Str(typed));
        EXPECT_EQ(c.box.ItemIndex(), -1) << typed.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------------
// TCheckBox, TProgressBar

TEST(VclCheckBox, SettingCheckedFromCodeClicksAtOnceUnlessUnchanged) {
    TCheckBox box;
    int clicks = 0;
    // Each count is checked right after the call with no events processed in between, so OnClick
    // has to run inside setChecked.
    QObject::connect(&box, &TCheckBox::OnClick, &box, [&] { ++clicks; });
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
    box.setChecked(true);
    EXPECT_EQ(clicks, 1);
    box.setChecked(false);
    EXPECT_EQ(clicks, 2);
    // A user's click also changes the checked state, so it could be reported twice, once for the
    // click and once for the change; the count may go up only from 2 to 3.
    box.click();
    EXPECT_EQ(clicks, 3) << "a click runs OnClick once";
    EXPECT_TRUE(box.Checked());
}

// The position set by the program and the value drawn by the bar are separate: 150 is drawn at the
// maximum and -5 at the minimum, yet both read back unchanged.
TEST(VclProgressBar, PositionReadsBackAsSetAndTheBarShowsItWithinRange) {
    TProgressBar bar;
    bar.setPosition(150);
    EXPECT_EQ(bar.Position(), 150);
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.setPosition(-5);
    EXPECT_EQ(bar.Position(), -5);
    EXPECT_EQ(bar.value(), bar.minimum());
    bar.setPosition(40);
    EXPECT_EQ(bar.value(), 40);

    // The kept 150 becomes visible once the maximum is 200. Raising the minimum to 160 then moves
    // only the drawn value to 160; Position() stays 150.
    bar.setPosition(150);
    bar.setMax(200);
    EXPECT_EQ(bar.value(), 150) << "a wider range shows the position kept";
    bar.setMin(160);
    EXPECT_EQ(bar.value(), 160);
    EXPECT_EQ(bar.Position(), 150);
}

// ---------------------------------------------------------------------------------------------------
// TStringGrid

// A 5 x 8 grid with a button after it in the tab order, shown and active, the current cell at 1, 1.
struct Grid {
    // The counts come first because the current cell must exist to be set. Five columns of 70 by
    // eight rows of 24 take 350 x 192 and fit into 361 x 209, so the cell centres that the mouse
    // tests aim at lie within the grid.
    Grid() {
        grid.setColCount(5);
        grid.setRowCount(8);
        grid.setDefaultColWidth(70);
        grid.setDefaultRowHeight(24);
        grid.setGeometry(0, 0, 361, 209);
        after.move(0, 220);
        window.resize(400, 260);
        window.show();
        window.activateWindow();
        grid.setCurrentCell(1, 1);
    }
    // The constructor only asks for activation; this waits for it and returns false where it does
    // not come. It matters to tests that need real focus, not to those that send their events
    // directly.
    bool Active() {
        return ProcessUntil([&] { return QApplication::activeWindow() == &window; });
    }
    // Current cell as (column, row).
    std::pair<int, int> Current() const { return {grid.currentColumn(), grid.currentRow()}; }

    // The window must be declared first: the grid and the button are its children, and members are
    // destroyed in reverse order, so both are gone before the window would delete the children it
    // still has.
    QWidget window;
    TStringGrid grid{&window};
    QPushButton after{&window};
};

// One row: a key pressed with its modifiers on a starting cell, and the cell that must be current
// afterwards.
struct CursorCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::pair<int, int> from, to; // (column, row)
};

class VclStringGridCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(VclStringGridCursor, NeverLandsOnTheFixedRowOrColumn) {
    Grid g;
    // The row's pairs hold the column first, while setCurrentCell takes the row first, hence the
    // swapped order.
    g.grid.setCurrentCell(GetParam().from.second, GetParam().from.first);
    QKeyEvent press(QEvent::KeyPress, GetParam().key, GetParam().modifiers);
    QApplication::sendEvent(&g.grid, &press);
    EXPECT_EQ(g.Current(), GetParam().to);
}

// Column 0 and row 0 are the fixed ones, so Home ends in column 1, Page Up in row 1 and Ctrl+Home
// at 1, 1. Ctrl+End reaches 4, 7, the last cell of a grid of 5 x 8.
INSTANTIATE_TEST_SUITE_P(
    Vcl, VclStringGridCursor,
    ::testing::Values(CursorCase{"up_from_the_first_row", Qt::Key_Up, Qt::NoModifier, {2, 1}, {2, 1}},
                      CursorCase{"left_from_the_first_column", Qt::Key_Left, Qt::NoModifier, {1, 3}, {1, 3}},
                      CursorCase{"home", Qt::Key_Home, Qt::NoModifier, {4, 3}, {1, 3}},
                      CursorCase{"ctrl_home", Qt::Key_Home, Qt::ControlModifier, {4, 7}, {1, 1}},
                      CursorCase{"page_up", Qt::Key_PageUp, Qt::NoModifier, {3, 7}, {3, 1}},
                      CursorCase{"right", Qt::Key_Right, Qt::NoModifier, {1, 1}, {2, 1}},
                      CursorCase{"down", Qt::Key_Down, Qt::NoModifier, {1, 1}, {1, 2}},
                      CursorCase{"ctrl_end", Qt::Key_End, Qt::ControlModifier, {1, 1}, {4, 7}}),
    [](const auto& row) { return RowName(row.param.name); });

TEST(VclStringGrid, CellsAreAddressedColumnFirstAndTheUserEditsNone) {
    Grid g;
    g.grid.setCells(3, 1, "7");
    EXPECT_EQ(Str(g.grid.Cells(3, 1)), "7");
    EXPECT_EQ(g.grid.item(1, 3)->text(), "7") << "column 3, row 1";
    EXPECT_EQ(Str(g.grid.Cells(1, 3)), "");
    // Column 9 and row 9 do not exist: writing there is ignored and reading gives an empty text.
    g.grid.setCells(9, 9, "outside");
    EXPECT_EQ(Str(g.grid.Cells(9, 9)), "");

    // Row 1, column 3 is the cell holding "7". Typing, F2 and a double click, the usual ways to
    // start editing in an item view, are then all tried on it.
    g.grid.setCurrentCell(1, 3);
    Type(&g.grid, "45");
    Key(&g.grid, Qt::Key_F2);
    QMouseEvent twice(QEvent::MouseButtonDblClick, g.grid.visualItemRect(g.grid.item(1, 3)).center(),
                      QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.grid.viewport(), &twice);
    ProcessEvents();
    // An item view's usual editor for text is a line edit placed in the viewport, so finding none
    // there means that no way of editing got through.
    EXPECT_EQ(g.grid.viewport()->findChild<QLineEdit*>(), nullptr) << "an editor opened";
    EXPECT_EQ(Str(g.grid.Cells(3, 1)), "7");
}

TEST(VclStringGrid, OnlyTheInnerCellsCanBeSelectedOrClickedCurrent) {
    Grid g;
    g.grid.selectAll();
    const auto selected = g.grid.selectedItems();
    // Columns 1 to 4 and rows 1 to 7 remain once the fixed row and column are left out.
    EXPECT_EQ(selected.size(), 4 * 7);
    for (const QTableWidgetItem* it : selected)
        EXPECT_TRUE(it->row() > 0 && it->column() > 0) << it->row() << ", " << it->column();

    g.grid.setCurrentCell(2, 2);
    // The corner, a cell of the fixed row and a cell of the fixed column, column first. The
    // current cell starts at 2, 2, so any move is noticed.
    for (const auto& [col, row] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{0, 4}}) {
        QMouseEvent press(QEvent::MouseButtonPress, g.grid.visualItemRect(g.grid.item(row, col)).center(),
                          QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g.grid.viewport(), &press);
        EXPECT_EQ(g.Current(), (std::pair{2, 2})) << "a click on " << col << ", " << row;
    }
    // The counterpart: a click made the same way on an inner cell, row 5 and column 4, does move
    // the current cell, which shows that the ignored clicks above did reach the grid.
    QMouseEvent press(QEvent::MouseButtonPress, g.grid.visualItemRect(g.grid.item(5, 4)).center(), QPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.grid.viewport(), &press);
    EXPECT_EQ(g.Current(), (std::pair{4, 5}));
}

TEST(VclStringGrid, TabLeavesTheGrid) {
    Grid g;
    if (!g.Active())
        GTEST_SKIP() << "the platform does not activate windows";
    // Tab moves the focus on from where it really is, so the grid must hold it before the key is
    // sent. By default a Qt table would use Tab to go to the next cell.
    g.grid.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return g.grid.hasFocus(); }));
    Key(&g.grid, Qt::Key_Tab);
    EXPECT_TRUE(ProcessUntil([&] { return g.after.hasFocus(); }));
    EXPECT_EQ(g.Current(), (std::pair{1, 1})) << "the current cell did not move";
}

// ---------------------------------------------------------------------------------------------------
// TTimer

// Milliseconds from now until the timer's next tick, or -1 if none came within two seconds.
qint64 UntilTick(TTimer& timer, const QElapsedTimer& clock) {
    // The time returned is read from the caller's clock, so it counts from the moment that clock
    // was started. This lets the caller compare it with other readings of the same clock.
    bool ticked = false;
    const auto c = QObject::connect(&timer, &TTimer::OnTimer, &timer, [&] { ticked = true; });
    const bool came = ProcessUntil([&] { return ticked; });
    // The connected lambda refers to a local variable, so the connection must go before the
    // function returns; a later tick would otherwise write to a variable that no longer exists.
    QObject::disconnect(c);
    return came ? clock.elapsed() : -1;
}

// One row: what is done to the timer while it is counting, and whether that begins the interval
// anew.
struct RestartCase {
    const char* name;
    std::function<void(TTimer&)> touch;
    bool restarts;
};

class VclTimer : public ::testing::TestWithParam<RestartCase> {};

// Touched at about 150 of 300 ms, a timer that goes on ticks near 300 and one that restarts near
// 450. The dividing line is 150 + 285 = 435, which tells the two apart.
TEST_P(VclTimer, RestartsOnlyWhenTheIntervalIsSet) {
    constexpr int interval = 300;
    TTimer timer(nullptr, interval, false);
    QElapsedTimer clock;
    timer.setEnabled(true);
    clock.start();
    ProcessUntil([&] { return clock.elapsed() >= interval / 2; });
    const qint64 touchedAt = clock.elapsed();
    // The touch has to come before the first tick, which may already arrive at 285 ms. Past 270 ms
    // the result could mean either thing, so the test stops here.
    ASSERT_LT(touchedAt, interval * 9 / 10) << "the machine is too slow to tell";
    GetParam().touch(timer);

    const qint64 tick = UntilTick(timer, clock);
    ASSERT_GE(tick, 0) << "the timer never fired";
    // Qt's coarse timers may fire up to 5% early.
    if (GetParam().restarts)
        EXPECT_GE(tick, touchedAt + interval * 95 / 100);
    else
        EXPECT_LT(tick, touchedAt + interval * 95 / 100) << "the tick counts from the first enable";
}

// Enabling a running timer changes nothing, while setting an interval starts the count again even
// if the value is the same.
INSTANTIATE_TEST_SUITE_P(
    Vcl, VclTimer,
    ::testing::Values(RestartCase{"enable_again", [](TTimer& timer) { timer.setEnabled(true); }, false},
                      RestartCase{"same_interval_again",
                                  [](TTimer& timer) { timer.setInterval(timer.Interval()); }, true}),
    [](const auto& row) { return RowName(row.param.name); });

// Covers four silent timers: interval zero, created disabled, stopped, and interval set to zero
// later. The last two were running, but are halted before any event is processed, so no tick can
// slip out.
TEST(VclTimerTicks, IntervalZeroOrDisabledNeverFires) {
    TTimer zero(nullptr, 0, true);
    TTimer disabled(nullptr, 10, false);
    TTimer stopped(nullptr, 10, true);
    stopped.setEnabled(false);
    TTimer zeroed(nullptr, 10, true);
    zeroed.setInterval(0);
    int ticks = 0;
    for (TTimer* t : {&zero, &disabled, &stopped, &zeroed})
        QObject::connect(t, &TTimer::OnTimer, t, [&] { ++ticks; });
    // Ten times the 10 ms interval, ample time for a timer that should be silent to give itself
    // away.
    ProcessEvents(100ms);
    EXPECT_EQ(ticks, 0);
    // An interval of zero keeps the timer silent without clearing its enabled flag, which is why a
    // new interval alone is enough to start the zeroed timer below.
    EXPECT_TRUE(zero.Enabled());

    zeroed.setInterval(10);
    EXPECT_TRUE(ProcessUntil([&] { return ticks > 0; })) << "a new interval starts an enabled timer";
}

// The settings are dynamic properties of the window named after the timer, a dot and the setting.
// Timer1 has both, Timer2 none and Timer3 only the interval, so each default, 1000 ms and enabled,
// is checked on its own. The window is the timers' parent and deletes them.
TEST(VclTimerTicks, FromResourceReadsTheWindowsPropertiesOrTheDefaults) {
    QObject window;
    window.setProperty("Timer1.Interval", 250);
    window.setProperty("Timer1.Enabled", false);
    window.setProperty("Timer3.Interval", 40);

    TTimer* t1 = TTimer::FromResource(&window, "Timer1");
    TTimer* t2 = TTimer::FromResource(&window, "Timer2");
    TTimer* t3 = TTimer::FromResource(&window, "Timer3");
    EXPECT_EQ(t1->parent(), &window);
    EXPECT_EQ(Str(t1->objectName()), "Timer1");
    EXPECT_EQ(t1->Interval(), 250);
    EXPECT_FALSE(t1->Enabled());
    EXPECT_EQ(t2->Interval(), 1000);
    EXPECT_TRUE(t2->Enabled());
    EXPECT_EQ(t3->Interval(), 40);
    EXPECT_TRUE(t3->Enabled());

    bool ticked = false;
    QObject::connect(t3, &TTimer::OnTimer, t3, [&] { ticked = true; });
    EXPECT_TRUE(ProcessUntil([&] { return ticked; })) << "an enabled resource timer runs";
}

// ---------------------------------------------------------------------------------------------------
// Guarded binding

struct Handlers : QObject {
    // Two kinds of failure: one exception carries a message to be shown, the other is a bare int
    // that has none.
    void Fail(TObject*) { throw std::runtime_error("the handler failed"); }
    void FailOddly(TObject*) { throw 42; }
    void Count(TObject* sender) {
        ++calls;
        lastSender = sender;
    }
    void Flag(TObject*, bool checked) { flags.push_back(checked); }

    int calls = 0;
    TObject* lastSender = nullptr;
    std::vector<bool> flags;
};

// Runs a real event loop over the posted calls, ended by the last one (or by a guard).
bool RunLoop(const std::vector<std::function<void()>>& posted) {
    // The posted calls run in their order, followed by the one that sets ended. A result of false
    // means that the loop was stopped by the three-second guard before that last call ran.
    QEventLoop loop;
    bool ended = false;
    for (const auto& call : posted)
        QTimer::singleShot(0, &loop, call);
    QTimer::singleShot(0, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, [&] { loop.quit(); });
    loop.exec();
    return ended;
}

TEST(VclBind, AnExceptionEndsOnlyItsHandlerAndIsShownInTheErrorBox) {
    ErrorRecorder errors;
    Handlers h;
    TButton button;
    vcl::Bind(&button, &TButton::OnClick, &h, &Handlers::Fail);
    vcl::Bind(&button, &TButton::OnClick, &h, &Handlers::Count);
    TButton other;
    vcl::Bind(&other, &TButton::OnClick, &h, &Handlers::FailOddly);

    // The first button has a failing and a counting handler, the other one only a failing one.
    // Clicks on first, other, first therefore give three messages, the middle one from the int,
    // and a count of 2.
    EXPECT_TRUE(RunLoop({[&] { button.click(); }, [&] { other.click(); }, [&] { button.click(); }}))
        << "the event loop goes on after a handler threw";
    ASSERT_EQ(errors.Messages().size(), 3u);
    EXPECT_EQ(errors.Messages()[0], "the handler failed");
    EXPECT_FALSE(errors.Messages()[1].empty()) << "an exception of no known type still shows a message";
    EXPECT_EQ(errors.Messages()[2], "the handler failed");
    EXPECT_EQ(h.calls, 2) << "the next handler of the same signal still runs";
}

TEST(VclBind, SignalArgumentsTheHandlerDoesNotTakeAreDropped) {
    Handlers h;
    TCheckBox box;
    // The toggled signal carries a bool. Count takes only the sender and Flag takes both, so one
    // signal serves handlers of either form.
    vcl::Bind(&box, &QCheckBox::toggled, &h, &Handlers::Count);
    vcl::Bind(&box, &QCheckBox::toggled, &h, &Handlers::Flag);
    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(h.calls, 2);
    EXPECT_EQ(h.lastSender, &box);
    EXPECT_EQ(h.flags, (std::vector<bool>{true, false})) << "a handler that takes the argument gets it";
}

// ---------------------------------------------------------------------------------------------------
// TForm

// Shows the form modally; should the showing never end, a guard hides the form (the test then
// fails) and, if even that does not end it, stops the run rather than hang.
void ShowModalGuarded(TForm& form) {
    // Both timers need the event loop that ShowModal runs, and must be started before it because
    // the call blocks. They live on this function's stack, so a normal return ends them and they
    // cannot disturb a later showing.
    bool guardHid = false;
    QTimer hide;
    hide.setSingleShot(true);
    QObject::connect(&hide, &QTimer::timeout, &hide, [&] {
        guardHid = true;
        form.hide();
    });
    QTimer abort;
    abort.setSingleShot(true);
    QObject::connect(&abort, &QTimer::timeout, &abort, [] {
        std::fputs("ShowModal never returned\n", stderr);
        std::abort();
    });
    hide.start(3000);
    abort.start(6000);
    form.ShowModal();
    EXPECT_FALSE(guardHid) << "ShowModal did not end by itself";
}

TEST(VclForm, CloseHidesAndEndsShowModal) {
    TForm form;
    bool modalMeanwhile = false;
    // Posted before the form is shown and run once the modal loop handles events, so the three
    // conditions are read in the middle of the showing. They are kept in a variable because the
    // form closes right after.
    QTimer::singleShot(0, &form, [&] {
        modalMeanwhile =
            form.InModalShowing() && form.Visible() && QApplication::activeModalWidget() == &form;
        form.Close();
    });
    ShowModalGuarded(form);
    EXPECT_TRUE(modalMeanwhile);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.InModalShowing());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing at the third tick shows that the timer keeps repeating during the showing. A final count
// of exactly 3 means that no further tick came before ShowModal returned.
TEST(VclForm, TimersAndPostedEventsRunDuringShowModal) {
    TForm form;
    TTimer timer(&form, 20, true);
    int ticks = 0;
    bool posted = false;
    QObject::connect(&timer, &TTimer::OnTimer, &form, [&] {
        if (++ticks == 3)
            form.Close();
    });
    QTimer::singleShot(0, &form, [&] { posted = true; });
    ShowModalGuarded(form);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(posted);
}

TEST(VclForm, OnActivateRunsOncePerShowModalWithTheWindowShown) {
    TForm form;
    int activations = 0;
    bool shownEachTime = true;
    QObject::connect(&form, &TForm::OnActivate, &form, [&] {
        ++activations;
        shownEachTime = shownEachTime && form.Visible();
        // The delay keeps the form open for a moment, so that a second activation within the same
        // showing would still be counted.
        QTimer::singleShot(30, &form, [&] { form.Close(); });
    });
    ShowModalGuarded(form);
    EXPECT_EQ(activations, 1);
    // The same form is shown again: the second showing must bring an activation of its own,
    // raising the count from 1 to 2.
    ShowModalGuarded(form);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(shownEachTime);
}

TEST(VclForm, ShowModalReturnsAtOnceWhenOnActivateCloses) {
    TForm form;
    // The close comes while the form is still being activated. Should ShowModal go on to wait for
    // a later close, only the guard would end it, and the test would fail.
    QObject::connect(&form, &TForm::OnActivate, &form, [&] { form.Close(); });
    ShowModalGuarded(form);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.InModalShowing());
}

// Records whether the close events the form receives are the system's (spontaneous) ones.
struct CloseSpy : QObject {
    // Returns false so that the form still handles the close event; the spy only notes where it
    // came from.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            spontaneous.push_back(e->spontaneous());
        return false;
    }
    std::vector<bool> spontaneous;
};

// What is bound to OnCloseBox in a case: nothing, a handler that leaves the form open, or one that
// closes it.
enum class CloseBoxHandler { None, DoesNothing, ClosesTheWindow };

// One row: the handler, the way the close is asked for, and the state of the form and number of
// handler runs expected afterwards.
struct CloseCase {
    const char* name;
    CloseBoxHandler handler;
    bool byCaptionBox; // else the program's own Close()
    bool staysOpen;
    int handlerRuns;
};

class VclFormClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(VclFormClose, CaptionBoxGoesToItsHandlerIfBound) {
    const CloseCase& c = GetParam();
    TForm form;
    int runs = 0;
    // For None no connection is made at all, because the form behaves differently depending on
    // whether anything is bound: unbound, the caption box hides it; bound, the decision is the
    // handler's.
    if (c.handler != CloseBoxHandler::None) {
        QObject::connect(&form, &TForm::OnCloseBox, &form, [&] {
            ++runs;
            if (c.handler == CloseBoxHandler::ClosesTheWindow)
                form.Close();
        });
    }
    form.Show();
    // The close request below goes to the native window, which exists only once the form has been
    // shown.
    ASSERT_TRUE(ProcessUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    CloseSpy spy;
    form.installEventFilter(&spy);

    if (c.byCaptionBox) {
        // What the platform does on the caption box: the close request goes to the native window, which
        // hands the widget a spontaneous close event.
        QCloseEvent request;
        QApplication::sendEvent(form.windowHandle(), &request);
        // Confirms that exactly one close event arrived and that it was spontaneous. Without this,
        // a row could pass by taking the same path as the program's own Close().
        ASSERT_EQ(spy.spontaneous, std::vector<bool>{true})
            << "the close request did not come as the system's";
    } else {
        form.Close();
    }
    ProcessEvents();
    EXPECT_EQ(form.Visible(), c.staysOpen);
    EXPECT_EQ(runs, c.handlerRuns);
}

// A bound handler alone decides what the caption box does, and its own Close() does not call it a
// second time. The program's Close() hides the form even with a handler that would keep it open,
// and that handler runs zero times.
INSTANTIATE_TEST_SUITE_P(
    Vcl, VclFormClose,
    ::testing::Values(
        CloseCase{"caption_box_without_handler_hides", CloseBoxHandler::None, true, false, 0},
        CloseCase{"caption_box_handler_keeps_it_open", CloseBoxHandler::DoesNothing, true, true, 1},
        CloseCase{"caption_box_handler_closes_it", CloseBoxHandler::ClosesTheWindow, true, false, 1},
        CloseCase{"program_close_skips_the_handler", CloseBoxHandler::DoesNothing, false, false, 0}),
    [](const auto& row) { return RowName(row.param.name); });

TEST(VclForm, CloseBoxDuringShowModalEndsItOnlyIfTheHandlerCloses) {
    TForm form;
    int runs = 0;
    QObject::connect(&form, &TForm::OnCloseBox, &form, [&] {
        // The first request leaves the form open and the second closes it, so the modal showing
        // has to outlast one press of the caption box.
        if (++runs == 2)
            form.Close();
    });
    QTimer::singleShot(0, &form, [&] {
        QCloseEvent request;
        QApplication::sendEvent(form.windowHandle(), &request);
        // Posted from within the first request's call, so the second request is sent only after
        // the first has been dealt with completely.
        QTimer::singleShot(0, &form, [&] {
            QCloseEvent again;
            QApplication::sendEvent(form.windowHandle(), &again);
        });
    });
    ShowModalGuarded(form);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(form.Visible());
}

// Width and height include the border and caption, while size() is the inner area: 300 - 2 * 4 =
// 292 and 200 - 2 * 4 - 19 = 173. Once they are set, a plain resize has no effect, whether the
// form is hidden or shown.
TEST(VclForm, SettingWidthOrHeightFixesTheSize) {
    TForm form;
    form.setWidth(300);
    form.setHeight(200);
    EXPECT_EQ(form.size(), QSize(292, 173))
        << "the client area within 4-pixel borders and a 19-pixel caption";
    form.resize(500, 400);
    EXPECT_EQ(form.size(), QSize(292, 173));
    form.Show();
    ProcessEvents();
    form.resize(120, 90);
    EXPECT_EQ(form.size(), QSize(292, 173)) << "shown";
    form.setWidth(250);
    EXPECT_EQ(QSize(form.Width(), form.Height()), QSize(250, 200)) << "the other dimension is kept";
    // The client height is taken as given, with nothing subtracted, while the width stays at 250 -
    // 8 = 242.
    form.setClientHeight(100);
    EXPECT_EQ(form.size(), QSize(242, 100));
    form.Close();
}

TEST(VclForm, EnterAndEscapePressNothing) {
    TForm form;
    TButton button(&form);
    int clicks = 0;
    QObject::connect(&button, &TButton::OnClick, &form, [&] { ++clicks; });
    form.Show();
    ASSERT_TRUE(ProcessUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    button.setFocus();

    // The keys go both to the focused button and to the form itself, since a dialog commonly
    // handles Enter and Escape at window level, pressing a default button or closing.
    for (QWidget* target : {static_cast<QWidget*>(&button), static_cast<QWidget*>(&form)}) {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            Key(target, key);
    }
    ProcessEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(form.Visible());

    // Space is the key that does press a focused button; the click proves that the earlier silence
    // was not due to keys getting lost.
    Key(&button, Qt::Key_Space, " ");
    EXPECT_EQ(clicks, 1) << "keys do reach the button";
    form.Close();
}

} // namespace

// A window shown without blocking while another is shown modally (the progress window over the
// schedules window) takes input: its buttons and its caption box work.
TEST(VclForm, WindowShownDuringAModalShowingTakesInput) {
    // Neither window has a parent, so the second one is not exempt from the modal block by being a
    // child of the first.
    TForm modal;
    TForm shown;
    auto* button = new TButton(&shown);
    button->setGeometry(10, 10, 75, 25);
    int clicks = 0;
    QObject::connect(button, &TButton::OnClick, &shown, [&] { ++clicks; });
    QTimer::singleShot(0, &modal, [&] {
        shown.Show();
        ProcessUntil([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); });
        // Through the window system, as a person's click comes, so that a blocked window drops it.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(shown.windowHandle(), Qt::LeftButton, {}, QPoint(40, 20));
        // The point 40, 20 lies inside the button, which covers 10 to 85 across and 10 to 35 down.
        // These checks do not abort on failure: leaving early would skip the closing below, and
        // ShowModal would keep waiting.
        EXPECT_EQ(clicks, 2);
        // No handler is bound to the caption box of this window, so pressing it has to hide the
        // window.
        PressCaptionBox(&shown);
        EXPECT_FALSE(shown.Visible());
        modal.Close();
    });
    modal.ShowModal();
}
