/*
 * Checks that appended chunks keep their order and that the buffer holds on to the newest
 * characters once it is full.
 */
#include "link/ReceiveBuffer.h"

#include <gtest/gtest.h>

TEST(ReceiveBuffer, KeepsArrivalOrderBelowTheCapacity) {
    std::string buffer;
    Receive::Append(buffer, "abc");
    Receive::Append(buffer, "de");
    EXPECT_EQ(buffer, "abcde");
}

TEST(ReceiveBuffer, DropsTheOldestPastTheCapacity) {
    std::string buffer(Receive::BufferCapacity - 1, 'x');
    Receive::Append(buffer, "12");
    ASSERT_EQ(buffer.size(), Receive::BufferCapacity);
    EXPECT_EQ(buffer.front(), 'x');
    EXPECT_EQ(buffer.substr(buffer.size() - 2), "12");

    // The chunk has to be long enough to push out each 'x', so it must grow if BufferCapacity
    // does.
    Receive::Append(buffer, std::string(3000, 'y') + "end");
    ASSERT_EQ(buffer.size(), Receive::BufferCapacity);
    EXPECT_EQ(buffer.substr(buffer.size() - 3), "end");
    EXPECT_EQ(buffer.find('x'), std::string::npos);
}
