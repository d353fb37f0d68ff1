#pragma once
// BASEIO: the base of the byte-stream (data) devices. A concrete device supplies the raw
// operations; BASEIO adds the receive ring buffer, the optional reader thread (the daemon),
// the blocking Read with its timeout and stop bytes, Write, identity texts and properties.

#include <cstdint>

#include "base/hash.h"
#include "base/osys.h"
#include "base/strings.h"
#include "net/ringbuffers.h"

// ConstructorDone starts reset; the derived constructor sets it when it has finished. A device
// with a reader thread needs it: the thread calls the device's own operations.
constexpr int BASEIO_DEVICE_DEFERRED_START = 0x1;
constexpr int BASEIO_DEVICE_NO_DAEMON = 0x2;
// Read never reads the device itself; also no reader thread at construction.
constexpr int BASEIO_DEVICE_NO_DIRECT_READ = 0x4;
// Packets, not a stream: Read must not be used; no reader thread at construction.
constexpr int BASEIO_DEVICE_IS_PACKETBASED = 0x8;

constexpr uint32_t BASEIO_MAGIC = 0x22CC8833;
constexpr int BASEIO_RINGSIZE = 0x100000;
// Device reads are taken in chunks of at most this many bytes.
constexpr int BASEIO_READCHUNK = 32768;

// (user value, bytes, length): takes received data in place of the ring buffer.
using BASEIO_DATACALLBACK = void (*)(void* user, const void* bytes, int length);

class BASEIO {
public:
    BASEIO(const char* ownId, const char* callType, const char* parm, int deviceFlags);
    BASEIO(const BASEIO&) = delete;
    BASEIO& operator=(const BASEIO&) = delete;

    // The device's raw operations.
    virtual bool DevRead(void* buffer, int* length, int timeoutMs) = 0;
    virtual bool DevWrite(const void* bytes, int length) = 0;
    virtual int DevGetNumAvail() = 0;
    virtual bool DevIsConnected() = 0;
    // A derived destructor drops its call and calls KillDaemon(true) first.
    virtual ~BASEIO();
    virtual bool DevIsReady() = 0;
    virtual bool MakeCall(const char* destination) = 0;
    virtual bool AcceptCall() = 0;
    virtual bool DropCall() = 0;

    virtual bool CanRead();
    virtual void SetAuxCallback(BASEIO_DATACALLBACK callback, void* user);
    // Starts the reader thread when there is none yet.
    virtual void SetDataCallback(BASEIO_DATACALLBACK callback, void* user);
    virtual void SetCallType(const char* callType);
    virtual void SetOurId(const char* ownId);
    virtual const STRING& GetOurId();
    virtual STRING GetProperty(const char* name);
    virtual void SetProperty(const char* name, const char* value);

    // length -1: a zero-terminated text.
    bool Write(const void* bytes, int length);
    // Fills the buffer within the timeout, ending after a byte of stops; true when anything
    // arrived, *length the count. Without a reader thread the device is read here.
    bool Read(void* buffer, int* length, int timeoutMs, const BYTESET* stops = nullptr);
    // Hands received bytes to the data callback or the ring buffer.
    bool Feed(const void* bytes, int length);
    int NumAvail();
    bool ReadDeviceToRingbuffer(int timeoutMs);
    // Stops and joins the reader thread; with markDead the device is dead from then on.
    void KillDaemon(bool markDead);

    RINGBUFFER Ring{BASEIO_RINGSIZE};
    EVENTSEM semKillThread{false};
    void* hThread = nullptr;
    uint32_t Magic1 = BASEIO_MAGIC;
    bool IsDead = false;
    int DeviceFlags = 0;
    STRING OurId;
    STRING CallType;
    STRING Parm;
    int LastError = 0;
    STRING LastErrorString{"<unknown>"};
    EVENTSEM ConstructorDone;
    uint32_t Magic2 = BASEIO_MAGIC;
    BASEIO_DATACALLBACK pfnDataCallback = nullptr;
    void* DataCallbackUser = nullptr;
    BASEIO_DATACALLBACK pfnAuxCallback = nullptr;
    void* AuxCallbackUser = nullptr;
    HASH Properties;

protected:
    bool StartDaemon();
    bool AssertAlive(int line);

private:
    static unsigned Daemon(void* device);
};
