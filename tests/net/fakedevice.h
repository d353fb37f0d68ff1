#pragma once
// A data device that serves scripted chunks of received data and records what is written,
// for the device and mail tests and the reply fuzz target.

#include <atomic>
#include <cstring>
#include <deque>
#include <string>

#include "base/osys.h"
#include "net/ios.h"

class FAKEDEVICE : public BASEIO {
public:
    explicit FAKEDEVICE(int flags = BASEIO_DEVICE_DEFERRED_START | BASEIO_DEVICE_NO_DAEMON)
        : BASEIO("own", "call", "0", flags)
    {
        ConstructorDone.Set();
    }
    ~FAKEDEVICE() override { KillDaemon(true); }

    // Served by DevRead one chunk at a time; a chunk larger than asked for is split.
    void Arrive(const std::string& bytes)
    {
        MUTEXLOCK lock(&Lock);
        Chunks.push_back(bytes);
    }

    bool DevRead(void* buffer, int* length, int timeoutMs) override
    {
        std::string chunk;
        {
            MUTEXLOCK lock(&Lock);
            ++Reads;
            if (!Chunks.empty()) {
                chunk = Chunks.front().substr(0, size_t(*length));
                Chunks.front().erase(0, chunk.size());
                if (Chunks.front().empty())
                    Chunks.pop_front();
            }
        }
        if (chunk.empty()) {
            // Nothing waiting: a connected device lets the time pass, as a real one would.
            if (Connected && timeoutMs > 0 && SleepWhenQuiet)
                OSYS::Sleep(unsigned(timeoutMs));
            *length = 0;
            if (Chunks.empty() && DisconnectWhenDrained)
                Connected = false;
            return false;
        }
        memcpy(buffer, chunk.data(), chunk.size());
        *length = int(chunk.size());
        return true;
    }
    bool DevWrite(const void* bytes, int length) override
    {
        Written.append(static_cast<const char*>(bytes), size_t(length));
        return Connected;
    }
    int DevGetNumAvail() override { return 0; }
    bool DevIsConnected() override { return Connected; }
    bool DevIsReady() override { return true; }
    bool MakeCall(const char*) override { return Connected = true; }
    bool AcceptCall() override { return false; }
    bool DropCall() override
    {
        Connected = false;
        return true;
    }

    MUTEXSEM Lock;
    std::deque<std::string> Chunks;
    std::string Written;
    std::atomic<bool> Connected{true};
    std::atomic<bool> SleepWhenQuiet{true};
    std::atomic<bool> DisconnectWhenDrained{false};
    std::atomic<int> Reads{0};
};
