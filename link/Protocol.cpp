/*
 * Gives the payload length behind a command byte and turns values, list indexes and years into
 * single characters and back, without range checks.
 */
#include "link/Protocol.h"

namespace Protocol {

int PayloadLength(char command) {
    // Where plain char is signed, 0xF0 would arrive as -16 and match no case without this cast.
    switch (static_cast<unsigned char>(command)) {
    case 0xF0:
        return 1;
    case 0xF1:
        return 32;
    case 0xF4:
        return 4;
    case 0xF6:
        return 1;
    case 0xFB:
        return 46;
    case 0xFD:
        return 6;
    case 0xF2:
    case 0xF3:
    case 0xF5:
    case 0xF7:
    case 0xF8:
    case 0xFA:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 0;
    default:
        return -1;
    }
}

} // namespace Protocol

namespace DigitCode {

namespace {
// Wraps silently: value 300 gives 348, is sent as 92 and reads back as 44.
char Low8(int v) {
    return static_cast<char>(static_cast<unsigned char>(v & 0xFF));
}
int Code(char c) {
    return static_cast<unsigned char>(c);
}
} // namespace

char FromValue(int value) {
    return Low8(48 + value);
}
int ToValue(char c) {
    return Code(c) - 48;
}

char FromIndex(int index) {
    return Low8(49 + index);
}
int ToIndex(char c) {
    return Code(c) - 49;
}

char FromYear(int year) {
    return Low8(48 + (year - 2000));
}
int ToYear(char c) {
    return Code(c) - 48 + 2000;
}

} // namespace DigitCode
