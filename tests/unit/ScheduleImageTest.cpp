/*
 * Checks the character image in which a weekly schedule travels to and from the device. Encoding
 * is compared with hand-computed codes and then decoded back, one test walks through each hour and
 * minute of a day, and the decoding tests start from the all-zero image and change single
 * characters to values the encoder would not write. The comparison and print operators at the top
 * let GoogleTest compare whole schedules and show them readably on failure.
 */
#include "link/ScheduleImage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// These operators stay outside the unnamed namespace because GoogleTest finds them by
// argument-dependent lookup, which searches the namespace of the record types themselves.
bool operator==(const DayRecord& a, const DayRecord& b) {
    return a.onHour == b.onHour && a.onMinute == b.onMinute && a.offHour == b.offHour &&
           a.offMinute == b.offMinute && a.active == b.active;
}

bool operator==(const ScheduleImage& a, const ScheduleImage& b) {
    return a.onHour == b.onHour && a.onMinute == b.onMinute && a.offHour == b.offHour &&
           a.offMinute == b.offMinute && a.days == b.days;
}

std::ostream& operator<<(std::ostream& os, const DayRecord& d) {
    return os << d.onHour << ":" << d.onMinute << "-" << d.offHour << ":" << d.offMinute
              << (d.active ? " active" : " inactive");
}

std::ostream& operator<<(std::ostream& os, const ScheduleImage& s) {
    os << "every day " << s.onHour << ":" << s.onMinute << "-" << s.offHour << ":" << s.offMinute;
    for (const DayRecord& d : s.days)
        os << " | " << d;
    return os;
}

namespace {

// Going through unsigned char keeps codes from 128 up positive where char is signed, and integers
// make a failure print numbers instead of unprintable characters. A range past the end is cut
// short, which then shows up as a size mismatch.
std::vector<int> Codes(const std::string& chars, std::size_t from, std::size_t count) {
    std::vector<int> codes;
    for (std::size_t i = from; i < from + count && i < chars.size(); ++i)
        codes.push_back(static_cast<unsigned char>(chars[i]));
    return codes;
}

std::string FromCodes(const std::vector<int>& codes) {
    std::string chars;
    for (int c : codes)
        chars += static_cast<char>(c);
    return chars;
}

// ---------------------------------------------------------------------------------------------------
// Encoding, and decoding what was encoded

struct EncodeCase {
    const char* name;
    ScheduleImage image;
    std::size_t offset;
    std::vector<int> codes; // expected from `offset` on
};

ScheduleImage EveryDay(int onHour, int onMinute, int offHour, int offMinute) {
    ScheduleImage s;
    s.onHour = onHour;
    s.onMinute = onMinute;
    s.offHour = offHour;
    s.offMinute = offMinute;
    return s;
}

// An otherwise empty schedule with day d (1 = Monday) set.
ScheduleImage Day(int d, DayRecord record) {
    ScheduleImage s;
    s.days[d - 1] = record;
    return s;
}

// Four characters for the every-day times, then six per day: on hour, on minute, day digit, off
// hour, off minute, day digit. That makes 4 + 7 * 6 = 46. Values are offset by 48, and a day's on
// hour carries 32 more, hence 80 for hour 0.
std::vector<int> AllZeroCodes() {
    std::vector<int> codes = {48, 48, 48, 48};
    for (int d = 1; d <= 7; ++d)
        codes.insert(codes.end(), {80, 48, 48 + d, 48, 48, 48 + d});
    return codes;
}

class ScheduleImageEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ScheduleImageEncode, WritesTheCodesAndDecodesBack) {
    const EncodeCase& c = GetParam();
    const std::string chars = Schedule::Encode(c.image);
    ASSERT_EQ(chars.size(), ScheduleImage::Length);
    EXPECT_EQ(Codes(chars, c.offset, c.codes.size()), c.codes);
    EXPECT_EQ(Schedule::Decode(chars), c.image);
}

