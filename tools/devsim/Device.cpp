/*
 * Simulates the clock device at the far end of the line. Feed runs each byte through a small state
 * machine that collects a command and its payload, then Execute changes the device state and
 * appends any reply to the answer. Tick is the other entry point: it turns elapsed steady time
 * into whole clock seconds and, while streaming is on, into time frames. Both work on the same
 * clock reading, so a set-time command shows in the next frame. What was received is also written
 * to a log that tests and tools can read.
 */
#include "tools/devsim/Device.h"

#include "link/Protocol.h"

#include <cstdio>
#include <ctime>

namespace devsim {

namespace {

using namespace std::chrono_literals;

// Where char is signed, 0xF3 would be negative and compare below 0xF0, so each command byte would
// be taken for a stray one.
unsigned Code(char c) {
    return static_cast<unsigned char>(c);
}

std::string CommandTag(char command) {
    char tag[4];
    std::snprintf(tag, sizeof tag, "%02X", Code(command));
    return tag;
}

std::size_t DisplayFrameLength() {
    return static_cast<std::size_t>(Protocol::PayloadLength(Protocol::CmdDisplayFrame));
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Months count from 0, so February is 1. A month outside 0 to 11 can arrive from the manager and
// gets 31 days, which keeps the table index in range and the clock running.
int DaysInMonth(int month, int year) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 0 || month > 11)
        return 31;
    return month == 1 && IsLeapYear(year) ? 29 : days[month];
}

// What the device holds before any schedule is written: the image of an all-zero schedule.
std::string InitialSchedule() {
    std::string image = "0000";
    // 'P' is '0' plus 32, the mark a day's on hour carries even at hour 0. The seven records bring
    // the image to 46 characters.
    for (int d = 1; d <= 7; ++d) {
        const char day = static_cast<char>('0' + d);
        image += {'P', '0', day, '0', '0', day};
    }
    return image;
}

// The dump carries four characters after the image that the device does not use.
const char* const ScheduleDumpFiller = "0000";

} // namespace

DateTime DateTime::LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime now;
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second would otherwise read as 60
    now.day = tm.tm_mday;
    // Adding 6 instead of subtracting 1 keeps the remainder from going negative: Sunday 0 becomes
    // 6 and Monday 1 becomes 0.
    now.weekday = (tm.tm_wday + 6) % 7; // tm counts from Sunday
    now.month = tm.tm_mon;
    now.year = tm.tm_year + 1900;
    return now;
}

bool operator==(const DateTime& a, const DateTime& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.day == b.day &&
           a.weekday == b.weekday && a.month == b.month && a.year == b.year;
}

std::string ToString(const DateTime& t) {
    // Fields may hold unusual values, so the size allows for seven integers of 11 characters, 14
    // characters of fixed text and the terminator, 92 in all.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d weekday %d", t.year, t.month + 1, t.day,
                  t.hour, t.minute, t.second, t.weekday);
    return text;
}

const char* ToString(ScheduleMode mode) {
    switch (mode) {
    case ScheduleMode::Off:
        return "off";
    case ScheduleMode::EveryDay:
        return "every-day";
    case ScheduleMode::SevenDay:
        return "seven-day";
    }
    return "?";
}

std::string Printable(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        const unsigned u = Code(c);
        // Escaping '|' as \x7C keeps the separators that WriteDisplay adds to a log entry
        // unambiguous.
        if (u >= 0x20 && u < 0x7F && c != '\\' && c != '|') {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            text += escaped;
        }
    }
    return text;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += CommandTag(c);
    }
    return text;
}

bool IsDisplayEntry(const std::string& entry) {
    // Searching backwards from position 0 can only match at the start. The prefix has to stay the
    // same as the one WriteDisplay logs; the display-frame entry begins with its command tag and
    // does not match.
    return entry.rfind("display |", 0) == 0;
}

Device::Device() : Device(DateTime::LocalNow(), SteadyClock::now()) {}

Device::Device(const DateTime& start, SteadyClock::time_point now)
    : now_(start), last_(now), line1_(DisplayFrameLength() / 2, ' '), line2_(DisplayFrameLength() / 2, ' '),
      schedule_(InitialSchedule()) {}

// All progress is kept in members, so a command split over several calls continues where it
// stopped. Payload bytes are not examined, so one of 0xF0 or above counts as data there and not as
// a new command.
std::string Device::Feed(const std::string& bytes) {
    std::string answer;
    for (char c : bytes) {
        switch (reading_) {
        case Reading::Payload:
            payload_ += c;
            if (payload_.size() == need_) {
                reading_ = Reading::Command;
                if (directDisplay_)
                    WriteDisplay(payload_);
                else
                    Execute(command_, payload_, answer);
            }
            break;
        case Reading::FirstAfterBegin:
            // Set before the byte is handled, because TakeCommandByte may itself move on to
            // Payload or, through Execute, back to FirstAfterBegin; resetting afterwards would
            // lose that.
            reading_ = Reading::Command;
            if (Code(c) < 0xF0) {
                // The about window writes its two lines straight after taking the display.
                directDisplay_ = true;
                need_ = DisplayFrameLength();
                // The byte just read is already the first display character, so it has to start
                // the payload.
                payload_.assign(1, c);
                reading_ = Reading::Payload;
                break;
            }
            TakeCommandByte(c, answer);
            break;
        case Reading::Command:
            TakeCommandByte(c, answer);
            break;
        }
    }
    return answer;
}

