// The schedules window against a scripted device on a pseudo-terminal: the table as created,
// "Felvisz", the upload's bytes and pauses, and the schedule dump decoded by the receive dispatcher.
#include "console/Unit4.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/ScheduleImage.h"
#include "link/Unit2.h"
#include "platform/vcl/Application.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace {

// Monday first, as in the table and the selector: entry i belongs to table row i + 1, because row
// 0 holds the headings.
const char* const DayNames[] = {"Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};

std::string Str(const QString& text) {
    return text.toStdString();
}

// One row of the table as its four time cells.
using Row = std::array<std::string, 4>;

// The bytes of a transcript, pauses left out, as codes.
std::vector<int> Bytes(const std::string& transcript) {
    // Splits the transcript at blanks and reads each item but the pauses as a hex number: "FB
    // pause 5 4E" gives 251 and 78.
    std::vector<int> bytes;
    std::istringstream in(transcript);
    std::string item;
    while (in >> item) {
        // The pause's length has to be skipped together with the word, or its 5 would be taken for
        // a byte.
        if (item == "pause") {
            in >> item;
            continue;
        }
        bytes.push_back(std::stoi(item, nullptr, 16));
    }
    return bytes;
}

// The transcript of characters each followed by a pause of 5 ms, the last one excepted.
std::string Paced(const std::vector<int>& codes) {
    // Puts the pause in front of each character but the first, so 48 characters get 47 pauses:
    // 0xFB and 78 become "FB pause 5 4E".
    std::string out;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            out += " pause 5 ";
        out += Hex(std::string(1, static_cast<char>(codes[i])));
    }
    return out;
}

std::vector<int> Codes(const std::string& chars) {
    std::vector<int> codes;
    // Plain char can be signed, and a character such as 0x97 would then become a negative number
    // and not match the expected 151.
    for (unsigned char c : chars)
        codes.push_back(c);
    return codes;
}

// The control a focus belongs to: a field's or a selector's own line edit counts as the control.
std::string FocusedControl() {
    QWidget* w = QApplication::focusWidget();
    // Climbs until the parent is Form6, which leaves the window's direct child, the widget that
    // carries the control's name. With no focus at all the loop does not run and "none" is
    // returned.
    while (w && w->parentWidget() && w->parentWidget() != Form6)
        w = w->parentWidget();
    return w ? Str(w->objectName()) : "none";
}

// Adds short ways to reach the window's cells, boxes and fields to the scripted line. Rows and
// boxes are counted from 1 to 7 here, matching the table below its headings.
class SchedulesWindow : public ScriptedLineTest {
protected:
    // Shows the window and waits until it is the active one, so that clicks move the focus.
    bool ShowActive() {
        // A false result means that the platform does not activate windows. Tests that depend on
        // real focus skip then instead of failing.
        Form6->Show();
        return ProcessUntil([] { return QApplication::activeWindow() == Form6; });
    }

    // What a press of the mouse on a button does: the button takes the focus, then it clicks.
    static void MouseClick(TButton* button) {
        // click() alone would leave the focus in the entry field, and an out-of-range number there
        // would be copied before it is brought to its bound.
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    }

    static void SetRow(int r, int onHour, int onMinute, int offHour, int offMinute) {
        const int values[] = {onHour, onMinute, offHour, offMinute};
        // Cells are addressed column first, then row. Column 0 holds the day's name and is not
        // touched.
        for (int c = 1; c <= 4; ++c)
            Form6->StringGrid1->setCells(c, r, QString::number(values[c - 1]));
    }
    static Row RowOf(int r) {
        Row row;
        for (int c = 1; c <= 4; ++c)
            row[c - 1] = Str(Form6->StringGrid1->Cells(c, r));
        return row;
    }
    // All 40 cells, row by row.
    static std::vector<std::string> Table() {
        // The cell in column c of row r ends up at index r * 5 + c, which the entry test uses to
        // change its expected copy.
        std::vector<std::string> cells;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 5; ++c)
                cells.push_back(Str(Form6->StringGrid1->Cells(c, r)));
        }
        return cells;
    }
    static TCheckBox* Box(int r) {
        TCheckBox* const boxes[] = {Form6->CheckBox1, Form6->CheckBox2, Form6->CheckBox3, Form6->CheckBox4,
                                    Form6->CheckBox5, Form6->CheckBox6, Form6->CheckBox7};
        // r runs from 1 to 7; there is no box for the heading row, so 0 would read before the
        // array.
        return boxes[r - 1];
    }
    static std::vector<bool> Boxes() {
        std::vector<bool> ticked;
        for (int r = 1; r <= 7; ++r)
            ticked.push_back(Box(r)->Checked());
        return ticked;
    }
    static std::array<int, 4> EveryDay() {
        return {Form6->SpinEdit1->Value(), Form6->SpinEdit2->Value(), Form6->SpinEdit3->Value(),
                Form6->SpinEdit4->Value()};
    }
};

