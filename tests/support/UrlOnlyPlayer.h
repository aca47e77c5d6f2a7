// A player of the test's own that tells only where its track is read from: no title, no artist, no
// track number, as a player does for a file it found no tags in. It answers on its own connection
// from a thread of its own, so that it answers also while the test's thread waits on the bus.
#pragma once

#include "tests/support/MediaPlayers.h"

#include <memory>
#include <string>

class UrlOnlyPlayer {
public:
    static constexpr const char* BusName = "org.mpris.MediaPlayer2.urlonly";
    // Plays the track at `url`, `lengthSeconds` long, from its start.
    UrlOnlyPlayer(const PrivateBus& bus, const std::string& url, int lengthSeconds);
    // Leaves the bus and waits until its name is gone.
    ~UrlOnlyPlayer();
    UrlOnlyPlayer(const UrlOnlyPlayer&) = delete;
    UrlOnlyPlayer& operator=(const UrlOnlyPlayer&) = delete;

    bool Ok() const { return ok_; }

private:
    struct Service;
    const PrivateBus& bus_;
    std::unique_ptr<Service> service_;
    bool ok_ = false;
};