// The every-day times go minute first, the day records hour first. An active day adds 64 to both
// of its hours: on hour 7 becomes 48 + 7 + 32 + 64 = 151 and off hour 18 becomes 48 + 18 + 64 =
// 130. Day d starts at offset 4 + 6 * (d - 1), so Wednesday is at 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleImageEncode,
    ::testing::Values(
        EncodeCase{"all_zeros", ScheduleImage{}, 0, AllZeroCodes()},
        EncodeCase{"every_day_6_30_to_22_15_minute_first", EveryDay(6, 30, 22, 15), 0, {78, 54, 63, 70}},
        EncodeCase{
            "monday_active_7_05_to_18_30", Day(1, {7, 5, 18, 30, true}), 4, {151, 53, 49, 130, 78, 49}},
        EncodeCase{"on_hour_0_inactive", Day(3, {0, 0, 0, 0, false}), 16, {80, 48, 51, 48}},
        EncodeCase{"on_hour_0_active", Day(3, {0, 0, 0, 0, true}), 16, {144, 48, 51, 112}},
        EncodeCase{"hours_23_active", Day(7, {23, 59, 23, 59, true}), 40, {167, 107, 55, 135, 107, 55}},
        EncodeCase{"hours_23_inactive", Day(4, {23, 0, 23, 0, false}), 22, {103, 48, 52, 71}},
        EncodeCase{"sunday_closes_the_image", Day(7, {9, 1, 2, 3, false}), 40, {89, 49, 55, 50, 51, 55}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ScheduleImage, EveryHourMinuteAndActiveStateComesBack) {
    for (int hour = 0; hour <= 23; ++hour) {
        for (int minute = 0; minute <= 59; ++minute) {
            ScheduleImage s = EveryDay(hour, minute, 23 - hour, 59 - minute);
            for (int d = 1; d <= 7; ++d) {
                // Each day a different pairing, so that a shifted offset cannot go unnoticed.
                const int h = (hour + d) % 24;
                const int m = (minute + 7 * d) % 60;
                s.days[d - 1] = {h, m, 23 - h, 59 - m, (hour + minute + d) % 2 == 0};
            }
            const std::string chars = Schedule::Encode(s);
            for (unsigned char c : chars)
                ASSERT_LT(c, 0xF0) << "no image character may look like a command byte";
            ASSERT_EQ(Schedule::Decode(chars), s) << "hour " << hour << " minute " << minute;
            // The second pass flips each flag, so each of these times is seen both active and
            // inactive.
            for (DayRecord& d : s.days)
                d.active = !d.active;
            ASSERT_EQ(Schedule::Decode(Schedule::Encode(s)), s) << "hour " << hour << " minute " << minute;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Decoding what the device may send

struct DecodeCase {
    const char* name;
    int onHourCode, offHourCode; // Monday's hours; minutes 48 ("0")
    DayRecord expected;
};

class ScheduleImageDecode : public ::testing::TestWithParam<DecodeCase> {};

// Offsets 4 and 7 are Monday's hours. After subtracting 48, a value from 64 to 127 carries the
// active flag, and the flag on either hour makes the day active: 151 gives 103, less 64 is 39,
// less 32 is hour 7. From 128 up there is no flag, so 176 gives 128, and only the on hour still
// loses 32, leaving 96. Nothing is clamped to real hours.
TEST_P(ScheduleImageDecode, HoursLoseOnlyTheMarksTheyCarry) {
    std::vector<int> codes = AllZeroCodes();
    codes[4] = GetParam().onHourCode;
    codes[7] = GetParam().offHourCode;
    const ScheduleImage s = Schedule::Decode(FromCodes(codes));
    EXPECT_EQ(s.days[0], GetParam().expected);
    for (int d = 2; d <= 7; ++d)
        EXPECT_EQ(s.days[d - 1], DayRecord{}) << "day " << d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleImageDecode,
    ::testing::Values(DecodeCase{"flag_on_both_hours", 151, 130, {7, 0, 18, 0, true}},
                      DecodeCase{"flag_on_the_on_hour_only", 151, 66, {7, 0, 18, 0, true}},
                      DecodeCase{"flag_on_the_off_hour_only", 87, 130, {7, 0, 18, 0, true}},
                      DecodeCase{"no_flag", 87, 66, {7, 0, 18, 0, false}},
                      DecodeCase{"on_hour_without_bias_is_kept", 55, 48, {7, 0, 0, 0, false}},
                      DecodeCase{"flag_at_value_127", 175, 175, {31, 0, 63, 0, true}},
                      DecodeCase{
                          "no_flag_from_value_128_on_hour_only_loses_bias", 176, 176, {96, 0, 128, 0, false}},
                      DecodeCase{"below_48_gives_negative_values", 0x20, 0x00, {-16, 0, -48, 0, false}},
                      DecodeCase{"code_255", 255, 255, {175, 0, 207, 0, false}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ScheduleImage, DayDigitsAndEverythingFromOffset45OnAreNotRead) {
    ScheduleImage s = EveryDay(6, 30, 22, 15);
    s.days[0] = {7, 5, 18, 30, true};
    s.days[6] = {23, 59, 0, 1, true};
    std::string chars = Schedule::Encode(s);
    for (int d = 1; d <= 7; ++d) {
        chars[Schedule::DayRecordOffset(d) + 2] = static_cast<char>(0xFF);
        chars[Schedule::DayRecordOffset(d) + 5] = '\0';
    }
    // The explicit length is needed because the literal contains a zero byte, at which a plain
    // conversion would stop.
    chars += std::string("\xFC\xFB\x00garbage", 10);
    EXPECT_EQ(Schedule::Decode(chars), s);
    // Sunday's record starts at offset 40 and its off minute sits at 44, the last character read.
    // So 45 characters are enough and 44 are rejected.
    EXPECT_EQ(Schedule::Decode(chars.substr(0, 45)), s) << "Sunday's second day digit is not needed";
    EXPECT_THROW(Schedule::Decode(chars.substr(0, 44)), std::invalid_argument);
}

} // namespace
