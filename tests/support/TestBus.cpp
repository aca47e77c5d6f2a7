/*
 * Keeps one bus for the whole test program in a global that a gtest environment fills before the
 * tests and clears after them. TestBus and MpvTrack must therefore be called from running tests,
 * not while static objects are built.
 */
#include "tests/support/TestBus.h"

#include <gtest/gtest.h>

namespace {

PrivateBus* g_bus = nullptr;

class BusEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_bus = new PrivateBus;
        if (g_bus->Ok())
            ConnectWindowLayer();
    }
    void TearDown() override {
        delete g_bus;
        g_bus = nullptr;
    }
};

// Registered during static initialisation, before main runs the tests; gtest owns the object and
// deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BusEnvironment);

} // namespace

PrivateBus& TestBus() {
    return *g_bus;
}

std::string MpvTrack(int seconds, std::string& missing) {
    if (!TestBus().Ok()) {
        missing = TestBus().Missing();
        return {};
    }
    missing = Mpv::Missing();
    if (!missing.empty())
        return {};
    const std::string track = MakeTaggedTrack(TestBus().Folder(), "Őszi dal", "Ária Éva", 7, seconds);
    if (track.empty())
        missing = "sox is not installed or could not write the track";
    return track;
}
