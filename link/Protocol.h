// The device's line protocol: command bytes, constant payload characters and the value encoding.
//
// Every value on the line is one character. Commands are single bytes 0xF0..0xFF followed by a fixed
// payload; payload characters are never escaped, even where their code falls in the command range.
#pragma once

#include <cstdint>
#include <string>

namespace Protocol {

constexpr char CmdScheduleMode = '\xF0'; // + mode character
constexpr char CmdDisplayFrame = '\xF1'; // + 16 + 16 display characters, as they stand
constexpr char CmdDisplayEnd = '\xF2';   // gives the display back to the device
constexpr char CmdDisplayBegin = '\xF3'; // takes the display over
constexpr char CmdSetDate = '\xF4';      // + day, weekday (index form), month (index form), year (year form)
constexpr char CmdGetDate = '\xF5';      // answer: 4 characters
constexpr char CmdSetOutput = '\xF6';    // + OutputActive or OutputInactive
constexpr char CmdTimeStreamStop = '\xF7';  //
constexpr char CmdTimeStreamStart = '\xF8'; // answer: 3-character frames, one a second
// 0xF9 is not used.
constexpr char CmdScheduleEnd = '\xFA';   //
constexpr char CmdScheduleWrite = '\xFB'; // + the 46-character schedule image
constexpr char CmdScheduleRead = '\xFC';  // answer: the schedule dump, 50 characters or more
constexpr char CmdSetTime = '\xFD';       // + hour, minute, second, SetTimeConst1, SetTimeConst2, offset
constexpr char CmdGetTime = '\xFE';       // answer: 6 characters
constexpr char CmdPing = '\xFF';          // answer: 1 character

constexpr char ScheduleModeEveryDay = '1';
constexpr char ScheduleModeSevenDay = '2';
constexpr char ScheduleModeOff = '\xD2'; // not "0": the device takes 0xD2 for off

constexpr char OutputActive = 'd';
constexpr char OutputInactive = '0';

constexpr char SetTimeConst1 = '1';
constexpr char SetTimeConst2 = '3';

constexpr char PingAnswer = '\xFF';

// Answer lengths as the dispatcher collects them.
constexpr std::size_t TimeAnswerLength = 6;
constexpr std::size_t DateAnswerLength = 4;
constexpr std::size_t DateTimeAnswerLength = TimeAnswerLength + DateAnswerLength;
constexpr std::size_t TimeStreamFrameLength = 3;
constexpr std::size_t PingAnswerLength = 1;
constexpr std::size_t ScheduleDumpTakeLength = 50;

// Offsets in the time answer (and in the first six characters of the date-and-time answer).
constexpr std::size_t TimeHour = 0;
constexpr std::size_t TimeMinute = 1;
constexpr std::size_t TimeSecond = 2;
constexpr std::size_t TimeOffset = 5; // offsets 3 and 4 carry nothing the manager reads

// Offsets of the date answer's characters within the date-and-time answer.
constexpr std::size_t DateDay = TimeAnswerLength + 0;
constexpr std::size_t DateWeekday = TimeAnswerLength + 1; // index form
constexpr std::size_t DateMonth = TimeAnswerLength + 2;   // index form
constexpr std::size_t DateYear = TimeAnswerLength + 3;    // year form

// Payload lengths by command byte, as the device reads them; -1 for a byte that is no command.
int PayloadLength(char command);

} // namespace Protocol

// DigitCode: a value v travels as the character (48 + v) mod 256 and reads back as code - 48.
// List indexes (weekday 0 = Monday, month 0 = January) travel as 49 + index, years as 48 + (y - 2000).
namespace DigitCode {

char FromValue(int value);
int ToValue(char c);

char FromIndex(int index);
int ToIndex(char c);

char FromYear(int year);
int ToYear(char c);

} // namespace DigitCode
