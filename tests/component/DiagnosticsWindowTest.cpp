// The diagnostics window against a scripted device: ping, time stream, output switch, closing.
#include "console/Unit3.h"
#include "link/Protocol.h"
#include "link/Unit2.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {

class Diagnostics : public ScriptedLineTest {
protected:
    std::vector<int> TimeFields() {
        return {Form3->SpinEdit1->Value(), Form3->SpinEdit2->Value(), Form3->SpinEdit3->Value()};
    }
};

TEST_F(Diagnostics, PingOkShowsFromTheAnswerUntilASecondAfterTheFirstPress) {
    ASSERT_TRUE(ProcessUntil([] { return !Form3->Timer1->Enabled(); })) << "the start-up tick";
    QElapsedTimer sincePress;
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
    EXPECT_GE(sincePress.elapsed(), 1000);
    EXPECT_LT(sincePress.elapsed(), 1300);
    EXPECT_FALSE(Form3->Timer1->Enabled());
}

struct PingAnswerCase {
    const char* name;
    std::string answer;
    bool ticked;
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
    Answer("\x2F"
           "0"
           "\xFF");
    EXPECT_EQ(TimeFields(), (std::vector<int>{-1, 0, 207}));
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
    Answer("123"
           "456"
           "7");
    EXPECT_EQ(TimeFields(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(ReceiveBuffer, "7");
    Answer("89");
    EXPECT_EQ(TimeFields(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(ReceivedFrame, "789");
}

TEST_F(Diagnostics, OutputButtonAlternatesAcrossClosingAndReopening) {
    Form3->Button5->click();
    EXPECT_EQ(Form3->Button5->Caption(), "Inaktiv");
    EXPECT_EQ(Form2->ReceiveMode.str(), "kimenetek");
    QTimer::singleShot(0, Form3, [] { Form3->Button3->click(); });
    Form3->ShowModal();
    QTimer::singleShot(0, Form3, [] {
        Form3->Button5->click();
        Form3->Button5->click();
        Form3->Button3->click();
    });
    Form3->ShowModal();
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
        boxesAtClose = errors.Messages().size();
    });
    {
        TrapGuard guard(Form3);
        Form3->ShowModal();
        EXPECT_FALSE(guard.Trapped()) << "Bezár left the window up";
    }
    EXPECT_EQ(boxesAtClose, 5u) << "Bezár shows its one error box";
    EXPECT_EQ(errors.Messages().size(), 5u);
    EXPECT_EQ(Form2->ReceiveMode.str(), "kimenetek") << "the failed write left the mode as it was";

    // The caption box, too, closes it after one box.
    TrapGuard guard(Form3);
    QTimer::singleShot(0, Form3, [] { PressCaptionBox(Form3); });
    Form3->ShowModal();
    EXPECT_FALSE(guard.Trapped());
    EXPECT_EQ(errors.Messages().size(), 6u);
}

} // namespace
