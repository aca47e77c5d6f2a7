// A line that goes away (the device end of the pseudo-terminal closed) while a request waits for its
// answer, while the line is idle, and in the middle of a schedule upload.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "link/Unit2.h"
#include "platform/winapi/Sleep.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

class LineLost : public ScriptedLineTest {
protected:
    // Unplugs the device and lets the program notice.
    void Unplug() {
        // Closing the device's end is what the port sees as an unplugged line.
        com2.CloseMaster();
        ASSERT_TRUE(ProcessUntil([] { return !Form2->ComPort1->Connected(); }));
        // Lets whatever is still queued run after the port has closed, so that the message counts
        // taken next are final.
        ProcessEvents();
    }
    // Read from the port itself, so the tests compare against its wording without repeating it.
    static std::string LostLineMessage() { return Form2->ComPort1->LineLostError().what(); }
};

struct WaitingCase {
    const char* name;
    std::function<void()> request;
    // Chosen to fall short of what the request waits for, so the exchange is still open when the
    // line goes.
    std::string partialAnswer;
};

void PrintTo(const WaitingCase& row, std::ostream* os) {
    *os << row.name;
}

class LineLostWhileWaiting : public LineLost, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(LineLostWhileWaiting, ShowsOneBoxClosesTheProgressWindowAndSetsNormal) {
    GetParam().request();
    if (!GetParam().partialAnswer.empty())
        Answer(GetParam().partialAnswer);
    // No box may be there yet, so the one counted after unplugging comes from the loss.
    ASSERT_TRUE(errors.Messages().empty());

    Unplug();
    ASSERT_EQ(errors.Messages().size(), 1u);
    EXPECT_EQ(errors.Messages()[0], LostLineMessage());
    EXPECT_NE(errors.Messages()[0].find("A vonal megszakadt"), std::string::npos) << errors.Messages()[0];
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_EQ(Form2->ReceiveMode.str(), "normal");

    // The next write tells the same, and the loss is not told again on its own.
    Form3->Button4->click();
    ProcessEvents();
    ASSERT_EQ(errors.Messages().size(), 2u);
    // The second box comes from the ping's own write. A notice of the loss repeated by itself
    // would have made a third.
    EXPECT_EQ(errors.Messages()[1], LostLineMessage());
}

// The partial answers stop short: 20 of the dump's 50 characters, or 3 of the 6 that complete the
// system window's download. The stream counts as waiting even after the full frame "123", because
// it runs until it is stopped.
INSTANTIATE_TEST_SUITE_P(
    Requests, LineLostWhileWaiting,
    ::testing::Values(WaitingCase{"schedule_dump_20_characters_in", [] { Form6->Button2->click(); },
                                  "0123456789ABCDEFGHIJ"},
                      WaitingCase{"main_window_download", [] { Form1->Button4->click(); }, "1234"},
                      WaitingCase{"system_window_download", [] { Form2->Button3->click(); }, "123"},
                      WaitingCase{"ping", [] { Form3->Button4->click(); }, ""},
                      WaitingCase{"time_stream", [] { Form3->Button1->click(); }, "1234"}),
    [](const auto& row) { return std::string(row.param.name); });

struct IdleCase {
    const char* name;
    std::function<void()> before;
    std::string answer;
};

void PrintTo(const IdleCase& row, std::ostream* os) {
    *os << row.name;
}

class LineLostWhileIdle : public LineLost, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(LineLostWhileIdle, StaysSilentUntilTheNextWrite) {
    // The comma operator runs the exchange's first step before the mode is read, so this is the
    // mode the request left, not the one before it. The answer comes later and must not change it
    // either.
    const std::string modeBefore = (GetParam().before(), Form2->ReceiveMode.str());
    if (!GetParam().answer.empty())
        Answer(GetParam().answer);
    ASSERT_TRUE(errors.Messages().empty());

    Unplug();
    EXPECT_TRUE(errors.Messages().empty());
    // With no request open, the loss neither shows a box nor resets the mode.
    EXPECT_EQ(Form2->ReceiveMode.str(), modeBefore);

    Form3->Button4->click();
    // The loss kept quiet until now is told by the first write that meets it.
    ASSERT_EQ(errors.Messages().size(), 1u);
    EXPECT_EQ(errors.Messages()[0], LostLineMessage());
}

// In these cases nothing is awaited when the line goes: nothing was asked, the answer came in
// full, the stream was stopped, or the command has no answer to wait for.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, LineLostWhileIdle,
    ::testing::Values(IdleCase{"nothing_sent_yet", [] {}, ""},
                      IdleCase{"system_download_answered", [] { Form2->Button3->click(); }, "123135"},
                      IdleCase{"schedule_dump_taken", [] { Form6->Button2->click(); }, std::string(50, '0')},
                      IdleCase{"ping_answered", [] { Form3->Button4->click(); }, "\xFF"},
                      IdleCase{"stream_stopped",
                               [] {
                                   Form3->Button1->click();
                                   Form3->Button2->click();
                               },
                               ""},
                      IdleCase{"diagnostics_closed",
                               [] {
                                   Form3->Button1->click();
                                   Form3->Button3->click();
                               },
                               ""},
                      IdleCase{"output_switched", [] { Form3->Button5->click(); }, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The device goes away at the tenth pause of the upload; the write after it meets the loss.
class LineLostDuringUpload : public LineLost, public ::testing::WithParamInterface<bool> {};

TEST_P(LineLostDuringUpload, TheFirstBoxNamesTheLostLine) {
    const bool dumpWaiting = GetParam();
    // Leaves a dump request unanswered, so the upload starts while a download is still waiting.
    if (dumpWaiting)
        Form6->Button2->click();
    int pauses = 0;
    // The upload pauses between its writes, and the hook counts those pauses. Closing at exactly
    // the tenth breaks the line between two writes, at the same place in each run.
    winapi::SetSleepHook([&](unsigned int) {
        if (++pauses == 10)
            com2.CloseMaster();
    });
    // The upload runs inside this click, so its error box has been recorded when the call returns.
    Form6->Button1->click();
    ASSERT_FALSE(errors.Messages().empty()) << "the upload went on over a lost line";
    EXPECT_EQ(errors.Messages()[0], LostLineMessage());
    ASSERT_TRUE(ProcessUntil([] { return !Form2->ComPort1->Connected(); }));
    ProcessEvents();
    // The failed write has already shown the error, so the notice that follows from the event loop
    // must not add a second box, even with a dump waiting.
    EXPECT_EQ(errors.Messages().size(), 1u) << "the loss is told once";

    if (dumpWaiting) {
        EXPECT_FALSE(Form4->isVisible()) << "the download that waited has ended";
        EXPECT_EQ(Form2->ReceiveMode.str(), "normal");
    } else {
        EXPECT_TRUE(Form4->isVisible()) << "a failed upload leaves its progress window";
        // Without a waiting request the loss does not reset anything, so the mode stays empty as
        // the upload left it.
        EXPECT_EQ(Form2->ReceiveMode.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, LineLostDuringUpload, ::testing::Values(false, true), [](const auto& row) {
    return row.param ? "schedule_dump_waiting" : "nothing_waiting";
});

} // namespace
