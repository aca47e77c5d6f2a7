/*
 * Packs both schedules into line characters and unpacks them. Encode sets each value's offset
 * purely by the order of its appends, so Decode's offsets must change with it.
 */
#include "link/ScheduleImage.h"

#include "link/Protocol.h"

#include <stdexcept>

namespace Schedule {

namespace {

// The last offset the decoder reads: Sunday's off minute.
constexpr std::size_t LastReadOffset = DayRecordOffset(ScheduleImage::Days) + 4;

int ValueAt(const std::string& chars, std::size_t offset) {
    return DigitCode::ToValue(chars[offset]);
}

} // namespace

char DayDigit(int d) {
    return DigitCode::FromValue(d);
}

std::string Encode(const ScheduleImage& image) {
    std::string chars;
    chars.reserve(ScheduleImage::Length);
    chars += DigitCode::FromValue(image.onMinute);
    chars += DigitCode::FromValue(image.onHour);
    chars += DigitCode::FromValue(image.offMinute);
    chars += DigitCode::FromValue(image.offHour);
    for (int d = 1; d <= ScheduleImage::Days; ++d) {
        const DayRecord& day = image.days[d - 1];
        const int flag = day.active ? ActiveFlag : 0;
        // An active day switching on at 6 sends 6 + 32 + 64 = 102. The hour must stay below 32, or
        // hour plus bias would reach 64 and read back as the flag.
        chars += DigitCode::FromValue(day.onHour + OnHourBias + flag);
        chars += DigitCode::FromValue(day.onMinute);
        chars += DayDigit(d);
        chars += DigitCode::FromValue(day.offHour + flag);
        chars += DigitCode::FromValue(day.offMinute);
        chars += DayDigit(d);
    }
    return chars;
}

ScheduleImage Decode(const std::string& chars) {
    // Day 7 starts at 40 and is read up to offset 44; this check keeps ValueAt's indexing inside
    // the string.
    if (chars.size() <= LastReadOffset)
        throw std::invalid_argument("schedule image too short");

    ScheduleImage image;
    image.onMinute = ValueAt(chars, 0);
    image.onHour = ValueAt(chars, 1);
    image.offMinute = ValueAt(chars, 2);
    image.offHour = ValueAt(chars, 3);
    for (int d = 1; d <= ScheduleImage::Days; ++d) {
        const std::size_t at = DayRecordOffset(d);
        DayRecord& day = image.days[d - 1];

        int on = ValueAt(chars, at);
        // The flag comes off before the bias: 102 becomes 38, then 6. In the other order an
        // unbiased 70 would drop to 38 and its flag go unseen.
        if (CarriesActiveFlag(on)) {
            on -= ActiveFlag;
            day.active = true;
        }
        if (on >= OnHourBias)
            on -= OnHourBias;
        day.onHour = on;
        day.onMinute = ValueAt(chars, at + 1);

        int off = ValueAt(chars, at + 3);
        // A flag on either hour is enough to make the day active.
        if (CarriesActiveFlag(off)) {
            off -= ActiveFlag;
            day.active = true;
        }
        day.offHour = off;
        day.offMinute = ValueAt(chars, at + 4);
    }
    return image;
}

} // namespace Schedule
