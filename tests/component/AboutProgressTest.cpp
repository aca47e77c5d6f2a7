// The about window's display lines and the progress window's bar.
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ModalGuard.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

class About : public ScriptedLineTest {
protected:
    // Opens the about window modally and runs `inside` once it is shown.
    void OpenAbout(const std::function<void()>& inside) {
        // The callback must be queued before ShowModal, which holds this function until the window
        // closes; the zero timer then fires inside the modal event loop. `inside` therefore has to
        // close the window itself, or OpenAbout does not return.
        QTimer::singleShot(0, Form5, inside);
        Form5->ShowModal();
    }
};

TEST_F(About, EachOpeningSendsTheTwoLinesInThreeWritesAndCloseGivesTheDisplayBack) {
    // 33 bytes: the 0xF3 and two texts of exactly 16 characters each.
    const std::string lines = "\xF3"
                              "Quorvel Clock1.0"
                              "BY: Tavrin Labor";
    for (int opening = 0; opening < 2; ++opening) {
        // The transcript shows only the joined bytes, so this list keeps where one write ends and
        // the next begins.
        std::vector<std::string> writes;
        QObject::connect(Form2->ComPort1, &TComPort::OnTxText, Form5,
                         [&](const std::string& text) { writes.push_back(text); });
        OpenAbout([&] {
            // Clearing after this check leaves just the closing byte for the check after
            // OpenAbout; `writes` is not cleared and so ends with four entries, three from opening
            // and one from closing.
            EXPECT_EQ(transcript->Text(), Hex(lines));
            transcript->Clear();
            Form5->Button1->click();
        });
        EXPECT_EQ(transcript->Text(), "F2");
        transcript->Clear();
        EXPECT_EQ(writes, (std::vector<std::string>{"\xF3", "Quorvel Clock1.0", "BY: Tavrin Labor", "\xF2"}));
        EXPECT_FALSE(Form5->isVisible());
        // The slot holds a reference to this pass's `writes`, so it must be disconnected before
        // the vector goes out of scope.
        QObject::disconnect(Form2->ComPort1, &TComPort::OnTxText, Form5, nullptr);
    }
    EXPECT_EQ(Form2->ReceiveMode.str(), "");
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(About, CaptionBoxGivesTheDisplayBackToo) {
    OpenAbout([&] {
        transcript->Clear();
        PressCaptionBox(Form5);
    });
    EXPECT_FALSE(Form5->isVisible());
    EXPECT_EQ(transcript->Text(), "F2");
}

TEST_F(About, WithThePortClosedTheWindowOpensAndCloseShowsTheErrorAndCloses) {
    Form2->ComPort1->Close();
    // The unary plus turns each lambda into a plain function pointer, giving the braced list the
    // single element type it needs.
    for (auto close : {+[] { Form5->Button1->click(); }, +[] { PressCaptionBox(Form5); }}) {
        // Errors add up over both passes, so counts are relative: 0, 1, 2 in the first, then 2, 3,
        // 4.
        const std::size_t before = errors.Messages().size();
        TrapGuard guard(Form5);
        OpenAbout([&] {
            EXPECT_EQ(errors.Messages().size(), before + 1) << "0xF3 failed, no line was tried";
            close();
        });
        EXPECT_FALSE(guard.Trapped()) << "the window stayed up after its close";
        EXPECT_EQ(errors.Messages().size(), before + 2) << "one box for the close, and no other";
    }
    EXPECT_EQ(transcript->Text(), "");
}

TEST(Progress, TheBarKeepsItsPositionAcrossShowingsAndClosing) {
    PortMap ports;
    ErrorRecorder errors;
    // Declared last, so the windows are destroyed before the recorder and the port map.
    WindowSet windows;
    EXPECT_EQ(Form4->ProgressBar1->Position(), 0);
    EXPECT_EQ(Form4->Caption(), "Adatok Küldés / Fogadás    Kérem Várjon!!!");
    Form4->Show();
    EXPECT_TRUE(Form4->isVisible());
    Form4->ProgressBar1->setPosition(88);
    Form4->Close();
    EXPECT_FALSE(Form4->isVisible());
    Form4->Show();
    EXPECT_EQ(Form4->ProgressBar1->Position(), 88) << "showing does not reset the bar";
    // Position() returns the number as set, while value() stops at the bar's maximum: 104 reads
    // back as 104 and 100.
    Form4->ProgressBar1->setPosition(104);
    EXPECT_EQ(Form4->ProgressBar1->value(), 100) << "above 100 shows full";
    EXPECT_EQ(Form4->ProgressBar1->Position(), 104);
    Form4->Close();
}

} // namespace
