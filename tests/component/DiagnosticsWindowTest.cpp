// The diagnostics window against a scripted device: ping, time stream, output switch, closing.
#include "console/Unit3.h"
#include "link/Protocol.h"
#include "link/ReceiveBuffer.h"
#include "link/Unit2.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {

using std::chrono::milliseconds;

// Arrivals are stamped by a clock the test sets: a burst arrives at the moment the test names.
class Diagnostics : public ScriptedLineTest {
protected:
    void SetUp() override {
        ScriptedLineTest::SetUp();
        // The clock reads `now` through this fixture on each call, so a test moves time just by
        // setting the member.
        Receive::SetArrivalClock([this] { return Receive::ArrivalTime{} + now; });
    }
    void TearDown() override {
        // The clock refers to this fixture, so it has to be taken out before the fixture is
        // destroyed.
        Receive::SetArrivalClock({});
        ScriptedLineTest::TearDown();
    }
    void ArriveAt(int ms, const std::string& bytes) {
        // The time is set first, because a burst is stamped while Answer has it taken in.
        now = milliseconds(ms);
        Answer(bytes);
    }
    std::vector<int> TimeFields() {
        return {Form3->SpinEdit1->Value(), Form3->SpinEdit2->Value(), Form3->SpinEdit3->Value()};
    }

    // Tests that call Answer directly leave this at 0, so their bursts arrive at one moment and no
    // pause between them is seen.
    milliseconds now{0};
};

TEST_F(Diagnostics, PingOkShowsFromTheAnswerUntilASecondAfterTheFirstPress) {
    ASSERT_TRUE(ProcessUntil([] { return !Form3->Timer1->Enabled(); })) << "the start-up tick";
    QElapsedTimer sincePress;
    // Started before the click, so the measured time cannot come out shorter than the indication
    // really lasted.
    sincePress.start();
    Form3->Button4->click();
    EXPECT_EQ(transcript->Text(), "FF");
    EXPECT_EQ(Form2->ReceiveMode.str(), "ping");
    Answer("\xFF");
    EXPECT_TRUE(Form3->CheckBox1->Checked());
    EXPECT_EQ(ReceiveBuffer, "");

    ProcessEvents(std::chrono::milliseconds(500));
    Form3->Button4->click(); // within the second: sent again, the indication not lengthened
    EXPECT_EQ(transcript->Text(), "FF FF");
    ASSERT_TRUE(ProcessUntil([] { return !Form3->CheckBox1->Checked(); }));
    // The second press came about 500 ms after the first. Had it started the second anew, the box
    // would have cleared only at about 1500 ms, beyond the upper limit.
    EXPECT_GE(sincePress.elapsed(), 1000);
    EXPECT_LT(sincePress.elapsed(), 1300);
    EXPECT_FALSE(Form3->Timer1->Enabled());
}

struct PingAnswerCase {
    const char* name;
    std::string answer;
    bool ticked;
    // Characters that remain in ReceiveBuffer after the answer. A single one is taken off whether
    // it ticks the box or not; two stay there.
    std::size_t left;
};

class DiagnosticsPing : public Diagnostics, public ::testing::WithParamInterface<PingAnswerCase> {};

