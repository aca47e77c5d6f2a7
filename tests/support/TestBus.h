// The private session bus of a test program: made before its first test and stopped after its last,
// since the window layer connects to the session bus once; it is connected before the first test.
#pragma once

#include "tests/support/MediaPlayers.h"

#include <string>

PrivateBus& TestBus();

// The tagged test track ("Őszi dal" by "Ária Éva", track 7) for mpv on the test bus; empty, with the
// reason in `missing`, where the machine lacks a piece.
std::string MpvTrack(int seconds, std::string& missing);
