#include "net/ios.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/net/fakedevice.h"
#include "tests/support/testsupport.h"

namespace {

std::string ReadFrom(BASEIO& device, int wanted, int timeoutMs, const BYTESET* stops = nullptr,
                     bool* result = nullptr)
{
    std::string out(size_t(wanted), '\0');
    int length = wanted;
    bool ok = device.Read(out.data(), &length, timeoutMs, stops);
    if (result)
        *result = ok;
    out.resize(size_t(length));
    return out;
}

TEST(BaseIo, AReadWithoutTimeoutOnAnEmptyDisconnectedDeviceEndsAtOnce)
{
    FAKEDEVICE device;
    device.Connected = false;
    bool ok = true;
    int64_t start = OSYS::Milliseconds();
    EXPECT_EQ(ReadFrom(device, 10, 0, nullptr, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_LT(OSYS::Milliseconds() - start, 100);
}

TEST(BaseIo, APartialReadEndsAfterTheTimeoutWithWhatCame)
{
    FAKEDEVICE device;
    device.Arrive("abcd");
    bool ok = false;
    int64_t start = OSYS::Milliseconds();
    EXPECT_EQ(ReadFrom(device, 10, 500, nullptr, &ok), "abcd");
    int64_t took = OSYS::Milliseconds() - start;
    EXPECT_TRUE(ok);
    EXPECT_GE(took, 450);
    EXPECT_LT(took, 5000);
}

TEST(BaseIo, AReadEndsAtAStopByteAndKeepsTheRestForTheNext)
{
    FAKEDEVICE device;
    device.Arrive("250-first\r\n250 last\r\n");
    BYTESET lineEnd("\n");
    EXPECT_EQ(ReadFrom(device, 100, 1000, &lineEnd), "250-first\r\n");
    EXPECT_EQ(device.Ring.Avail(), 10);
    EXPECT_EQ(ReadFrom(device, 100, 1000, &lineEnd), "250 last\r\n");
}

TEST(BaseIo, AReadCollectsChunksUntilTheWantedLength)
{
    FAKEDEVICE device;
    device.Arrive("ab");
    device.Arrive("cd");
    device.Arrive("ef");
    EXPECT_EQ(ReadFrom(device, 5, 2000), "abcde");
    EXPECT_EQ(ReadFrom(device, 5, 0), "f");
}

TEST(BaseIo, AReadEndsWhenTheDeviceDisconnectsWithNothingBuffered)
{
    FAKEDEVICE device;
    device.Arrive("xy");
    device.DisconnectWhenDrained = true;
    int64_t start = OSYS::Milliseconds();
    EXPECT_EQ(ReadFrom(device, 10, 10000), "xy");
    EXPECT_LT(OSYS::Milliseconds() - start, 5000);
}

TEST(BaseIo, WriteTakesATextLengthForMinusOne)
{
    FAKEDEVICE device;
    EXPECT_TRUE(device.Write("HELO x\r\n", -1));
    EXPECT_TRUE(device.Write("abc", 2));
    EXPECT_EQ(device.Written, "HELO x\r\nab");
}

TEST(BaseIo, PropertiesByNameInAnyCase)
{
    FAKEDEVICE device;
    device.LastError = 17;
    device.LastErrorString = "broken";
    struct {
        const char* name;
        const char* value;
    } const cases[] = {
        {"devicename", "BASEIO"},  {"DeviceName", "BASEIO"},         {"ONLINE", "0"},
        {"lasterror", "17"},       {"LASTERRORSTRING", "broken"},    {"OWNID", "own"},
        {"CALLERID", "<unknown>"}, {"SPEED", "BASEIO::BAD-REQUEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(device.GetProperty(c.name).Text(), c.value);
    }
}

TEST(BaseIo, ANewDeviceHasNoErrorYet)
{
    FAKEDEVICE device;
    EXPECT_EQ(device.LastError, 0);
    EXPECT_STREQ(device.LastErrorString.Text(), "<unknown>");
}

TEST(BaseIo, OperationsOnADeadDeviceAreReported)
{
    ASSERTCATCHER catcher;
    FAKEDEVICE device;
    device.KillDaemon(true);
    device.Write("x", 1);
    EXPECT_TRUE(catcher.Saw("!this->IsDead"));
}

void Collect(void* user, const void* bytes, int length)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), size_t(length));
}

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        OSYS::Sleep(10);
    return condition();
}

TEST(BaseIo, TheReaderThreadFillsTheRingBufferUntilItIsStopped)
{
    FAKEDEVICE device(BASEIO_DEVICE_DEFERRED_START);
    ASSERT_NE(device.hThread, nullptr);
    device.SleepWhenQuiet = false;
    device.Arrive("from the daemon");
    EXPECT_TRUE(WaitFor([&] { return device.Ring.Avail() == 15; }));
    EXPECT_EQ(ReadFrom(device, 15, 0), "from the daemon");
    device.KillDaemon(false);
    EXPECT_EQ(device.hThread, nullptr);
    EXPECT_FALSE(device.IsDead);
    int reads = device.Reads;
    OSYS::Sleep(50);
    EXPECT_EQ(device.Reads, reads);
}

TEST(BaseIo, ADataCallbackStartsTheReaderThreadAndTakesTheData)
{
    FAKEDEVICE device;
    ASSERT_EQ(device.hThread, nullptr);
    device.SleepWhenQuiet = false;
    std::string got;
    device.SetDataCallback(Collect, &got);
    EXPECT_NE(device.hThread, nullptr);
    device.Arrive("packet");
    // The reader may take the chunk in pieces; once nothing waits, two more reads mean that the
    // pass which handed over the last piece has called back.
    EXPECT_TRUE(WaitFor([&] {
        MUTEXLOCK lock(&device.Lock);
        return device.Chunks.empty();
    }));
    int reads = device.Reads;
    EXPECT_TRUE(WaitFor([&] { return device.Reads > reads + 1; }));
    device.KillDaemon(true);
    EXPECT_EQ(got, "packet");
    EXPECT_EQ(device.Ring.Avail(), 0);
}

TEST(BaseIo, FeedHandsBytesToTheRingBuffer)
{
    FAKEDEVICE device;
    EXPECT_TRUE(device.Feed("abc", 3));
    EXPECT_EQ(device.NumAvail(), 3);
    EXPECT_TRUE(device.CanRead());
    device.Connected = false;
    EXPECT_TRUE(device.CanRead());
    EXPECT_EQ(ReadFrom(device, 3, 0), "abc");
    EXPECT_FALSE(device.CanRead());
}

} // namespace
