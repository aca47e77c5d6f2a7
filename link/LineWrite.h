// The write discipline every sender shares: each command byte and each payload character is its own
// blocking one-character write.
#pragma once

class TComPort;

void WriteChar(TComPort& port, char c);
