// The display relay of the main window with the scripted stand-in of the player and the real serial
// component on a pseudo-terminal.
#include "console/Unit1.h"
#include "link/Unit2.h"
#include "relay/DisplayRelay.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedPlayer.h"

#include <gtest/gtest.h>

namespace {

// Fifteen blanks and one title character fill the 16-character first line, which is how a title
// begins to scroll in from the right.
const std::string Blanks15(15, ' ');

// Drives the tick handler by hand in most tests and compares the bytes written, the window's state
// and the relay's globals. The real timer is used where starting or stopping it is the point.
class MediaRelay : public ScriptedLineTest {
protected:
    void SetUp() override {
        ScriptedLineTest::SetUp();
        // A skip inside the base's SetUp returns from that function alone, so this one has to stop
        // by itself.
        if (IsSkipped())
            return;
        // The relay's values start empty with every run of the program.
        ScrollText.clear();
        ScrollPos = 0;
        DisplayLine1.clear();
        DisplayLine2.clear();
        // These answers make the second line "44khz 128K 3:3  ": 185 - 2 = 183 seconds are left,
        // and two blanks pad the line to 16 characters.
        player.SetCaption("1. Artist - Song - Winamp");
        player.SetRates(44, 128);
        player.SetTimes(2500, 185);
    }
    // Switches the relay on; its timer is then stopped so that the test makes the ticks itself.
    void SwitchOn() {
        Form1->CheckBox1->setChecked(true);
        Form1->Timer2->setEnabled(false);
    }
    void Tick() {
        vcl::RunGuarded([] { Form1->Timer2Timer(Form1->Timer2); });
    }
    // The transcript of one frame of the two lines.
    static std::string Frame(const std::string& line1, const std::string& line2) {
        // One command byte and 32 characters, with a pause of 10 after each byte, the last one
        // included.
        std::string t = "F1 pause 10";
        for (char c : line1 + line2)
            t += " " + Hex(std::string(1, c)) + " pause 10";
        return t;
    }
    std::vector<bool> RelayMenusEnabled() {
        return {Form1->Diagnosztika1->isEnabled(), Form1->About1->isEnabled(), Form1->Rendszer1->isEnabled(),
                Form1->Idzts1->menuAction()->isEnabled()};
    }

    ScriptedPlayer player;
};

TEST_F(MediaRelay, SwitchingOnDisablesTheMenusTakesTheDisplayAndStartsTheTimer) {
    std::vector<QString> disabled;
    // Listening to the change signal catches the order in which the menus are disabled, which a
    // look at their final state could not show.
    for (QAction* a : {Form1->Diagnosztika1, Form1->About1, Form1->Rendszer1, Form1->Idzts1->menuAction()})
        QObject::connect(a, &QAction::changed, Form1, [&disabled, a] {
            if (!a->isEnabled())
                disabled.push_back(a->text());
        });
    Form1->CheckBox1->setChecked(true);
    EXPECT_EQ(disabled, (std::vector<QString>{"Diagnosztika", "About", "Rendszer", "Idozités"}));
    EXPECT_EQ(transcript->Text(), "F3 pause 10");
    EXPECT_TRUE(Form1->Timer2->Enabled());
    EXPECT_TRUE(Form1->Edit1->isHidden()) << "shown only by the first sending tick";

    // The timer's first tick sends the first frame.
    ASSERT_TRUE(ProcessUntil([&] { return !DisplayLine2.empty(); }));
    EXPECT_EQ(transcript->Text(), "F3 pause 10 " + Frame(Blanks15 + "A", "44khz 128K 3:3  "));
    EXPECT_FALSE(Form1->Edit1->isHidden());
    EXPECT_EQ(Form1->Edit1->text(), QString::fromStdString(Blanks15 + "A"));
}

TEST_F(MediaRelay, SwitchingOffGivesTheDisplayBackAfterItsPause) {
    SwitchOn();
    Tick();
    transcript->Clear();
    // A text the relay does not write, so that " Nincs hiba" afterwards proves the status line was
    // set by switching off.
    Form1->StatusBar1->setSimpleText("x");
    Form1->CheckBox1->setChecked(false);
    EXPECT_EQ(RelayMenusEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " Nincs hiba");
    EXPECT_TRUE(Form1->Edit1->isHidden());
    EXPECT_FALSE(Form1->Timer2->Enabled());
    // The order counts: the pause comes before the byte that gives the display back.
    EXPECT_EQ(transcript->Text(), "pause 500 F2");
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MediaRelay, NoPlayerOrAPausedOneGetsItsRefusalAndNothingIsSent) {
    SwitchOn();
    transcript->Clear();
    player.SetPresent(false);
    Tick();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " A Művelethez a Winampnak futnia kell");
    EXPECT_TRUE(Form1->Edit1->isHidden());

