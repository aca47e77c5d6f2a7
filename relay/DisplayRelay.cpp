/*
 * Starts the scroll at 0, so the first step takes character 1.
 */
#include "relay/DisplayRelay.h"

std::string ScrollText;
std::int32_t ScrollPos = 0;
std::string DisplayLine1;
std::string DisplayLine2;
