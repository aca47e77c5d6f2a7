// The relay's own values: what scrolls through the display's first line and the two lines last
// sent. Only the relay tick changes them; they outlive switching the relay off and on, so a relay
// switched on again goes on scrolling where it stopped.
#pragma once

#include <cstdint>
#include <string>

extern std::string ScrollText;   // the title without its track number, then five blanks
extern std::int32_t ScrollPos;   // 1-based: the ScrollText character that entered the window last
extern std::string DisplayLine1; // empty until the first frame of the run, then 16 characters
extern std::string DisplayLine2;
