// The caption of the player's window, made from what a media player tells of its track, the way the
// player's own window shows it: "N. Artist - Title - Winamp".
#pragma once

#include <cstdint>
#include <string>

namespace winapi {

// A track as the player describes it; the texts in UTF-8, as they came.
struct TrackTags {
    std::int64_t trackNumber = 1; // 1 where the player gives none
    std::string artist;           // the names joined; empty: none
    std::string title;            // empty: none
    std::string url;              // where the track is read from; empty: not told
};

// The caption in Windows-1250. The artist and its " - " are left out where there is no artist. A
// track without a title is named by the file name at the end of its URL, percent-decoded and without
// its extension; so is one whose title is that file name itself, which is what players publish for
// an untagged file.
std::string PlayerCaption(const TrackTags& tags);

} // namespace winapi
