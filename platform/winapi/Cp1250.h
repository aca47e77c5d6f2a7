// Windows-1250, the 8-bit code page of the "A" window calls on a Hungarian desktop: captions come
// out of the window layer in it, and display bytes are decoded from it before a widget shows them.
#pragma once

#include <string>

namespace winapi {

// UTF-8 text as Windows-1250 bytes. A Latin letter the code page lacks becomes its base letter
// (à a, ø o, æ ae); any other character it lacks, and every malformed UTF-8 sequence, becomes "?".
std::string ToCp1250(const std::string& utf8);

// Windows-1250 bytes as UTF-8 text. The five codes the code page leaves unassigned (0x81, 0x83,
// 0x88, 0x90, 0x98) become U+FFFD.
std::string FromCp1250(const std::string& bytes);

} // namespace winapi
