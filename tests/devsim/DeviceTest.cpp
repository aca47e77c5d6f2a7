/*
 * Checks the simulated clock device at its byte interface: command bytes and their payloads go in
 * through Feed, and answers, decoded state and log entries are compared with expectations. Time
 * moves through Advance, so seconds and rollovers are exact and no test waits. Two tables drive
 * the command and rollover tests, building a new Device for each row; the time stream, the
 * restarted second and the log have tests of their own because the order of several calls matters
 * there.
 */
#include "tools/devsim/Device.h"

#include "link/Protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;
using devsim::DateTime;
using devsim::Device;
using devsim::ScheduleMode;

namespace devsim {
// Lets gtest print DateTime in failure messages.
void PrintTo(const DateTime& t, std::ostream* os) {
    *os << ToString(t);
}
} // namespace devsim

namespace {

// Wednesday 15 May 2024, 12:34:56.
const DateTime Start{12, 34, 56, 15, 2, 4, 2024};

// Schedule memory of a new device: 4 bytes and seven groups of 6, together the 46 bytes of a full
// image. A read answers with these and four '0' filler bytes, 50 in all.
const std::string InitialSchedule = "0000P01001P02002P03003P04004P05005P06006P07007";

// A schedule image with bytes from the command range inside it.
std::string ImageWithCommandBytes() {
    // The length must match a full image. The special bytes stand at the first, an inner and the
    // last position, so a parser that looked for commands inside the payload would break the image
    // at either end or in between.
    std::string image(46, '0');
    image[0] = '\xFF';
    image[10] = '\xF0';
    image[45] = '\xFA';
    return image;
}

// 32 display characters that open with a plain byte and carry command-range bytes later on.
const std::string AboutText = std::string("Quorvel Clock1.0") + "BY: \xF5\xFF" + "          ";

// One row of the command table; a fresh Device is fed the chunks in order.
struct FeedCase {
    const char* name;
    std::vector<std::string> chunks; // fed one call each
    // Everything the device sends over all chunks, joined; which chunk caused which part is not
    // checked.
    std::string answer;
    // Expected CommandCount: payload bytes and stray bytes do not add to it.
    std::uint64_t commands;
    // Must be callable, since the test invokes it for every row; rows with nothing more to check
    // pass NoCheck.
    std::function<void(const Device&)> check;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FeedCase. A
// failure then shows the row's name.
void PrintTo(const FeedCase& c, std::ostream* os) {
    *os << c.name;
}

void NoCheck(const Device&) {}

// Returns a string so that + joins it to a literal; a bare char plus a literal would be pointer
// arithmetic.
std::string C(char command) {
    return std::string(1, command);
}

using namespace Protocol;

// Numbers travel as value + 0x30: 12:34:56 is sent as 0x3C 0x52 0x68, which is "<Rh", and the
// initial offset 185 as 0xE9. The rows copy InitialSchedule and AboutText during static
// initialization, so both must stay defined above this table.
const FeedCase FeedCases[] = {
    {"GetTimeAnswersWithInitialOffset", {C(CmdGetTime)}, "<Rh13\xE9", 1, NoCheck},
    {"SetTimeThenGetTime",
     {C(CmdSetTime) + "78913\x94" + C(CmdGetTime)},
     "78913\x94",
     2,
     [](const Device& d) {
         EXPECT_EQ(d.Now().hour, 7);
         EXPECT_EQ(d.Now().second, 9);
         // The last payload byte 0x94 is 148, and 148 - 48 gives 100.
         EXPECT_EQ(d.Offset(), 100);
     }},
    // Offset 192 travels as 0xF0: taken as a command it would swallow the 0xFE as its mode.
    {"PayloadByteInCommandRangeIsNoCommand",
     {C(CmdSetTime) + "00013\xF0" + C(CmdGetTime)},
     "00013\xF0",
     2,
     [](const Device& d) { EXPECT_EQ(d.Mode(), ScheduleMode::Off); }},
    {"BytesSplitAcrossFeedsAnywhere",
     {C(CmdSetTime), "7", "891", "3", "\x94" + C(CmdGetTime)},
     "78913\x94",
     2,
     NoCheck},
    {"GetDateOfTheStart", {C(CmdGetDate)}, "?35H", 1, NoCheck},
    {"SetDateThenGetDateIn2040",
     {C(CmdSetDate) + "M42X", C(CmdGetDate)},
     "M42X",
     2,
     [](const Device& d) {
         // 'M' is 0x4D, so the day is 77 - 48 = 29. Weekday and month count from 0 in DateTime but
         // travel one higher: '4' gives weekday 3 and '2' gives month 1, February. 'X' is 88 - 48
         // = 40, the year within the century.
         EXPECT_EQ(d.Now().day, 29);
         EXPECT_EQ(d.Now().weekday, 3);
         EXPECT_EQ(d.Now().month, 1);
         EXPECT_EQ(d.Now().year, 2040);
     }},
    {"Ping", {C(CmdPing)}, "\xFF", 1, NoCheck},
    {"StrayBytesAndF9AreIgnoredAndNotCounted",
     {std::string("A\xF9\x00\x7F", 4), C(CmdPing)},
     "\xFF",
     1,
     [](const Device& d) { EXPECT_EQ(d.Log().size(), 5u); }},
    {"ScheduleReadOfInitialMemory", {C(CmdScheduleRead)}, InitialSchedule + "0000", 1, NoCheck},
    {"ScheduleWriteEndReadReturnsImageAndFiller",
     {C(CmdScheduleWrite) + ImageWithCommandBytes() + C(CmdScheduleEnd), C(CmdScheduleRead)},
     ImageWithCommandBytes() + "0000",
     3,
     [](const Device& d) { EXPECT_EQ(d.Schedule(), ImageWithCommandBytes()); }},
    {"ScheduleWriteWithoutEndLeavesMemory",
     {C(CmdScheduleWrite) + ImageWithCommandBytes() + C(CmdScheduleRead)},
     InitialSchedule + "0000",
     2,
     NoCheck},
    {"ScheduleEndWithoutImageLeavesMemory",
     {C(CmdScheduleEnd) + C(CmdScheduleRead)},
     InitialSchedule + "0000",
     2,
     [](const Device& d) { EXPECT_NE(d.Log().front().find("without a complete image"), std::string::npos); }},
    {"ScheduleModeEveryDay",
     {C(CmdScheduleMode) + "1"},
     "",
     1,
     [](const Device& d) { EXPECT_EQ(d.Mode(), ScheduleMode::EveryDay); }},
    {"ScheduleModeOffIsD2",
     {C(CmdScheduleMode) + "2" + C(CmdScheduleMode) + "\xD2"},
     "",
     2,
     [](const Device& d) { EXPECT_EQ(d.Mode(), ScheduleMode::Off); }},
    {"UnknownScheduleModeKeepsMode",
     {C(CmdScheduleMode) + "2" + C(CmdScheduleMode) + "0"},
     "",
     2,
     [](const Device& d) { EXPECT_EQ(d.Mode(), ScheduleMode::SevenDay); }},
    {"OutputActiveThenUnknownKeepsIt",
     {C(CmdSetOutput) + "d" + C(CmdSetOutput) + "x"},
     "",
     2,
     [](const Device& d) { EXPECT_TRUE(d.OutputActive()); }},
    {"OutputInactive",
     {C(CmdSetOutput) + "d" + C(CmdSetOutput) + "0"},
     "",
     2,
     [](const Device& d) { EXPECT_FALSE(d.OutputActive()); }},
    {"DisplayBeginThenDirectCharacters",
     {C(CmdDisplayBegin) + AboutText},
     "",
     1,
     [](const Device& d) {
         // The text's 0xF5 and 0xFF must land in the second line as characters; the expected count
         // of 1 shows that neither ran as a command.
         EXPECT_TRUE(d.DisplayTaken());
         EXPECT_EQ(d.Line1(), AboutText.substr(0, 16));
         EXPECT_EQ(d.Line2(), AboutText.substr(16));
     }},
    {"DirectCharactersSplitRightAfterBegin",
     {C(CmdDisplayBegin), AboutText.substr(0, 1), AboutText.substr(1), C(CmdPing)},
     "\xFF",
     2,
     [](const Device& d) { EXPECT_EQ(d.Line2(), AboutText.substr(16)); }},
    {"DisplayBeginThenFrame",
     {C(CmdDisplayBegin) + C(CmdDisplayFrame) + AboutText},
     "",
     2,
     [](const Device& d) {
         EXPECT_EQ(d.Line1(), AboutText.substr(0, 16));
         // The 32 characters count as a single write, not one per byte or line.
         EXPECT_EQ(d.DisplayWrites(), 1u);
     }},
    {"DisplayBeginThenCommand",
     {C(CmdDisplayBegin) + C(CmdPing)},
     "\xFF",
     2,
     [](const Device& d) {
         // The display stays taken although a command came in place of the characters.
         EXPECT_TRUE(d.DisplayTaken());
         EXPECT_EQ(d.DisplayWrites(), 0u);
     }},
    // Only the first byte after 0xF3 may open display characters.
    {"PlainByteLaterThanFirstAfterBeginIsStray",
     {C(CmdDisplayBegin) + C(CmdPing) + "A"},
     "\xFF",
     2,
     [](const Device& d) { EXPECT_EQ(d.DisplayWrites(), 0u); }},
    {"DisplayEndKeepsLines",
     {C(CmdDisplayBegin) + AboutText + C(CmdDisplayEnd)},
     "",
     2,
     [](const Device& d) {
         // Ending gives the display back but does not clear the text.
         EXPECT_FALSE(d.DisplayTaken());
         EXPECT_EQ(d.Line1(), AboutText.substr(0, 16));
     }},
};

class DeviceFeed : public ::testing::TestWithParam<FeedCase> {};

TEST_P(DeviceFeed, AnswersAndState) {
    const FeedCase& c = GetParam();
    Device device(Start, devsim::SteadyClock::time_point());
    std::string answer;
    for (const auto& chunk : c.chunks)
        answer += device.Feed(chunk);
    // Compared as hex because answers hold bytes above 0x7F that would be unreadable in a failure
    // message.
    EXPECT_EQ(devsim::Hex(answer), devsim::Hex(c.answer));
    EXPECT_EQ(device.CommandCount(), c.commands);
    c.check(device);
}

INSTANTIATE_TEST_SUITE_P(Commands, DeviceFeed, ::testing::ValuesIn(FeedCases),
                         [](const ::testing::TestParamInfo<FeedCase>& row) { return row.param.name; });

// One clock step: the device starts at `from`, advances once by `elapsed` and must then show `to`.
struct RolloverCase {
    const char* name;
    DateTime from;
    std::chrono::seconds elapsed;
    DateTime to;
};

// Fields run hour, minute, second, day, weekday, month, year, with weekday 0 for Monday and month
// 0 for January. In the last row weekday 9 becomes (9 + 1) % 7 = 3, while day 40 and month 20
// simply restart and the year goes up by one.
const RolloverCase RolloverCases[] = {
    {"NewYear", {23, 59, 59, 31, 1, 11, 2030}, 1s, {0, 0, 0, 1, 2, 0, 2031}},
    {"SundayToMonday", {23, 59, 59, 19, 6, 4, 2024}, 1s, {0, 0, 0, 20, 0, 4, 2024}},
    {"IntoLeapDay", {23, 59, 59, 28, 2, 1, 2024}, 1s, {0, 0, 0, 29, 3, 1, 2024}},
    {"OutOfLeapDay", {23, 59, 59, 29, 3, 1, 2024}, 1s, {0, 0, 0, 1, 4, 2, 2024}},
    {"NoLeapDayIn2023", {23, 59, 59, 28, 1, 1, 2023}, 1s, {0, 0, 0, 1, 2, 2, 2023}},
    {"NoLeapDayIn2100", {23, 59, 59, 28, 6, 1, 2100}, 1s, {0, 0, 0, 1, 0, 2, 2100}},
    {"LeapDayIn2000", {23, 59, 59, 28, 0, 1, 2000}, 1s, {0, 0, 0, 29, 1, 1, 2000}},
    {"ThirtyDayMonth", {23, 59, 59, 30, 1, 3, 2024}, 1s, {0, 0, 0, 1, 2, 4, 2024}},
    {"MinutesIntoHour", {10, 58, 59, 15, 2, 4, 2024}, 61s, {11, 0, 0, 15, 2, 4, 2024}},
    {"WholeDayAcrossYearEnd", {12, 0, 0, 31, 1, 11, 2024}, 86400s, {12, 0, 0, 1, 2, 0, 2025}},
    // Values the manager may set; the next rollover brings them back.
    {"TimeOutOfRange", {24, 60, 60, 15, 2, 4, 2024}, 1s, {0, 0, 0, 16, 3, 4, 2024}},
    {"DateOutOfRange", {23, 59, 59, 40, 9, 20, 2024}, 1s, {0, 0, 0, 1, 3, 0, 2025}},
};

void PrintTo(const RolloverCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceRollover : public ::testing::TestWithParam<RolloverCase> {};

TEST_P(DeviceRollover, Advances) {
    const RolloverCase& c = GetParam();
    Device device(c.from, devsim::SteadyClock::time_point());
    device.Advance(c.elapsed);
    EXPECT_EQ(device.Now(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Clock, DeviceRollover, ::testing::ValuesIn(RolloverCases),
                         [](const ::testing::TestParamInfo<RolloverCase>& row) { return row.param.name; });

TEST(DeviceTimeStream, OneFramePerSecondWhileStreaming) {
    Device device(Start, devsim::SteadyClock::time_point());
    EXPECT_EQ(device.Advance(1s), "") << "no frames before 0xF8";
    device.Feed(C(CmdTimeStreamStart));
    EXPECT_TRUE(device.Streaming());
    EXPECT_EQ(device.Advance(500ms), "");
    // Two half seconds add up to one. The clock already stood at 57 from the first Advance, so
    // this frame carries 58, which is 'j'.
    EXPECT_EQ(device.Advance(500ms), "<Rj");
    // A longer step yields a frame for each second passed: 12:34:59 as "<Rk", then 12:35:00 as
    // "<S0".
    EXPECT_EQ(device.Advance(2s), "<Rk<S0");
    device.Feed(C(CmdTimeStreamStop));
    EXPECT_EQ(device.Advance(1s), "");
    EXPECT_EQ(device.Feed(C(CmdGetTime)).substr(0, 3), "<S1") << "the clock runs on without the stream";
}

// Setting the time drops the 900 ms already gathered. Were they kept, the next 900 ms would make
// 1.8 s and second 1 would come too early.
TEST(DeviceTimeStream, SetTimeRestartsTheSecond) {
    Device device(Start, devsim::SteadyClock::time_point());
    device.Advance(900ms);
    device.Feed(C(CmdSetTime) + "00013\xE9");
    device.Advance(900ms);
    EXPECT_EQ(device.Now().second, 0);
    device.Advance(100ms);
    EXPECT_EQ(device.Now().second, 1);
}

// The display text gets an entry of its own after the display-begin entry, and only that text
// entry counts as a display entry.
TEST(DeviceLog, NamesCommandsAndEscapesDisplayBytes) {
    Device device({0, 0, 0, 1, 0, 0, 2024}, devsim::SteadyClock::time_point());
    device.Feed(C(CmdGetTime) + C(CmdScheduleMode) + "1" + C(CmdDisplayBegin) + AboutText);
    const std::vector<std::string> expected = {
        "FE get-time -> 30 30 30 31 33 E9",
        "F0 schedule-mode every-day",
        "F3 display-begin",
        "display |Quorvel Clock1.0|BY: \\xF5\\xFF          |",
    };
    EXPECT_EQ(device.Log(), expected);
    EXPECT_TRUE(devsim::IsDisplayEntry(device.Log().back()));
    EXPECT_FALSE(devsim::IsDisplayEntry(device.Log()[2]));
}

} // namespace
