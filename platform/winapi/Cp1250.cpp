#include "platform/winapi/Cp1250.h"

namespace {

// Code points of 0x80..0xFF; 0 marks a code the page leaves unassigned. Below 0x80 the page is ASCII.
constexpr char32_t kHigh[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

constexpr char32_t Replacement = 0xFFFD;

// The base letter of each code point of U+00C0..U+024F and U+1E00..U+1EFF, for the letters the
// code page lacks: the letters of its decomposition with the marks left off (à gives a, ǅ Dz), else the
// letter its Unicode name is built on (ø "o with stroke", ı "dotless i"). "?" where there is none;
// "*" for the two-letter ones, found in kTwoLetters. The code page's own letters never get here.
constexpr char32_t LatinFirst = 0x00C0;
constexpr char kLatin[] = "AAAAAA*CEEEEIIII?NOOOOO?OUUUUY??" // 00C0
                          "aaaaaa*ceeeeiiii?nooooo?ouuuuy?y" // 00E0
                          "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg" // 0100
                          "GgGgHhHhIiIiIiIiIi**JjKk?LlLlLlL" // 0120
                          "lLlNnNnNn???OoOoOo**RrRrRrSsSsSs" // 0140
                          "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs" // 0160
                          "bBBb???Cc?DDd????FfG???IKkl??NnO" // 0180
                          "Oo??Pp?????tTtTUu?VYyZz?????????" // 01A0
                          "????*********AaIiOoUuUuUuUuUu?Aa" // 01C0
                          "Aa**GgGgKkOoOo??j***Gg??NnAa**Oo" // 01E0
                          "AaAaEeEeIiIiOoOoRrRrUuUuSsTt??Hh" // 0200
                          "Nd??ZzAaEeOoOoOoOoYylntj??ACcLTs" // 0220
                          "z??B??EeJj?qRrYy";                // 0240
static_assert(sizeof kLatin - 1 == 0x0250 - LatinFirst);
constexpr char32_t AdditionalFirst = 0x1E00;
constexpr char kAdditional[] = "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFf"  // 1E00
                               "GgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"  // 1E20
                               "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRr"  // 1E40
                               "SsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"  // 1E60
                               "WwWwWwWwWwXxXxYyZzZzZzhtwyas????"  // 1E80
                               "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"  // 1EA0
                               "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOo"  // 1EC0
                               "OoOoUuUuUuUuUuUuUuYyYyYyYy????Yy"; // 1EE0
static_assert(sizeof kAdditional - 1 == 0x1F00 - AdditionalFirst);

struct TwoLetters {
    char32_t code;
    char letters[3];
};

constexpr TwoLetters kTwoLetters[] = {
    {0x00C6, "AE"}, {0x00E6, "ae"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"},
    {0x01C4, "DZ"}, {0x01C5, "Dz"}, {0x01C6, "dz"}, {0x01C7, "LJ"}, {0x01C8, "Lj"}, {0x01C9, "lj"},
    {0x01CA, "NJ"}, {0x01CB, "Nj"}, {0x01CC, "nj"}, {0x01E2, "AE"}, {0x01E3, "ae"}, {0x01F1, "DZ"},
    {0x01F2, "Dz"}, {0x01F3, "dz"}, {0x01FC, "AE"}, {0x01FD, "ae"},
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one code point at `i` and moves past it; a malformed sequence reads as Replacement and
// moves past its first byte only, so the next character still decodes.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        ++i;
        return Replacement;
    }
    if (i + length > s.size()) {
        ++i;
        return Replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return Replacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return Replacement;
    }
    i += length;
    return c;
}

// The table's entry for `c`, 0 outside it.
char NearIn(const char* table, std::size_t size, char32_t first, char32_t c) {
    return c >= first && c - first < size ? table[c - first] : 0;
}

void AppendNear(std::string& out, char32_t c) {
    char near = NearIn(kLatin, sizeof kLatin - 1, LatinFirst, c);
    if (near == 0)
        near = NearIn(kAdditional, sizeof kAdditional - 1, AdditionalFirst, c);
    if (near != '*') {
        out += near != 0 ? near : '?';
        return;
    }
    for (const TwoLetters& two : kTwoLetters) {
        if (two.code == c) {
            out += two.letters;
            return;
        }
    }
    out += '?';
}

void AppendByte(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    for (int k = 0; k < 128; ++k) {
        if (kHigh[k] == c) {
            out += static_cast<char>(0x80 + k);
            return;
        }
    }
    AppendNear(out, c);
}

} // namespace

namespace winapi {

std::string ToCp1250(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        AppendByte(out, NextCodePoint(utf8, i));
    return out;
}

std::string FromCp1250(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto code = static_cast<unsigned char>(b);
        if (code < 0x80) {
            out += b;
            continue;
        }
        const char32_t c = kHigh[code - 0x80];
        AppendUtf8(out, c != 0 ? c : Replacement);
    }
    return out;
}

} // namespace winapi
