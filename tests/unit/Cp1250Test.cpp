/*
 * Tests the conversion between UTF-8 and Windows-1250 both ways. Two tables feed the same ToCp1250
 * test, one for exact codes and unusable input, the other for letters reduced to a base letter.
 * The FromCp1250 tests decode each single byte and a Hungarian text.
 */
#include "platform/winapi/Cp1250.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string bytes;
};

// Some literals are split because a hex escape takes in every hex digit after it: \xF3 followed
// directly by d would be read as one number. In malformed_utf8, \xC3 lacks its second byte and
// becomes a question mark, while the bracket after it is kept. The cut sequence \xE2\x82 gives two
// question marks, one for each byte.
const EncodeCase kEncoded[] = {
    {"ascii", "Artist - Song", "Artist - Song"},
    {"hungarian_long_accents", "Őszi dal, Űrhajó, ő ű", "\xD5szi dal, \xDBrhaj\xF3, \xF5 \xFB"},
    {"hungarian_lower", "áéíóöúü", "\xE1\xE9\xED\xF3\xF6\xFA\xFC"},
    {"hungarian_upper", "ÁÉÍÓÖÚÜ", "\xC1\xC9\xCD\xD3\xD6\xDA\xDC"},
    {"central_european", "Łódź Čeština",
     "\xA3\xF3"
     "d\x9F \xC8"
     "e\x9Atina"},
    {"punctuation", "„€“ – …", "\x84\x80\x93 \x96 \x85"},
    {"no_near_letter_becomes_question_mark", "日本 😀 Ωмега", "?? ? ?????"},
    {"malformed_utf8", "a\xC3(b\xFF", "a?(b?"},
    {"cut_sequence_at_end", "ab\xE2\x82", "ab??"},
};

class ToCp1250 : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ToCp1250, Encodes) {
    EXPECT_EQ(winapi::ToCp1250(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, ToCp1250, ::testing::ValuesIn(kEncoded),
                         [](const auto& row) { return std::string(row.param.name); });

// Letters the code page lacks come out as their base letters; the ones it has stay themselves, also
// where a base letter would exist.
const EncodeCase kNearLetters[] = {
    {"grave_tilde_stroke_ligature", "àñøæ ÀÑØÆ", "anoae ANOAE"},
    {"title_with_a_letter_beyond_reach", "Tàñgo ø æ 日", "Tango o ae ?"},
    {"kept_where_the_page_has_them", "ő ű ä é ç Ç ş ţ ł", "\xF5 \xFB \xE4 \xE9 \xE7 \xC7 \xBA \xFE \xB3"},
    {"romanian_comma_below", "Ș ș Ț ț", "S s T t"},
    {"vietnamese_two_marks", "Tiếng Việt", "Tieng Viet"},
    {"macron_breve_caron", "Ā ğ ǎ ǖ", "A g a u"},
    {"two_letter_ones", "Œuvre ĳs ǅ", "OEuvre ijs Dz"},
    {"named_after_their_letter", "ı ħ ŧ ſ ɏ", "i h t s y"},
    {"ends_of_the_tables", "À ɏ Ḁ ỿ", "A y A y"},
    {"latin_without_a_base_letter", "Þ ð ŋ ə ỻ", "? ? ? ? ?"},
};

INSTANTIATE_TEST_SUITE_P(NearLetters, ToCp1250, ::testing::ValuesIn(kNearLetters),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FromCp1250, EveryAssignedCodeReadsBack) {
    for (int code = 0; code < 256; ++code) {
        // Built with a length of 1, since code 0 is tested too and would end a C string before its
        // first character.
        const std::string byte(1, static_cast<char>(code));
        const std::string text = winapi::FromCp1250(byte);
        const bool unassigned = code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98;
        if (unassigned) {
            // These bytes are U+FFFD, the replacement character, in UTF-8.
            EXPECT_EQ(text, "\xEF\xBF\xBD") << "code " << code;
            // The way back is lossy here: the replacement character has no place in the page, so a
            // question mark comes out and not the byte it came from.
            EXPECT_EQ(winapi::ToCp1250(text), "?");
        } else {
            EXPECT_EQ(winapi::ToCp1250(text), byte) << "code " << code;
        }
    }
}

TEST(FromCp1250, DecodesHungarianForTheScreen) {
    // These codes tell the page from Latin-1, where \xD5, \xF5 and \xFB are Õ, õ and û.
    EXPECT_EQ(winapi::FromCp1250("\xD5szi dal \xF6\xF5\xFB"), "Őszi dal öőű");
}

} // namespace