void Device::TakeCommandByte(char c, std::string& answer) {
    if (Code(c) < 0xF0) {
        Note("stray byte " + CommandTag(c) + " ignored");
        return;
    }
    const int length = Protocol::PayloadLength(c);
    if (length < 0) {
        Note(CommandTag(c) + " unknown command ignored");
        return;
    }
    // Must run at once: the Payload state checks for completion only after adding a byte, so a
    // length of 0 would never be met.
    if (length == 0) {
        Execute(c, std::string(), answer);
        return;
    }
    command_ = c;
    // A direct display write leaves this flag set; without the reset the next payload would go to
    // the display instead of to Execute.
    directDisplay_ = false;
    need_ = static_cast<std::size_t>(length);
    payload_.clear();
    reading_ = Reading::Payload;
}

// Expects p to have exactly the length the protocol table gives for the command, since the
// handlers index it without checking. A command counts even if its value is refused, as with an
// unknown schedule mode, which is logged and leaves the old mode in place.
void Device::Execute(char command, const std::string& p, std::string& answer) {
    ++commands_;
    const std::string tag = CommandTag(command);
    char text[128];
    switch (command) {
    case Protocol::CmdScheduleMode:
        if (p[0] == Protocol::ScheduleModeEveryDay) {
            mode_ = ScheduleMode::EveryDay;
        } else if (p[0] == Protocol::ScheduleModeSevenDay) {
            mode_ = ScheduleMode::SevenDay;
        } else if (p[0] == Protocol::ScheduleModeOff) {
            mode_ = ScheduleMode::Off;
        } else {
            Note(tag + " schedule-mode unknown mode " + CommandTag(p[0]) + ", kept " + ToString(mode_));
            return;
        }
        Note(tag + " schedule-mode " + ToString(mode_));
        return;
    case Protocol::CmdDisplayFrame:
        Note(tag + " display-frame");
        WriteDisplay(p);
        return;
    case Protocol::CmdDisplayEnd:
        displayTaken_ = false;
        Note(tag + " display-end");
        return;
    case Protocol::CmdDisplayBegin:
        displayTaken_ = true;
        reading_ = Reading::FirstAfterBegin;
        Note(tag + " display-begin");
        return;
    case Protocol::CmdSetDate:
        // Values are stored as decoded, without a range check; StepDay brings them back into range
        // later.
        now_.day = DigitCode::ToValue(p[0]);
        now_.weekday = DigitCode::ToIndex(p[1]);
        now_.month = DigitCode::ToIndex(p[2]);
        now_.year = DigitCode::ToYear(p[3]);
        std::snprintf(text, sizeof text, " set-date day %d weekday %d month %d year %d", now_.day,
                      now_.weekday, now_.month, now_.year);
        Note(tag + text);
        return;
    case Protocol::CmdGetDate: {
        const std::string reply = {DigitCode::FromValue(now_.day), DigitCode::FromIndex(now_.weekday),
                                   DigitCode::FromIndex(now_.month), DigitCode::FromYear(now_.year)};
        answer += reply;
        Note(tag + " get-date -> " + Hex(reply));
        return;
    }
    case Protocol::CmdSetOutput:
        if (p[0] == Protocol::OutputActive) {
            outputActive_ = true;
        } else if (p[0] == Protocol::OutputInactive) {
            outputActive_ = false;
        } else {
            Note(tag + " set-output unknown state " + CommandTag(p[0]) + ", kept " +
                 (outputActive_ ? "active" : "inactive"));
            return;
        }
        Note(tag + " set-output " + (outputActive_ ? "active" : "inactive"));
        return;
    case Protocol::CmdTimeStreamStop:
        streaming_ = false;
        Note(tag + " time-stream-stop");
        return;
    case Protocol::CmdTimeStreamStart:
        streaming_ = true;
        Note(tag + " time-stream-start");
        return;
    case Protocol::CmdScheduleEnd:
        // An image takes effect in two steps: schedule-write only stages it, and this command
        // copies it into memory. Until then schedule-read still returns the old image. Clearing
        // the flag makes a second schedule-end without a new write change nothing.
        if (!imagePending_) {
            Note(tag + " schedule-end without a complete image, memory kept");
            return;
        }
        schedule_ = pendingImage_;
        imagePending_ = false;
        Note(tag + " schedule-end, image committed");
        return;
    case Protocol::CmdScheduleWrite:
        // A further write before the schedule-end replaces the staged image.
        pendingImage_ = p;
        imagePending_ = true;
        Note(tag + " schedule-write |" + Printable(p) + "|");
        return;
    case Protocol::CmdScheduleRead: {
        const std::string reply = schedule_ + ScheduleDumpFiller;
        answer += reply;
        Note(tag + " schedule-read -> " + Hex(reply));
        return;
    }
    case Protocol::CmdSetTime:
        now_.hour = DigitCode::ToValue(p[0]);
        now_.minute = DigitCode::ToValue(p[1]);
        now_.second = DigitCode::ToValue(p[2]);
        offset_ = DigitCode::ToValue(p[5]);
        // Setting the time restarts the second, as a real clock chip's divider does.
        sinceSecond_ = SteadyClock::duration::zero();
        std::snprintf(text, sizeof text, " set-time %02d:%02d:%02d offset %d", now_.hour, now_.minute,
                      now_.second, offset_);
        // Unexpected constants are only mentioned in the log; the time and offset have been set by
        // then. The get-time answer uses the same six-character layout.
        Note(tag + text +
             (p[3] != Protocol::SetTimeConst1 || p[4] != Protocol::SetTimeConst2
                  ? " (unexpected constants " + Hex(p.substr(3, 2)) + ")"
                  : ""));
        return;
    case Protocol::CmdGetTime: {
        const std::string reply = {DigitCode::FromValue(now_.hour),   DigitCode::FromValue(now_.minute),
                                   DigitCode::FromValue(now_.second), Protocol::SetTimeConst1,
                                   Protocol::SetTimeConst2,           DigitCode::FromValue(offset_)};
        answer += reply;
        Note(tag + " get-time -> " + Hex(reply));
        return;
    }
    case Protocol::CmdPing:
        answer += Protocol::PingAnswer;
        Note(tag + " ping -> " + Hex(std::string(1, Protocol::PingAnswer)));
        return;
    default:
        --commands_; // only reached if the payload table knows a command this switch does not
        Note(tag + " command without handler ignored");
        return;
    }
}