// ---------------------------------------------------------------------------------------------------
// The window as created

TEST_F(SchedulesWindow, OpensWithZerosNoActiveDayAndMonday) {
    EXPECT_FALSE(Form6->isVisible());
    // Compares the texts, not the values, because an emptied field would read as 0 as well.
    for (TSpinEdit* field : {Form6->SpinEdit1, Form6->SpinEdit2, Form6->SpinEdit3, Form6->SpinEdit4,
                             Form6->SpinEdit5, Form6->SpinEdit6, Form6->SpinEdit7, Form6->SpinEdit8})
        EXPECT_EQ(Str(field->Text()), "0") << Str(field->objectName());
    EXPECT_EQ(Boxes(), std::vector<bool>(7, false));
    EXPECT_EQ(Form6->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Str(Form6->ComboBox1->Text()), "Hétfő");
    ASSERT_EQ(Form6->ComboBox1->count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Str(Form6->ComboBox1->itemText(i)), DayNames[i]);

    // The 5 headings and 7 rows of a name and four zeros make the 40 cells of Table().
    std::vector<std::string> expected = {"", "Bekapcs(óra)", "Bekapcs(perc)", "kikapcs(óra)",
                                         "kikapcs(perc)"};
    for (const char* day : DayNames)
        expected.insert(expected.end(), {day, "0", "0", "0", "0"});
    EXPECT_EQ(Table(), expected);
    EXPECT_EQ(transcript->Text(), "") << "nothing is written at creation";
}

TEST_F(SchedulesWindow, TableShowsEveryCellWithoutScrolling) {
    TStringGrid* grid = Form6->StringGrid1;
    ASSERT_EQ(grid->ColCount(), 5);
    ASSERT_EQ(grid->RowCount(), 8);
    Form6->Show();
    // Lets the layout settle after showing; the visible area and the cell rectangles are measured
    // on the finished window.
    ProcessEvents();
    const QRect viewport = grid->viewport()->rect();
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QRect cell = grid->visualItemRect(grid->item(r, c));
            EXPECT_TRUE(viewport.contains(cell)) << "cell " << c << ", " << r;
            EXPECT_EQ(cell.width(), 70);
            EXPECT_EQ(cell.height(), 24);
        }
    }
    // A maximum of 0 means that the bar has nowhere to move, so the table fits exactly or with
    // room to spare.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
}

TEST_F(SchedulesWindow, TabWalksTheControlsInTheirOrder) {
    if (!ShowActive())
        GTEST_SKIP() << "the platform does not activate windows";
    Form6->SpinEdit1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([] { return Form6->SpinEdit1->hasFocus(); }));
    std::vector<std::string> order = {"SpinEdit1"};
    // The tab ring has 21 controls, so the 21st press must come back to the first; the list then
    // holds 22 names with SpinEdit1 at both ends.
    for (int i = 0; i < 21; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &tab);
        // The result is not checked here. If the focus does not move, the same name is recorded
        // twice and the comparison at the end fails with the whole order shown.
        ProcessUntil([&] { return QApplication::focusWidget() != focused; }, std::chrono::milliseconds(500));
        order.push_back(FocusedControl());
    }
    const std::vector<std::string> expected = {
        "SpinEdit1", "SpinEdit2", "SpinEdit3", "SpinEdit4", "Button1",   "Button2",
        "SpinEdit5", "SpinEdit6", "SpinEdit7", "SpinEdit8", "ComboBox1", "StringGrid1",
        "Button3",   "Button4",   "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
        "CheckBox5", "CheckBox6", "CheckBox7", "SpinEdit1"};
    EXPECT_EQ(order, expected);
}

