/*
 * Sends the character as a string of length one, which holds even a zero byte.
 */
#include "link/LineWrite.h"

#include "platform/cport/TComPort.h"

#include <string>

void WriteChar(TComPort& port, char c) {
    port.WriteText(std::string(1, c));
}
