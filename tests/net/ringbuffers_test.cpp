#include "net/ringbuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/testsupport.h"

namespace {

std::string Take(RINGBUFFER& ring, int wanted, const BYTESET* stops = nullptr)
{
    std::string out(size_t(wanted), '\0');
    int length = wanted;
    ring.Read(out.data(), &length, 0, stops);
    out.resize(size_t(length));
    return out;
}

// Four bytes held from position 8 of a ten-byte ring.
void HoldFourFromEight(RINGBUFFER& ring)
{
    ASSERT_TRUE(ring.Write("012345678", 9));
    ASSERT_EQ(Take(ring, 8), "01234567");
    ASSERT_TRUE(ring.Write("abc", 3));
    ASSERT_EQ(ring.Tail, 8);
    ASSERT_EQ(ring.Head, 12);
}

TEST(RingBuffer, AWriteWrapsAroundTheEndAndReadsBackInOrder)
{
    RINGBUFFER ring(10);
    HoldFourFromEight(ring);
    EXPECT_TRUE(ring.Write("VWXYZ", 5));
    EXPECT_EQ(ring.Avail(), 9);
    EXPECT_EQ(Take(ring, 20), "8abcVWXYZ");
}

TEST(RingBuffer, AWriteWaitsUntilAReaderMakesRoom)
{
    RINGBUFFER ring(10);
    HoldFourFromEight(ring);
    std::atomic<bool> written{false};
    std::thread writer([&] { written = ring.Write("1234567", 7); });
    OSYS::Sleep(300);
    EXPECT_FALSE(written);
    EXPECT_EQ(Take(ring, 2), "8a");
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(Take(ring, 20), "bc1234567");
}

TEST(RingBuffer, AWriteLargerThanTheWholeBufferIsRefused)
{
    ASSERTCATCHER catcher;
    RINGBUFFER ring(10);
    EXPECT_FALSE(ring.Write("01234567890", 11));
    EXPECT_TRUE(catcher.Saw("length<=this->Size"));
    EXPECT_EQ(ring.Avail(), 0);
}

TEST(RingBuffer, AReadEndsAfterTheFirstStopByte)
{
    RINGBUFFER ring(16);
    ring.Write("ab\ncd", 5);
    BYTESET lineEnd("\n");
    EXPECT_EQ(Take(ring, 10, &lineEnd), "ab\n");
    EXPECT_EQ(Take(ring, 10, &lineEnd), "cd");
}

TEST(RingBuffer, AStopByteBeyondTheWantedLengthDoesNotLengthenTheRead)
{
    RINGBUFFER ring(16);
    ring.Write("abcdef\n", 7);
    BYTESET lineEnd("\n");
    EXPECT_EQ(Take(ring, 3, &lineEnd), "abc");
    EXPECT_EQ(ring.Avail(), 4);
}

TEST(RingBuffer, ReadingTheLastByteEmptiesTheBufferAndResetsItsEvent)
{
    RINGBUFFER ring(10);
    HoldFourFromEight(ring);
    EXPECT_TRUE(ring.DataEvent.Wait(0));
    EXPECT_EQ(Take(ring, 4), "8abc");
    EXPECT_EQ(ring.Head, 0);
    EXPECT_EQ(ring.Tail, 0);
    EXPECT_FALSE(ring.DataEvent.Wait(0));
}

TEST(RingBuffer, AReadOfAnEmptyBufferWaitsForDataUpToItsTimeout)
{
    RINGBUFFER ring(10);
    char out[4];
    int length = 4;
    int64_t start = OSYS::Milliseconds();
    EXPECT_FALSE(ring.Read(out, &length, 200));
    EXPECT_GE(OSYS::Milliseconds() - start, 150);
    EXPECT_EQ(length, 0);

    std::thread writer([&] {
        OSYS::Sleep(100);
        ring.Write("xy", 2);
    });
    length = 4;
    EXPECT_TRUE(ring.Read(out, &length, 10000));
    writer.join();
    EXPECT_EQ(std::string(out, size_t(length)), "xy");
}

TEST(RingBuffer, PositionsStayBoundedWhileTheBufferNeverRunsEmpty)
{
    RINGBUFFER ring(8);
    ring.Write("a", 1);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(ring.Write("bcd", 3));
        ASSERT_EQ(Take(ring, 3).size(), 3u);
    }
    EXPECT_LT(ring.Head, 2 * ring.Size);
    EXPECT_EQ(ring.Avail(), 1);
}

} // namespace