void Device::WriteDisplay(const std::string& chars) {
    // The first half is the upper line. Framed and direct writes both end here, so both count as
    // display writes.
    const std::size_t half = chars.size() / 2;
    line1_ = chars.substr(0, half);
    line2_ = chars.substr(half);
    ++displayWrites_;
    Note("display |" + Printable(line1_) + "|" + Printable(line2_) + "|");
}

std::string Device::Tick(SteadyClock::time_point now) {
    std::string frames;
    // Returning before last_ changes means an earlier time cannot make the same stretch count
    // twice.
    if (now <= last_)
        return frames;
    sinceSecond_ += now - last_;
    last_ = now;
    // Steps once per whole second and keeps the rest: 2.5 s after a full second gives two steps,
    // two frames if streaming, and 0.5 s carried over. Each frame is built after its step, so it
    // shows the new second.
    while (sinceSecond_ >= 1s) {
        sinceSecond_ -= 1s;
        StepSecond();
        if (streaming_)
            frames += TimeFrame();
    }
    return frames;
}

SteadyClock::time_point Device::NextSecondAt() const {
    // Tick leaves less than a second in sinceSecond_, so the result lies after last_: with 0.3 s
    // carried over, the next second is due 0.7 s later.
    return last_ + (std::chrono::duration_cast<SteadyClock::duration>(1s) - sinceSecond_);
}

// Out-of-range values the manager set count on upwards until they pass the limit, then wrap, so a
// clock set to 24:60:60 reads 00:00:00 of the next day a second later.
void Device::StepSecond() {
    if (++now_.second < 60)
        return;
    now_.second = 0;
    if (++now_.minute < 60)
        return;
    now_.minute = 0;
    if (++now_.hour < 24)
        return;
    now_.hour = 0;
    StepDay();
}

void Device::StepDay() {
    // The extra + 7 handles a negative weekday, whose remainder is negative in C++: -5 steps to -4
    // and comes out as 3.
    now_.weekday = ((now_.weekday + 1) % 7 + 7) % 7;
    ++now_.day;
    // Checked against the month that is ending, so the month may only move on afterwards. After 31
    // December 2030 the day becomes 32 and resets to 1, month 11 becomes 12 and resets to 0, and
    // the year becomes 2031. An out-of-range day also ends the month here, whether too high or
    // still below 1.
    if (now_.day >= 1 && now_.day <= DaysInMonth(now_.month, now_.year))
        return;
    now_.day = 1;
    ++now_.month;
    if (now_.month >= 0 && now_.month <= 11)
        return;
    now_.month = 0;
    ++now_.year;
}

std::string Device::TimeFrame() const {
    // The same three characters that open the get-time answer, sent without any command byte in
    // front.
    return {DigitCode::FromValue(now_.hour), DigitCode::FromValue(now_.minute),
            DigitCode::FromValue(now_.second)};
}

} // namespace devsim