// ---------------------------------------------------------------------------------------------------
// "Felvisz"

struct EntryCase {
    const char* name;
    int dayIndex;        // chosen from the list, unless dayText is set
    // A null pointer means that the day is picked by index. An empty string is different: it
    // stands for a selector that has been cleared.
    const char* dayText; // typed into the selector instead
    std::array<const char*, 4> typed;
    // Just the field being edited loses the focus on the click, so this decides which number is
    // clamped before the copy.
    int focusedField; // 0..3: the entry field being edited when the button is clicked; -1 none
    int row;          // the row written, 0 for none
    Row cells;        // what it holds afterwards
    std::array<const char*, 4> fieldsAfter;
};

// Reuses the window's fixture and adds the case as a parameter; the gtest base comes through
// SchedulesWindow.
class SchedulesWindowEntry : public SchedulesWindow, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SchedulesWindowEntry, CopiesTheEntryLineIntoTheChosenDaysRowOnly) {
    const EntryCase& c = GetParam();
    if (!ShowActive())
        GTEST_SKIP() << "the platform does not activate windows";
    // A ticked box and a filled Sunday row give the click something to spoil, so an unwanted
    // change outside the chosen row would show.
    Box(2)->setChecked(true);
    SetRow(7, 1, 2, 3, 4);
    // Tests the pointer and not the length, so the cleared selector still goes through setText and
    // does not fall back to index -1.
    if (c.dayText)
        Form6->ComboBox1->setText(QString::fromUtf8(c.dayText));
    else
        Form6->ComboBox1->setItemIndex(c.dayIndex);
    TSpinEdit* const fields[] = {Form6->SpinEdit5, Form6->SpinEdit6, Form6->SpinEdit7, Form6->SpinEdit8};
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(QString::fromUtf8(c.typed[i]));
    if (c.focusedField >= 0) {
        fields[c.focusedField]->setFocus(Qt::MouseFocusReason);
        // The focus must really have arrived, or the click would not take it away and the clamping
        // cases would test nothing.
        ASSERT_TRUE(ProcessUntil([&] { return fields[c.focusedField]->hasFocus(); }));
    }
    // Taken after all preparation, so the difference to the table afterwards is what the button
    // did.
    const std::vector<std::string> before = Table();
    const int indexBefore = Form6->ComboBox1->ItemIndex();

    MouseClick(Form6->Button3);

    std::vector<std::string> expected = before;
    // Row 0 means that no change is expected, headings included. Otherwise the four time cells are
    // replaced: for row 7 these are indexes 36 to 39, and index 35 keeps the day's name.
    if (c.row > 0) {
        for (int col = 1; col <= 4; ++col)
            expected[c.row * 5 + col] = c.cells[col - 1];
    }
    EXPECT_EQ(Table(), expected);
    // The copy goes by value and does not rewrite the fields: "05" stays in its field while the
    // cell gets "5".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Str(fields[i]->Text()), c.fieldsAfter[i]) << "entry field " << i;
    EXPECT_EQ(Boxes(), (std::vector<bool>{false, true, false, false, false, false, false}));
    EXPECT_EQ(Form6->ComboBox1->ItemIndex(), indexBefore);
    EXPECT_EQ(transcript->Text(), "") << "nothing goes to the device";
}

