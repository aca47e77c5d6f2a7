#include "platform/winapi/Caption.h"

#include "platform/winapi/Cp1250.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A "%" that is not followed by two hex digits stands for itself.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The last segment of the URL's path, decoded; empty where the path ends in "/" or there is none.
std::string FileName(const std::string& url) {
    std::size_t pathStart = 0;
    if (const std::size_t scheme = url.find("://"); scheme != std::string::npos) {
        pathStart = url.find('/', scheme + 3);
        if (pathStart == std::string::npos)
            return {};
    }
    // A "?" or "#" that belongs to the name itself arrives encoded.
    const std::size_t pathEnd = url.find_first_of("?#", pathStart);
    const std::string path =
        url.substr(pathStart, pathEnd == std::string::npos ? pathEnd : pathEnd - pathStart);
    const std::size_t slash = path.rfind('/');
    return PercentDecoded(slash == std::string::npos ? path : path.substr(slash + 1));
}

// A leading dot starts a name, not an extension.
std::string WithoutExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

namespace winapi {

std::string PlayerCaption(const TrackTags& tags) {
    std::string title = tags.title;
    const std::string file = FileName(tags.url);
    if (title.empty() || title == file)
        title = WithoutExtension(file);

    std::string caption = std::to_string(tags.trackNumber) + ". ";
    if (!tags.artist.empty())
        caption += tags.artist + " - ";
    caption += title + " - Winamp";
    return ToCp1250(caption);
}

} // namespace winapi