    player.SetPresent(true);
    // A tick that does send, so that Edit1 is visible and ScrollPos is 1 before the player is
    // paused. The refusal must leave both as they are.
    Tick();
    const QString shown = Form1->Edit1->text();
    player.SetPlayingState(PlayerMessage::Paused);
    Tick();
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " A Művelethez a Winampnak PLAY módban kell lennie");
    EXPECT_FALSE(Form1->Edit1->isHidden());
    EXPECT_EQ(Form1->Edit1->text(), shown);
    EXPECT_EQ(ScrollPos, 1) << "a refused tick does not scroll";

    transcript->Clear();
    player.SetPlayingState(PlayerMessage::Playing);
    Tick();
    // The scroll resumes from position 1: one blank has gone from the left and "r" has followed
    // "A".
    EXPECT_EQ(transcript->Text(), Frame(Blanks15.substr(1) + "Ar", "44khz 128K 3:3  "));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), " A Művelethez a Winampnak PLAY módban kell lennie")
        << "a sending tick leaves the refusal text";
}

TEST_F(MediaRelay, CommandRangeCharactersOfTheTitleGoOutUnchanged) {
    player.SetCaption("1. \xF6t - Winamp"); // "öt"
    SwitchOn();
    // After this tick just the first title character is in the line. The second tick brings in the
    // "t", so the transcript is cleared in between.
    Tick();
    transcript->Clear();
    Tick();
    // F6 is sent as plain text although it lies among the bytes used as commands, such as F1 and
    // F3. The line counts bytes: 14 blanks, F6 and "t" make 16.
    EXPECT_EQ(transcript->Text(), Frame(Blanks15.substr(1) + "\xF6t", "44khz 128K 3:3  "));
    EXPECT_EQ(Form1->Edit1->text(), QString::fromStdString(Blanks15.substr(1) + "öt")) << "shown decoded";
}

TEST_F(MediaRelay, SwitchedOffAndOnItGoesOnWhereItStopped) {
    SwitchOn();
    Tick();
    Tick();
    Form1->CheckBox1->setChecked(false);
    SwitchOn();
    transcript->Clear();
    Tick();
    // Two ticks before the switch and one after make 3, so switching on does not start the title
    // again. The line has 13 blanks left before "Art".
    EXPECT_EQ(ScrollPos, 3);
    EXPECT_EQ(DisplayLine1, Blanks15.substr(2) + "Art");
}

// The status line is left as it was: " Nincs hiba" there would contradict the error box.
TEST_F(MediaRelay, ALineThatFailsSwitchesTheRelayOffWithOneReport) {
    SwitchOn();
    // A refused tick puts its text in the status line first, which gives the failure something
    // that it must not overwrite.
    player.SetPlayingState(PlayerMessage::Paused);
    Tick();
    player.SetPlayingState(PlayerMessage::Playing);
    const QString refusal = Form1->StatusBar1->SimpleText();
    // SwitchOn stopped the timer; it has to run again so that the failing write happens in a real
    // tick.
    Form1->Timer2->setEnabled(true);
    Form2->ComPort1->Close();
    ASSERT_TRUE(ProcessUntil([] { return !Form1->CheckBox1->Checked(); }));
    // Longer than the relay's 500 ms between ticks, so a timer left running would have time to
    // raise a second report.
    ProcessEvents(std::chrono::milliseconds(600));
    EXPECT_EQ(errors.Messages().size(), 1u);
    EXPECT_FALSE(Form1->Timer2->Enabled());
    EXPECT_TRUE(Form1->Edit1->isHidden());
    EXPECT_EQ(RelayMenusEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), refusal);
}

// The failure comes while the box is being ticked, before any frame. The box must fall back, the
// menus must be usable again and the earlier status text must stay.
TEST_F(MediaRelay, SwitchingOnWithTheLineClosedReportsOnceAndStaysOff) {
    Form1->StatusBar1->setSimpleText("Hiba! Az adatküldést meg kell szüntetni");
    Form2->ComPort1->Close();
    Form1->CheckBox1->setChecked(true);
    EXPECT_EQ(errors.Messages().size(), 1u);
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_FALSE(Form1->Timer2->Enabled());
    EXPECT_EQ(RelayMenusEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Form1->StatusBar1->SimpleText(), "Hiba! Az adatküldést meg kell szüntetni");
}

TEST_F(MediaRelay, ExitWithTheRelayOnGivesTheDisplayBackFirst) {
    SwitchOn();
    transcript->Clear();
    Form1->Show();
    Form1->Kilp1->trigger();
    // The same bytes as when the box is unticked. The transcript was cleared after switching on,
    // so they come from the exit alone.
    EXPECT_EQ(transcript->Text(), "pause 500 F2");
    EXPECT_FALSE(Form1->isVisible());
}

// The window's own close box must end the relay just as the menu's exit does.
TEST_F(MediaRelay, CaptionBoxWithTheRelayOnGivesTheDisplayBackFirst) {
    SwitchOn();
    transcript->Clear();
    Form1->Show();
    PressCaptionBox(Form1);
    EXPECT_EQ(transcript->Text(), "pause 500 F2");
    EXPECT_FALSE(Form1->isVisible());
}

} // namespace