// The clamping cases name the edited field, so 75 minutes become 59 in the field as well as in the
// cell. Texts that are no number, such as "-" and "1.5", give 0 and stay visible even when their
// field is left.
INSTANTIATE_TEST_SUITE_P(Cases, SchedulesWindowEntry,
                         ::testing::Values(EntryCase{"sunday_7_30_to_22_05",
                                                     6,
                                                     nullptr,
                                                     {"7", "30", "22", "05"},
                                                     -1,
                                                     7,
                                                     {"7", "30", "22", "5"},
                                                     {"7", "30", "22", "05"}},
                                           EntryCase{"monday",
                                                     0,
                                                     nullptr,
                                                     {"23", "59", "0", "1"},
                                                     -1,
                                                     1,
                                                     {"23", "59", "0", "1"},
                                                     {"23", "59", "0", "1"}},
                                           EntryCase{"minute_75_being_typed_gives_59",
                                                     2,
                                                     nullptr,
                                                     {"6", "75", "18", "0"},
                                                     1,
                                                     3,
                                                     {"6", "59", "18", "0"},
                                                     {"6", "59", "18", "0"}},
                                           EntryCase{"hour_30_being_typed_gives_23",
                                                     3,
                                                     nullptr,
                                                     {"30", "0", "1", "0"},
                                                     0,
                                                     4,
                                                     {"23", "0", "1", "0"},
                                                     {"23", "0", "1", "0"}},
                                           EntryCase{"emptied_field_gives_0_and_stays_empty",
                                                     4,
                                                     nullptr,
                                                     {"", "15", "-", "1.5"},
                                                     0,
                                                     5,
                                                     {"0", "15", "0", "0"},
                                                     {"", "15", "-", "1.5"}},
                                           EntryCase{"day_typed_by_name",
                                                     -1,
                                                     "Szombat",
                                                     {"8", "0", "9", "0"},
                                                     -1,
                                                     6,
                                                     {"8", "0", "9", "0"},
                                                     {"8", "0", "9", "0"}},
                                           // With no day chosen nothing changes: the headings of row 0 stay.
                                           EntryCase{"selector_cleared_changes_nothing",
                                                     -1,
                                                     "",
                                                     {"7", "30", "22", "5"},
                                                     -1,
                                                     0,
                                                     {},
                                                     {"7", "30", "22", "5"}},
                                           EntryCase{"selector_naming_no_day_changes_nothing",
                                                     -1,
                                                     "Hétf",
                                                     {"7", "30", "22", "5"},
                                                     -1,
                                                     0,
                                                     {},
                                                     {"7", "30", "22", "5"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------------
// "Feltölt"

TEST_F(SchedulesWindow, UploadWrites48CharactersWith47PausesAndMovesTheBarBeforeEachDay) {
    Form6->SpinEdit1->setValue(6);
    Form6->SpinEdit2->setValue(30);
    Form6->SpinEdit3->setValue(22);
    Form6->SpinEdit4->setValue(15);
    SetRow(1, 7, 5, 18, 30);
    Box(1)->setChecked(true);
    SetRow(7, 23, 59, 0, 1);
    // A mode that the upload has no use for; finding it unchanged at the end shows that the upload
    // leaves the receiving side alone.
    Form2->ReceiveMode = ReceiveModes::DateTime;
    // The change signal comes just when the value differs, so the bar must not already stand at 16
    // or the first move would be missed.
    Form4->ProgressBar1->setPosition(0);
    const std::vector<std::string> before = Table();

    struct BarMove {
        int position;
        std::size_t bytesBefore;
        bool shown;
    };
    std::vector<BarMove> moves;
    // Runs inside the upload each time the bar changes and notes how many bytes are out by then.
    // This ties each bar position to a place in the byte stream.
    QObject::connect(Form4->ProgressBar1, &QProgressBar::valueChanged, Form4, [&] {
        moves.push_back(
            {Form4->ProgressBar1->Position(), Bytes(transcript->Text()).size(), Form4->isVisible()});
    });

    Form6->Button1->click();

    // The every-day part sends minute before hour, each plus 48: 30, 6, 15 and 22 give 78, 54, 63
    // and 70. Monday then sends hour before minute: 7 + 80 + 64 = 151, 5 + 48 = 53 and its day
    // digit 49; the off half is 18 + 48 + 64 = 130, 30 + 48 = 78 and the digit again.
    std::vector<int> expected = {0xFB, 78, 54, 63, 70, 151, 53, 49, 130, 78, 49};
    // Untouched days are sent too, as zeros with their bias and without the 64 of a ticked box: on
    // hour 80, the other times 48, and the day's digit closing both halves.
    for (int d = 2; d <= 6; ++d)
        expected.insert(expected.end(), {80, 48, 48 + d, 48, 48, 48 + d});
    // Sunday is not ticked, so its on hour is 23 + 80 = 103 and its off hour plain 48. 0xFA closes
    // the upload: 1 + 4 + 7 * 6 + 1 = 48 characters.
    expected.insert(expected.end(), {103, 107, 55, 48, 49, 55, 0xFA});
    const std::string text = transcript->Text();
    EXPECT_EQ(text, Paced(expected));
    EXPECT_EQ(Bytes(text).size(), 48u);

    // The bar starts at 16 and goes up by 12 a day, while 6 more characters have been written each
    // time. Monday's move comes after 5: 0xFB and the four every-day values.
    std::vector<std::pair<int, std::size_t>> positions;
    for (const BarMove& m : moves) {
        positions.push_back({m.position, m.bytesBefore});
        EXPECT_TRUE(m.shown) << "bar at " << m.position;
    }
    // Each position is set before the first character of its day: 0xFB and the every-day part first.
    EXPECT_EQ(positions, (std::vector<std::pair<int, std::size_t>>{
                             {16, 5}, {28, 11}, {40, 17}, {52, 23}, {64, 29}, {76, 35}, {88, 41}}));
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_EQ(Form4->ProgressBar1->Position(), 88);

    // The hours carry their bias and flags in the table itself during the upload, so the table has
    // to be put back before the user can see or send it again.
    EXPECT_EQ(Table(), before) << "the marks came off again";
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(EveryDay(), (std::array<int, 4>{6, 30, 22, 15}));
    EXPECT_EQ(Form2->ReceiveMode.str(), "ido letolt");
    EXPECT_TRUE(errors.Messages().empty());
}

struct MarkCase {
    const char* name;
    std::array<std::pair<int, int>, 7> hours; // on, off of each day
    std::array<bool, 7> ticked;
    // On hours are sent plus 80 and off hours plus 48, and a ticked box adds 64 to both. For 5 to
    // 17 that is 85 and 65 without the tick, 149 and 129 with it.
    std::array<std::pair<int, int>, 7> codes; // the on-hour and off-hour characters sent
};

class SchedulesWindowMarks : public SchedulesWindow, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(SchedulesWindowMarks, HoursCarryBiasAndFlagsOnTheLineAndComeBackUnchanged) {
    const MarkCase& c = GetParam();
    for (int r = 1; r <= 7; ++r) {
        // The minutes differ from row to row and between on and off, as with 13 and 23 on
        // Wednesday, so mixed-up rows or columns cannot pass.
        SetRow(r, c.hours[r - 1].first, r + 10, c.hours[r - 1].second, r + 20);
        Box(r)->setChecked(c.ticked[r - 1]);
    }
    const std::vector<std::string> before = Table();

    Form6->Button1->click();

    const std::vector<int> bytes = Bytes(transcript->Text());
    // Fatal, because the offsets below would read past the end of a shorter upload.
    ASSERT_EQ(bytes.size(), 48u);
    for (int r = 1; r <= 7; ++r) {
        // The offset counts within the image alone, and the line carries one byte ahead of it.
        // Monday's record begins at 4 in the image and at 5 here; the bytes at + 2 and + 5 are the
        // day digits.
        const std::size_t at = 1 + Schedule::DayRecordOffset(r); // after 0xFB
        EXPECT_EQ(bytes[at], c.codes[r - 1].first) << "on hour of day " << r;
        EXPECT_EQ(bytes[at + 1], 48 + r + 10) << "on minute of day " << r;
        EXPECT_EQ(bytes[at + 3], c.codes[r - 1].second) << "off hour of day " << r;
        EXPECT_EQ(bytes[at + 4], 48 + r + 20) << "off minute of day " << r;
    }
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(Boxes(), std::vector<bool>(c.ticked.begin(), c.ticked.end()));
}

// The cases cover both ends of the hours with and without the flag: the lowest on hour ticked is 0
// + 80 + 64 = 144, the highest off hour ticked 23 + 48 + 64 = 135. An empty list of ticks leaves
// all seven boxes off.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulesWindowMarks,
    ::testing::Values(
        MarkCase{"no_box_bias_only",
                 {{{0, 23}, {3, 20}, {7, 16}, {11, 12}, {15, 8}, {19, 4}, {23, 0}}},
                 {},
                 {{{80, 71}, {83, 68}, {87, 64}, {91, 60}, {95, 56}, {99, 52}, {103, 48}}}},
        MarkCase{"every_box_on_hour_0",
                 {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 22}, {0, 23}}},
                 {true, true, true, true, true, true, true},
                 {{{144, 112}, {144, 113}, {144, 114}, {144, 115}, {144, 116}, {144, 134}, {144, 135}}}},
        MarkCase{"active_day_5_to_17",
                 {{{5, 17}, {5, 17}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
                 {false, true, false, false, false, false, false},
                 {{{85, 65}, {149, 129}, {80, 48}, {80, 48}, {80, 48}, {80, 48}, {80, 48}}}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------------
// A port that is not open

TEST_F(SchedulesWindow, WithThePortClosedUploadAndDownloadEndInTheErrorBox) {
    SetRow(3, 5, 6, 17, 8);
    // With a ticked day the marks change more than the bias, so a table left marked after the
    // failure would be easy to tell from the one before.
    Box(3)->setChecked(true);
    Form4->ProgressBar1->setPosition(40);
    Form2->ComPort1->Close();
    transcript->Clear();
    const std::vector<std::string> before = Table();

    // What the table holds when the error box comes up.
    std::vector<std::vector<std::string>> tableAtError;
    std::vector<std::string> messages;
    // Copies the table at the moment of the report. A check after the click could not tell whether
    // the marks came off before the user saw the box or after it.
    vcl::Application::SetErrorBox([&](const std::string& m) {
        messages.push_back(m);
        tableAtError.push_back(Table());
    });

    Form6->Button1->click();
    EXPECT_EQ(transcript->Text(), "") << "the first write failed: nothing after it either";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(tableAtError[0], before) << "the marks came off before the error box";
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(Form4->isVisible()) << "the progress window stays shown";
    // Still 40, because the first byte failed and the upload did not get as far as Monday, where
    // the bar would have moved to 16.
    EXPECT_EQ(Form4->ProgressBar1->Position(), 40);

    // Closed and set to another mode first, so that finding the window open and the mode changed
    // afterwards is the download button's own doing, in spite of its failed write.
    Form4->Close();
    Form2->ReceiveMode = ReceiveModes::Normal;
    Form6->Button2->click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form2->ReceiveMode.str(), "eeprom_letolt");
    EXPECT_EQ(transcript->Text(), "");
}

// ---------------------------------------------------------------------------------------------------
// "Letölt" and the schedule dump

// The schedule the device holds in the download tests, and its dump with filler after the image.
ScheduleImage DeviceSchedule() {
    // Three days are filled and the other four keep their zeros. Index 0 is Monday, so entries 0,
    // 3 and 6 appear in table rows 1, 4 and 7; the last value of a day says whether it is active.
    ScheduleImage s;
    s.onHour = 6;
    s.onMinute = 30;
    s.offHour = 22;
    s.offMinute = 15;
    s.days[0] = {7, 5, 18, 30, true};
    s.days[3] = {12, 0, 13, 45, false};
    s.days[6] = {23, 59, 0, 1, true};
    return s;
}

std::string Dump(std::size_t length, char filler = '0') {
    std::string chars = Schedule::Encode(DeviceSchedule());
    // Grows the 46-character image with filler but does not shrink it, and the next line cuts to
    // the wanted length. Dump(50) ends in four filler characters, and Dump(20) is the start of the
    // image alone.
    chars.resize(std::max(length, chars.size()), filler);
    return chars.substr(0, length);
}

struct DumpCase {
    const char* name;
    std::vector<std::size_t> parts; // characters per receive event
    // Two for each character collected so far, not for each event: 20 and then 30 characters give
    // 40 and 100.
    std::vector<int> bars;          // the bar after each event
    bool taken;
};

class SchedulesWindowDump : public SchedulesWindow, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(SchedulesWindowDump, MovesTheBarAndIsTakenFrom50Characters) {
    const DumpCase& c = GetParam();
    // The position that a finished upload leaves behind, so the request is seen not to reset it.
    Form4->ProgressBar1->setPosition(88);
    Form6->Button2->click();
    EXPECT_EQ(transcript->Text(), "FC");
    EXPECT_EQ(Form2->ReceiveMode.str(), "eeprom_letolt");
    EXPECT_TRUE(Form4->isVisible());
    EXPECT_EQ(Form4->ProgressBar1->Position(), 88) << "the bar is not reset by the request";

    std::size_t total = 0;
    // The whole length is needed first, because the dump is built in one piece and then cut into
    // events.
    for (std::size_t i = 0; i < c.parts.size(); ++i)
        total += c.parts[i];
    // Past the image the dump carries characters that must not be read.
    const std::string dump = Dump(total, '\xFC');
    std::size_t sent = 0;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
        // The bar is checked after each part, since a later event would cover up a wrong step in
        // between.
        Answer(dump.substr(sent, c.parts[i]));
        sent += c.parts[i];
        EXPECT_EQ(Form4->ProgressBar1->Position(), c.bars[i]) << "after event " << i + 1;
    }

    if (c.taken) {
        EXPECT_FALSE(Form4->isVisible());
        // On taking the dump the collected characters move out of ReceiveBuffer into
        // ReceivedFrame, filler included, which leaves the buffer empty for the next answer.
        EXPECT_EQ(ReceiveBuffer, "");
        EXPECT_EQ(ReceivedFrame, dump) << "every character collected is taken";
        EXPECT_EQ(EveryDay(), (std::array<int, 4>{6, 30, 22, 15}));
        EXPECT_EQ(RowOf(1), (Row{"7", "5", "18", "30"}));
        EXPECT_EQ(RowOf(2), (Row{"0", "0", "0", "0"}));
        EXPECT_EQ(RowOf(4), (Row{"12", "0", "13", "45"}));
        EXPECT_EQ(RowOf(7), (Row{"23", "59", "0", "1"}));
        EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, false, false, false, false, true}));
    } else {
        // Below 50 characters nothing is decoded, not even when the 46 of the image are complete.
        // They stay in the buffer and the window waits for more.
        EXPECT_TRUE(Form4->isVisible());
        EXPECT_EQ(ReceiveBuffer.size(), total);
        EXPECT_EQ(EveryDay(), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_EQ(RowOf(1), (Row{"0", "0", "0", "0"}));
        EXPECT_EQ(Boxes(), std::vector<bool>(7, false));
    }
    // Checked for taken and waiting dumps alike: the mode is not set back when the answer has been
    // handled.
    EXPECT_EQ(Form2->ReceiveMode.str(), "eeprom_letolt") << "the mode outlives its answer";
    EXPECT_TRUE(errors.Messages().empty());
}

// 49 and 50 pin the limit from both sides. With 60 characters in one event the bar is given 120
// and reports it back, so its position is not held to 100.
INSTANTIATE_TEST_SUITE_P(Cases, SchedulesWindowDump,
                         ::testing::Values(DumpCase{"chars_20", {20}, {40}, false},
                                           DumpCase{"chars_46_the_image_alone", {46}, {92}, false},
                                           DumpCase{"chars_49", {49}, {98}, false},
                                           DumpCase{"chars_50", {50}, {100}, true},
                                           DumpCase{"chars_20_then_30", {20, 30}, {40, 100}, true},
                                           DumpCase{"chars_60_in_one_event", {60}, {120}, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SchedulesWindow, DumpAfterTheWindowClosedSetsEveryBoxAsTheDeviceReports) {
    Form6->Show();
    // All boxes start ticked, so a decoder that just sets active days and does not clear the
    // others would fail.
    for (int r = 1; r <= 7; ++r)
        Box(r)->setChecked(true);
    Form6->Button2->click();
    // Closed while the answer is still due: the dump has to reach the controls of a hidden window.
    Form6->Button4->click();
    ASSERT_FALSE(Form6->isVisible());

    // Monday flagged on its off hour only, Tuesday on its on hour only, Wednesday on both; the other
    // days inactive although their boxes were ticked. Out-of-range values as they come.
    ScheduleImage held;
    held.days[0] = {7, 0, 18, 0, false};
    held.days[1] = {8, 0, 19, 0, false};
    held.days[2] = {9, 0, 20, 0, true};
    held.days[4] = {1, 2, 3, 4, false};
    // Four characters bring the image from 46 to 50, the least that is taken.
    std::string dump = Schedule::Encode(held) + "0000";
    // The record's off hour is its fourth character. 18 + 48 = 66 becomes 130 with the flag, and
    // the hour must still come back as 18.
    dump[Schedule::DayRecordOffset(1) + 3] =
        static_cast<char>(dump[Schedule::DayRecordOffset(1) + 3] + ActiveFlag);
    // The on hour opens the record: 8 + 80 = 88 becomes 152 with the flag.
    dump[Schedule::DayRecordOffset(2)] = static_cast<char>(dump[Schedule::DayRecordOffset(2)] + ActiveFlag);
    // These three are changed by hand as characters, each 48 above its value: 'N' is 78 for 30,
    // 0x2F is 47 for -1, and 0xC8 is 200 for 152. The last one also needs an unsigned reading; as
    // a signed char it would come out as -104.
    dump[1] = 'N';                                   // every-day on hour 30
    dump[Schedule::DayRecordOffset(7) + 1] = '\x2F'; // Sunday's on minute -1
    dump[Schedule::DayRecordOffset(6) + 4] = '\xC8'; // Saturday's off minute 152
    Answer(dump);

    EXPECT_FALSE(Form4->isVisible());
    // A flag on either hour is enough to tick the day's box: Monday has it on the off hour,
    // Tuesday on the on hour.
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, false, false, false, false}));
    EXPECT_EQ(RowOf(1), (Row{"7", "0", "18", "0"}));
    EXPECT_EQ(RowOf(2), (Row{"8", "0", "19", "0"}));
    EXPECT_EQ(RowOf(3), (Row{"9", "0", "20", "0"}));
    EXPECT_EQ(RowOf(5), (Row{"1", "2", "3", "4"}));
    EXPECT_EQ(RowOf(6), (Row{"0", "0", "0", "152"})) << "cells show any value";
    EXPECT_EQ(RowOf(7), (Row{"0", "-1", "0", "0"}));
    // The every-day hour of 30 ends at the field's upper bound of 23, whereas the table cells have
    // no range and keep 152 and -1.
    EXPECT_EQ(EveryDay(), (std::array<int, 4>{23, 0, 0, 0})) << "the fields show their bounds";

    Form6->Show();
    EXPECT_EQ(RowOf(3), (Row{"9", "0", "20", "0"})) << "the next opening shows the download";
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(SchedulesWindow, DownloadedScheduleUploadsBackAsTheDeviceHoldsIt) {
    // Ticked in advance, so a box that the download fails to clear would add 64 to both hours of
    // its day and break the comparison.
    for (int r = 1; r <= 7; ++r)
        Box(r)->setChecked(true);
    Form6->Button2->click();
    Answer(Dump(50));
    // Drops the request byte FC, so that the 48 bytes counted below are the upload's alone.
    transcript->Clear();

    Form6->Button1->click();

    std::vector<int> image = Bytes(transcript->Text());
    ASSERT_EQ(image.size(), 48u);
    // Takes off 0xFB in front and, on the next line, 0xFA at the end. The 46 characters left must
    // equal the device's image, so decoding and encoding undo each other, flags and bias included.
    image.erase(image.begin());
    image.pop_back();
    EXPECT_EQ(image, Codes(Schedule::Encode(DeviceSchedule())));
}

} // namespace
