/*
 * Checks the one-byte number codes of the link and the payload lengths of some commands. Each
 * table row is tested both ways, but decoding starts from the row's own code and not from the
 * encoder's result, so that matching errors in the two directions cannot hide each other.
 */
#include "link/Protocol.h"

#include <gtest/gtest.h>

namespace {

// Picks the pair of functions a row goes through. The expected codes follow from an offset: a
// value plus 0x30 (23 gives 0x47), an index plus 0x31 (11 gives 0x3C), and a year less 2000 plus
// 0x30 (2006 gives 0x36).
enum class Form { Value, Index, Year };

struct Case {
    const char* name;
    Form form;
    int value;
    unsigned char code;
    int readBack; // what the code reads back as (differs from value where the encoding wraps)
};

// Where the sum leaves the byte, only its low eight bits stay: 208 + 48 = 256 becomes 0x00, which
// reads back as 0 - 48 = -48. An index of -1 is no such case: -1 + 49 = 48, which is 0x30.
const Case kCases[] = {
    {"zero", Form::Value, 0, 0x30, 0},
    {"nine", Form::Value, 9, 0x39, 9},
    {"ten_is_colon", Form::Value, 10, 0x3A, 10},
    {"hour_23", Form::Value, 23, 0x47, 23},
    {"hour_24_is_H", Form::Value, 24, 0x48, 24},
    {"minute_59", Form::Value, 59, 0x6B, 59},
    {"minute_60_is_l", Form::Value, 60, 0x6C, 60},
    {"offset_185", Form::Value, 185, 0xE9, 185},
    {"offset_192_is_command_byte", Form::Value, 192, 0xF0, 192},
    {"offset_205", Form::Value, 205, 0xFD, 205},
    {"value_207_is_FF", Form::Value, 207, 0xFF, 207},
    {"value_208_wraps", Form::Value, 208, 0x00, -48},
    {"negative_wraps", Form::Value, -1, 0x2F, -1},
    {"monday", Form::Index, 0, 0x31, 0},
    {"sunday", Form::Index, 6, 0x37, 6},
    {"december", Form::Index, 11, 0x3C, 11},
    {"no_item", Form::Index, -1, 0x30, -1},
    {"year_2000", Form::Year, 2000, 0x30, 2000},
    {"year_2006", Form::Year, 2006, 0x36, 2006},
    {"year_2040", Form::Year, 2040, 0x58, 2040},
};

class DigitCodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DigitCodeTable, EncodesAndReadsBack) {
    const Case& c = GetParam();
    char encoded = 0;
    int decoded = 0;
    switch (c.form) {
    case Form::Value:
        encoded = DigitCode::FromValue(c.value);
        decoded = DigitCode::ToValue(static_cast<char>(c.code));
        break;
    case Form::Index:
        encoded = DigitCode::FromIndex(c.value);
        decoded = DigitCode::ToIndex(static_cast<char>(c.code));
        break;
    case Form::Year:
        encoded = DigitCode::FromYear(c.value);
        decoded = DigitCode::ToYear(static_cast<char>(c.code));
        break;
    }
    // Compared as unsigned, since 0xE9 in a signed char would be -23 and not equal 233.
    EXPECT_EQ(static_cast<unsigned char>(encoded), c.code);
    EXPECT_EQ(decoded, c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, DigitCodeTable, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DigitCode, ReadsEveryCodeInTheDocumentedRange) {
    // The lowest and highest byte give the ends of the range: 0 - 48 = -48, 255 - 48 = 207, 0 - 49
    // = -49 for an index, and 2000 + 207 = 2207 for a year.
    EXPECT_EQ(DigitCode::ToValue('\x00'), -48);
    EXPECT_EQ(DigitCode::ToValue('\xFF'), 207);
    EXPECT_EQ(DigitCode::ToIndex('\x00'), -49);
    EXPECT_EQ(DigitCode::ToYear('\xFF'), 2207);
}

TEST(Protocol, CommandSetLeavesF9Unused) {
    // PayloadLength answers -1 for a byte that starts no command, be it 0xF9 or a plain letter.
    EXPECT_EQ(Protocol::PayloadLength('\xF9'), -1);
    EXPECT_EQ(Protocol::PayloadLength(Protocol::CmdSetTime), 6);
    EXPECT_EQ(Protocol::PayloadLength(Protocol::CmdScheduleWrite), 46);
    EXPECT_EQ(Protocol::PayloadLength('A'), -1);
    EXPECT_EQ(static_cast<unsigned char>(Protocol::ScheduleModeOff), 0xD2);
}

} // namespace
