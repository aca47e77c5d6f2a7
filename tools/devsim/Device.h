// The simulated clock device: the command reader, the running clock and the memory the manager can
// see. Pure state machine: bytes in, bytes out, no I/O and no locking of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

using SteadyClock = std::chrono::steady_clock;

// The device's clock reading. Fields keep whatever the manager sent, in range or not; only a
// rollover brings them back into range.
struct DateTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int day = 1;     // day of the month, from 1
    int weekday = 0; // 0 = Monday
    int month = 0;   // 0 = January
    int year = 2000;

    static DateTime LocalNow();
};

bool operator==(const DateTime& a, const DateTime& b);
inline bool operator!=(const DateTime& a, const DateTime& b) {
    return !(a == b);
}
std::string ToString(const DateTime& t); // "2030-12-31 23:59:59 weekday 1", for logs and test output

enum class ScheduleMode { Off, EveryDay, SevenDay };
const char* ToString(ScheduleMode mode);

// Log helpers: Printable keeps printable ASCII and writes other bytes (and '\' and '|', which
// delimit display lines) as \xNN; Hex writes bytes as "30 31 FF".
std::string Printable(const std::string& bytes);
std::string Hex(const std::string& bytes);

// Log entries that report a display write look like "display |line 1|line 2|".
bool IsDisplayEntry(const std::string& entry);

class Device {
public:
    static constexpr int InitialOffset = 185;

    // Seeded from the host's local time.
    Device();
    Device(const DateTime& start, SteadyClock::time_point now);

    // Takes bytes from the line, cut anywhere; returns what the device answers to them.
    std::string Feed(const std::string& bytes);

    // Moves the clock on to `now` and returns the time-stream frames that fell due meanwhile.
    // A `now` earlier than the last one is ignored.
    std::string Tick(SteadyClock::time_point now);
    std::string Advance(SteadyClock::duration elapsed) { return Tick(last_ + elapsed); }
    // When the clock next moves on by a second (and a stream frame, if streaming, falls due).
    SteadyClock::time_point NextSecondAt() const;

    const DateTime& Now() const { return now_; }
    void SetNow(const DateTime& t) { now_ = t; }
    int Offset() const { return offset_; }
    ScheduleMode Mode() const { return mode_; }
    bool OutputActive() const { return outputActive_; }
    bool Streaming() const { return streaming_; }
    bool DisplayTaken() const { return displayTaken_; }
    const std::string& Line1() const { return line1_; }
    const std::string& Line2() const { return line2_; }
    std::uint64_t DisplayWrites() const { return displayWrites_; }
    const std::string& Schedule() const { return schedule_; }

    // One entry per command taken, per display write, per stray byte and per unknown command.
    const std::vector<std::string>& Log() const { return log_; }
    // Commands taken; stray bytes, 0xF9 and direct display characters are no commands.
    std::uint64_t CommandCount() const { return commands_; }

private:
    enum class Reading { Command, Payload, FirstAfterBegin };

    void TakeCommandByte(char c, std::string& answer);
    void Execute(char command, const std::string& payload, std::string& answer);
    void WriteDisplay(const std::string& chars);
    void StepSecond();
    void StepDay();
    std::string TimeFrame() const;
    void Note(std::string entry) { log_.push_back(std::move(entry)); }

    DateTime now_;
    SteadyClock::time_point last_;
    SteadyClock::duration sinceSecond_{};
    int offset_ = InitialOffset;

    ScheduleMode mode_ = ScheduleMode::Off;
    bool outputActive_ = false;
    bool streaming_ = false;
    bool displayTaken_ = false;
    std::string line1_;
    std::string line2_;
    std::uint64_t displayWrites_ = 0;
    std::string schedule_;
    std::string pendingImage_; // written by 0xFB, waiting for 0xFA
    bool imagePending_ = false;

    Reading reading_ = Reading::Command;
    char command_ = 0;
    bool directDisplay_ = false; // the payload being read is display characters after 0xF3
    std::size_t need_ = 0;
    std::string payload_;

    std::vector<std::string> log_;
    std::uint64_t commands_ = 0;
};

} // namespace devsim