TEST_P(DiagnosticsPing, OnlyALoneFFTicksTheBox) {
    Form3->Button4->click();
    Answer(GetParam().answer);
    EXPECT_EQ(Form3->CheckBox1->Checked(), GetParam().ticked);
    EXPECT_EQ(ReceiveBuffer.size(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Answers, DiagnosticsPing,
                         ::testing::Values(PingAnswerCase{"ff", "\xFF", true, 0},
                                           PingAnswerCase{"other_character", "A", false, 0},
                                           PingAnswerCase{"two_characters", "\xFF\xFF", false, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Diagnostics, TimeStreamShowsEveryFrameUnclampedUntilItsEnd) {
    Form3->Button1->click();
    EXPECT_EQ(transcript->Text(), "F8");
    EXPECT_EQ(Form2->ReceiveMode.str(), "foly.id.");
    // The literal is split because a hex escape takes in as many hex digits as follow, so "\x2F0"
    // would be read as one character.
    Answer("\x2F"
           "0"
           "\xFF");
    // A field is the character's unsigned code less 48, the code of '0': 47 - 48 = -1, 48 - 48 = 0
    // and 255 - 48 = 207. The values are shown even where they are no valid time.
    EXPECT_EQ(TimeFields(), (std::vector<int>{-1, 0, 207}));
    // A frame is three characters and may come in parts: "1" waits until "23" completes it.
    Answer("1");
    Answer("23");
    EXPECT_EQ(TimeFields(), (std::vector<int>{1, 2, 3}));

    Form3->Button2->click();
    EXPECT_EQ(transcript->Text(), "F8 F7");
    EXPECT_EQ(Form2->ReceiveMode.str(), "foly.id.vege");
    Answer("456");
    EXPECT_EQ(TimeFields(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ReceiveBuffer, "456") << "after the end, characters only pile up";
}

TEST_F(Diagnostics, FramesThatComeTogetherAreAllTakenAndAPartFrameWaits) {
    Form3->Button1->click();
    // Seven characters arrive in one burst. "123" and "456" are taken in turn, so the fields end
    // on the later frame, and "7" waits for two more.
    Answer("123"
           "456"
           "7");
    EXPECT_EQ(TimeFields(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(ReceiveBuffer, "7");
    Answer("89");
    EXPECT_EQ(TimeFields(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(ReceivedFrame, "789");
}

struct StreamCase {
    const char* name;
    std::vector<std::pair<int, std::string>> bursts; // arrival in ms, characters
    std::vector<int> fields;                         // after the last burst
};

// GoogleTest uses this to print the parameter, so a failure shows the name of the case.
void PrintTo(const StreamCase& row, std::ostream* os) {
    *os << row.name;
}

class DiagnosticsStream : public Diagnostics, public ::testing::WithParamInterface<StreamCase> {};

// ":D3" is 10:20:03. The device sends a frame a second, each in one burst.
TEST_P(DiagnosticsStream, FindsItsFramesAgainAfterAPause) {
    Form3->Button1->click();
    for (const auto& [at, bytes] : GetParam().bursts)
        ArriveAt(at, bytes);
    EXPECT_EQ(TimeFields(), GetParam().fields);
    // A leftover character would become the start of the next frame and shift the ones after it.
    EXPECT_EQ(ReceiveBuffer, "");

    ArriveAt(GetParam().bursts.back().first + 1000, ":E0");
    // ':' is 58 - 48 = 10, 'E' is 69 - 48 = 21 and '0' is 0.
    EXPECT_EQ(TimeFields(), (std::vector<int>{10, 21, 0})) << "the stream stays in step";
}

// A part frame is given up once it is older than 250 ms. In the first case ":D" waits from 1000,
// is 1000 ms old when ":D5" comes at 2000, and is dropped, so 5 is shown. The last two cases fix
// the limit: at 250 ms the rest still completes the frame, at 251 ms a new one begins.
INSTANTIATE_TEST_SUITE_P(
    Faults, DiagnosticsStream,
    ::testing::Values(StreamCase{"lost_character", {{0, ":D3"}, {1000, ":D"}, {2000, ":D5"}}, {10, 20, 5}},
                      StreamCase{
                          "stray_character_alone", {{0, ":D3"}, {500, "X"}, {1000, ":D4"}}, {10, 20, 4}},
                      StreamCase{"stray_character_before_a_frame", {{0, "X:D3"}, {1000, ":D4"}}, {10, 20, 4}},
                      StreamCase{"stray_character_after_a_frame", {{0, ":D3X"}, {1000, ":D4"}}, {10, 20, 4}},
                      StreamCase{"lost_character_in_a_burst", {{0, ":D3:D"}, {1000, ":D5"}}, {10, 20, 5}},
                      StreamCase{"doubled_frame", {{0, ":D3:D3"}}, {10, 20, 3}},
                      StreamCase{"burst_of_frames_shows_the_last", {{0, ":D1:D2:D3"}}, {10, 20, 3}},
                      StreamCase{"frame_split_within_250_ms", {{0, ":D"}, {250, "3"}}, {10, 20, 3}},
                      StreamCase{"part_frame_older_than_250_ms", {{0, ":D"}, {251, ":D4"}}, {10, 20, 4}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Diagnostics, OutputButtonAlternatesAcrossClosingAndReopening) {
    Form3->Button5->click();
    EXPECT_EQ(Form3->Button5->Caption(), "Inaktiv");
    EXPECT_EQ(Form2->ReceiveMode.str(), "kimenetek");
    // Queued beforehand because ShowModal returns only when the window closes, which this click
    // brings about.
    QTimer::singleShot(0, Form3, [] { Form3->Button3->click(); });
    Form3->ShowModal();
    QTimer::singleShot(0, Form3, [] {
        Form3->Button5->click();
        Form3->Button5->click();
        Form3->Button3->click();
    });
    Form3->ShowModal();
    // One press writes F6 and then 64 or 30 in turn, and closing writes F7. The first press after
    // reopening sends 30, so the alternation goes on from before the close.
    EXPECT_EQ(transcript->Text(), "F6 64 F7 F6 30 F6 64 F7");
    EXPECT_EQ(Form3->Button5->Caption(), "Inaktiv");
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");
}

TEST_F(Diagnostics, CloseStopsTheStreamAndSetsNormalAfterTheWrite) {
    Form3->Button1->click();
    QTimer::singleShot(0, Form3, [] { Form3->Button3->click(); });
    Form3->ShowModal();
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(transcript->Text(), "F8 F7");
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");
    Answer("123456");
    // The value lands in Form2 and not in the time fields of Form3, which shows that the normal
    // mode is really in effect.
    EXPECT_EQ(Form2->SpinEdit6->Value(), 1) << "a time answer is read again";
}

TEST_F(Diagnostics, CaptionBoxDoesWhatCloseDoes) {
    Form3->Button1->click();
    Form3->Show();
    PressCaptionBox(Form3);
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(transcript->Text(), "F8 F7");
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");
    Answer("123");
    // The fields are still at zero as no frame came before the close; a stream still being read
    // would show 1, 2, 3.
    EXPECT_EQ(TimeFields(), (std::vector<int>{0, 0, 0})) << "the hidden window no longer takes frames";
}

TEST_F(Diagnostics, WithThePortClosedEveryButtonShowsTheErrorAndCloseStillCloses) {
    Form2->ComPort1->Close();
    std::size_t boxesAtClose = 0;
    QTimer::singleShot(0, Form3, [&] {
        for (TButton* b : {Form3->Button1, Form3->Button2, Form3->Button4, Form3->Button5})
            b->click();
        EXPECT_EQ(errors.Messages().size(), 4u);
        EXPECT_EQ(Form3->Button5->Caption(), "Aktiv") << "the command byte failed before the caption changed";
        Form3->Button3->click();
        // Noted inside the callback, so a box raised later, while ShowModal is returning, would
        // show as a difference between the two counts below.
        boxesAtClose = errors.Messages().size();
    });
    {
        TrapGuard guard(Form3);
        Form3->ShowModal();
        EXPECT_FALSE(guard.Trapped()) << "Bezár left the window up";
    }
    EXPECT_EQ(boxesAtClose, 5u) << "Bezár shows its one error box";
    EXPECT_EQ(errors.Messages().size(), 5u);
    // This is the mode Button5 had set. Closing sets "normal" only after its write, which fails
    // here.
    EXPECT_EQ(Form2->ReceiveMode.str(), "kimenetek") << "the failed write left the mode as it was";

    // The caption box, too, closes it after one box.
    TrapGuard guard(Form3);
    QTimer::singleShot(0, Form3, [] { PressCaptionBox(Form3); });
    Form3->ShowModal();
    EXPECT_FALSE(guard.Trapped());
    EXPECT_EQ(errors.Messages().size(), 6u);
}

} // namespace
