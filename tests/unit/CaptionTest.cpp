/*
 * Checks how a track's tags become the caption of the player's window, one test for each table
 * row. A row holds the track number, artist, title and URL, with the texts in UTF-8, and the
 * expected caption. The rows go from plain tags through the choice between title and file name to
 * taking the URL apart.
 */
#include "platform/winapi/Caption.h"

#include <gtest/gtest.h>

namespace {

struct CaptionCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    winapi::TrackTags tags;
    std::string caption; // Windows-1250
};

// Must stand above kCaptions, whose rows copy it while both are built at start-up in file order.
// Its last part decodes to "Hajnali dal.ogg", so a title of just that text counts as no title.
const std::string Untagged = "file:///home/zene/Hajnali%20dal.ogg";

// In lone_percent_kept only %25 is a valid escape and becomes a percent sign; %zz and %2 stay as
// they are and .ogg is dropped, which leaves 100%%zz%2. In stream_query_left_off the part from the
// question mark on goes first, then .mp3.
const CaptionCase kCaptions[] = {
    {"number_artist_title",
     {7, "Ária Éva", "Őszi dal", "file:///z/track7.ogg"},
     "7. \xC1ria \xC9va - \xD5szi dal - Winamp"},
    {"no_artist", {12, "", "Song", ""}, "12. Song - Winamp"},
    {"letters_beyond_the_page", {1, "Niño", "Tàñgo ø æ 日", ""}, "1. Nino - Tango o ae ? - Winamp"},
    {"nothing_told", {1, "", "", ""}, "1.  - Winamp"},

    // Named by the file when there is no title, or when the title is just the file name.
    {"no_title_file_name", {1, "", "", Untagged}, "1. Hajnali dal - Winamp"},
    {"no_title_with_artist", {3, "Béla", "", Untagged}, "3. B\xE9la - Hajnali dal - Winamp"},
    {"title_is_the_file_name", {1, "", "Hajnali dal.ogg", Untagged}, "1. Hajnali dal - Winamp"},
    {"title_is_the_decoded_name_of_encoded_signs",
     {1, "", "t#1?.ogg", "file:///z/t%231%3F.ogg"},
     "1. t#1? - Winamp"},
    {"title_of_another_file_kept",
     {1, "", "Hajnali dal.ogg", "file:///z/track1.ogg"},
     "1. Hajnali dal.ogg - Winamp"},
    {"title_without_url_kept", {1, "", "Hajnali dal.ogg", ""}, "1. Hajnali dal.ogg - Winamp"},
    {"tagged_title_kept", {1, "", "Hajnal", Untagged}, "1. Hajnal - Winamp"},

    // The file name itself.
    {"utf8_percent_encoded",
     {1, "", "", "file:///z/%C3%81rv%C3%ADzt%C5%B1r%C5%91%20Ni%C3%B1o.flac"},
     "1. \xC1rv\xEDzt\xFBr\xF5 Nino - Winamp"},
    {"last_extension_only", {1, "", "", "file:///z/a.b.ogg"}, "1. a.b - Winamp"},
    {"no_extension", {1, "", "", "file:///z/Hajnali%20dal"}, "1. Hajnali dal - Winamp"},
    {"leading_dot_is_no_extension", {1, "", "", "file:///z/.ogg"}, "1. .ogg - Winamp"},
    {"lone_percent_kept", {1, "", "", "file:///z/100%25%zz%2.ogg"}, "1. 100%%zz%2 - Winamp"},
    {"stream_query_left_off", {1, "", "", "http://radio.example/live.mp3?sid=1#x"}, "1. live - Winamp"},
    {"url_ending_in_a_slash", {1, "", "", "http://radio.example/"}, "1.  - Winamp"},
    {"url_without_a_path", {1, "", "", "http://radio.example"}, "1.  - Winamp"},
};

class PlayerCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(PlayerCaption, AsThePlayersWindowShowsIt) {
    EXPECT_EQ(winapi::PlayerCaption(GetParam().tags), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Tracks, PlayerCaption, ::testing::ValuesIn(kCaptions),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
