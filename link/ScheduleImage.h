// The schedule image: the 46 characters in which both switching schedules travel to the device's
// schedule memory (after CmdScheduleWrite) and back (at the head of the schedule dump).
//
// Offsets 0..3 hold the every-day schedule, minute before hour: on minute, on hour, off minute, off
// hour. Then one DayRecord of six characters per day d (1 = Monday .. 7 = Sunday) from offset 6d - 2:
// on hour, on minute, day digit, off hour, off minute, day digit. Every character is one value in
// DigitCode. The hours of a day record carry marks: OnHourBias on every on hour, ActiveFlag on both
// hours of an active day.
//
// Decoding validates nothing and cannot fail: every character gives a value, whatever it holds. The
// day digits and everything from offset 45 on are never read.
#pragma once

#include <array>
#include <cstddef>
#include <string>

constexpr int OnHourBias = 32;
constexpr int ActiveFlag = 64;

struct DayRecord {
    int onHour = 0;
    int onMinute = 0;
    int offHour = 0;
    int offMinute = 0;
    bool active = false;
};

struct ScheduleImage {
    static constexpr std::size_t Length = 46;
    static constexpr int Days = 7;

    // The every-day schedule.
    int onHour = 0;
    int onMinute = 0;
    int offHour = 0;
    int offMinute = 0;
    // Monday first.
    std::array<DayRecord, Days> days{};
};

namespace Schedule {

// Where day d's record begins (d = 1 .. 7).
constexpr std::size_t DayRecordOffset(int d) {
    return static_cast<std::size_t>(6 * d - 2);
}

// The character that names day d in its record: "1" for Monday .. "7" for Sunday.
char DayDigit(int d);

// Whether an hour value carries ActiveFlag: true exactly for 64..127 (the division truncates toward
// zero), so a value of 128 or more carries no flag that can be told.
constexpr bool CarriesActiveFlag(int value) {
    return value / ActiveFlag == 1;
}

std::string Encode(const ScheduleImage& image);

// Reads offsets 0..44 of `chars`; fewer than 45 characters are refused with std::invalid_argument.
ScheduleImage Decode(const std::string& chars);

} // namespace Schedule
