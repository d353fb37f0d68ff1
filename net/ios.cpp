#include "net/ios.h"

#include <cstdio>
#include <cstring>

#include "log/ombix.h"

namespace {
constexpr const char* SOURCE = "ios";
constexpr uint32_t LOGWRITE = 256;
constexpr uint32_t LOGFEED = 257;
constexpr uint32_t LOGFEEDDONE = 258;
constexpr uint32_t LOGFEEDDATA = 264;
constexpr unsigned DAEMONPAUSEMS = 100;
// One step above the normal thread priority.
constexpr int DAEMONPRIORITY = 1;

// Sixteen bytes to a line, each line indented by five blanks.
void DumpFed(const unsigned char* bytes, int length)
{
    LOGIT("BASEIO::Feed data=\n");
    for (int at = 0; at < length; at += 16) {
        char line[5 + 16 * 3 + 1] = "     ";
        int used = 5;
        for (int i = at; i < length && i < at + 16; ++i)
            used += snprintf(line + used, sizeof(line) - size_t(used), " %02x", bytes[i]);
        LOGIT("%s\n", line);
    }
}
} // namespace

BASEIO::BASEIO(const char* ownId, const char* callType, const char* parm, int deviceFlags)
    : DeviceFlags(deviceFlags), OurId(ownId ? ownId : ""), CallType(callType ? callType : ""),
      Parm(parm ? parm : ""), ConstructorDone((deviceFlags & BASEIO_DEVICE_DEFERRED_START) == 0)
{
    LOGIT("BASEIO::BASEIO this= %p, ourid= %s, calltype= %s, parm= %s\n", static_cast<void*>(this),
          OurId.Text(), CallType.Text(), Parm.Text());
    LOGIT("BASEIO::BASEIO semKillThreadHandle= %p\n", semKillThread.hev);
    LOGIT("BASEIO::BASEIO ConstructorDoneHandle= %p\n", ConstructorDone.hev);
    constexpr int NODAEMON =
        BASEIO_DEVICE_NO_DAEMON | BASEIO_DEVICE_NO_DIRECT_READ | BASEIO_DEVICE_IS_PACKETBASED;
    if ((DeviceFlags & NODAEMON) == 0)
        StartDaemon();
    LOGIT("BASEIO::BASEIO done\n");
}

BASEIO::~BASEIO()
{
    LOGIT("BASEIO::~BASEIO this= %p\n", static_cast<void*>(this));
    ASSERT(hThread == nullptr, "!this->hThread", SOURCE, __LINE__);
    IsDead = true;
    LOGIT("BASEIO::~BASEIO done\n");
}

bool BASEIO::AssertAlive(int line)
{
    return ASSERT(!IsDead, "!this->IsDead", SOURCE, line);
}

bool BASEIO::StartDaemon()
{
    hThread = OSYS::CreateThread(Daemon, this);
    return hThread != nullptr;
}

unsigned BASEIO::Daemon(void* device)
{
    OMBIXAPP::ThreadInit();
    BASEIO* io = static_cast<BASEIO*>(device);
    io->AssertAlive(__LINE__);
    io->ConstructorDone.Wait(-1);
    RAISETHREADPRIORITY raise(DAEMONPRIORITY);
    LOGIT("BASEIO::Daemon (this= %p)\n", device);
    do {
        bool intact = io->Magic1 == BASEIO_MAGIC && io->Magic2 == BASEIO_MAGIC;
        ASSERTF(intact, "FALSE", SOURCE, __LINE__, "magic1= %08lx, magic2= %08lx",
                static_cast<unsigned long>(io->Magic1), static_cast<unsigned long>(io->Magic2));
        if (!io->ReadDeviceToRingbuffer(-1)) {
            LOGIT("BASEIO::Daemon about to Sleep(100)\n");
            OSYS::Sleep(DAEMONPAUSEMS);
        }
    } while (!io->semKillThread.Wait(0));
    LOGIT("BASEIO::~Daemon\n");
    return 0;
}

bool BASEIO::CanRead()
{
    return NumAvail() != 0 || DevIsConnected();
}

void BASEIO::SetAuxCallback(BASEIO_DATACALLBACK callback, void* user)
{
    pfnAuxCallback = callback;
    AuxCallbackUser = user;
}

void BASEIO::SetDataCallback(BASEIO_DATACALLBACK callback, void* user)
{
    pfnDataCallback = callback;
    DataCallbackUser = user;
    if (hThread)
        return;
    ConstructorDone.Reset();
    StartDaemon();
    ConstructorDone.Set();
}

void BASEIO::SetCallType(const char* callType)
{
    LOGIT("ISDNIO::SetCallType old=%s, new=%s\n", CallType.Text(), callType ? callType : "<NULL>");
    CallType = callType ? callType : "";
}

void BASEIO::SetOurId(const char* ownId)
{
    LOGIT("ISDNIO::SetOurId old=%s, new=%s\n", OurId.Text(), ownId ? ownId : "<NULL>");
    OurId = ownId ? ownId : "";
}

const STRING& BASEIO::GetOurId()
{
    return OurId;
}

STRING BASEIO::GetProperty(const char* name)
{
    STRING n(name ? name : "");
    if (n == "ONLINE")
        return STRING("0");
    if (n == "LASTERROR")
        return STRING(LastError);
    if (n == "LASTERRORSTRING")
        return LastErrorString;
    if (n == "OWNID")
        return OurId;
    if (n == "CALLERID")
        return STRING("<unknown>");
    if (n == "DEVICENAME")
        return STRING("BASEIO");
    return STRING("BASEIO::BAD-REQUEST");
}

void BASEIO::SetProperty(const char* name, const char* value)
{
    Properties[name ? name : ""] = STRING(value ? value : "");
}

bool BASEIO::Write(const void* bytes, int length)
{
    LOGITLEVEL(LOGWRITE, "BASEIO::Write len %d\n", length);
    AssertAlive(__LINE__);
    if (length == -1)
        length = bytes ? STRING_SIZE_T(strlen(static_cast<const char*>(bytes))) : 0;
    bool ok = DevWrite(bytes, length);
    LOGIT("BASEIO::~Write ok %d\n", int(ok));
    return ok;
}

bool BASEIO::Read(void* buffer, int* length, int timeoutMs, const BYTESET* stops)
{
    LOGIT("BASEIO::Read %d %d\n", *length, timeoutMs);
    AssertAlive(__LINE__);
    ASSERT((DeviceFlags & BASEIO_DEVICE_IS_PACKETBASED) == 0,
           "(this->DeviceFlags & BASEIO_DEVICE_IS_PACKETBASED)==0", SOURCE, __LINE__);
    ASSERT(pfnDataCallback == nullptr, "this->pfnDataCallback==NULL", SOURCE, __LINE__);

    unsigned char* to = static_cast<unsigned char*>(buffer);
    int wanted = *length > 0 ? *length : 0;
    int64_t start = OSYS::Milliseconds();
    int slice = timeoutMs / 10;
    int done = 0;
    int64_t elapsed = 0;
    while (done < wanted) {
        int wait = slice;
        bool readHere = !hThread && (DeviceFlags & BASEIO_DEVICE_NO_DIRECT_READ) == 0;
        if (readHere && Ring.Avail() == 0) {
            ReadDeviceToRingbuffer(slice);
            wait = 0;
        }
        int got = wanted - done;
        Ring.Read(to + done, &got, wait, stops);
        done += got;
        LOGIT("BASEIO::Read got %d byte packet\n", got);
        elapsed = OSYS::Milliseconds() - start;
        LOGIT("BASEIO::Read loop fill= %d, dura= %d\n", done, int(elapsed));
        if (done > 0 && stops && stops->Has(to[done - 1])) {
            LOGIT("BASEIO::Read got readuntil byte ... break;\n");
            break;
        }
        if (elapsed >= timeoutMs)
            break;
        if (NumAvail() < 1 && !CanRead())
            break;
    }
    *length = done;
    LOGIT("BASEIO::~Read done ldone=%d, *plen= %d, dura= %d\n", done, *length, int(elapsed));
    return done > 0;
}

bool BASEIO::Feed(const void* bytes, int length)
{
    AssertAlive(__LINE__);
    LOGITLEVEL(LOGFEED, "BASEIO::Feed len %d\n", length);
    if (LOGITLEVEL(LOGFEEDDATA, nullptr))
        DumpFed(static_cast<const unsigned char*>(bytes), length);
    bool ok = true;
    if (pfnDataCallback)
        pfnDataCallback(DataCallbackUser, bytes, length);
    else
        ok = Ring.Write(bytes, length);
    LOGITLEVEL(LOGFEEDDONE, "BASEIO::~Feed ok %d\n", int(ok));
    return ok;
}

int BASEIO::NumAvail()
{
    AssertAlive(__LINE__);
    return Ring.Avail() + DevGetNumAvail();
}

bool BASEIO::ReadDeviceToRingbuffer(int timeoutMs)
{
    int n = DevGetNumAvail();
    if (n < 1)
        n = timeoutMs == -1 ? 1 : 128;
    LOGITLEVEL(LOGFEEDDONE, "BASEIO::ReadDeviceToRingbuffer numavail %d\n", n);
    if (n > BASEIO_READCHUNK)
        n = BASEIO_READCHUNK;
    unsigned char chunk[BASEIO_READCHUNK];
    bool ok = DevRead(chunk, &n, timeoutMs);
    if (ok) {
        LOGITLEVEL(LOGFEEDDONE, "BASEIO::ReadDeviceToRingbuffer got %d bytes\n", n);
        if (n > 0)
            Feed(chunk, n);
    }
    return ok;
}

void BASEIO::KillDaemon(bool markDead)
{
    LOGIT("BASEIO::KillDaemon\n");
    if (hThread) {
        LOGIT("BASEIO::KillDaemon about to post semKillThread\n");
        semKillThread.Set();
        LOGIT("BASEIO::KillDaemon after semKillThread posted\n");
        // An endless wait fails only on a handle that cannot be waited for; it goes all the same.
        if (!OSYS::WaitThread(hThread, -1))
            OSYS::CloseThread(hThread);
        LOGIT("BASEIO::KillDaemon thread completed\n");
        hThread = nullptr;
    } else {
        LOGIT("BASEIO::KillDaemon nothing to do (deamonless device or already killed)\n");
    }
    if (markDead)
        IsDead = true;
    LOGIT("BASEIO::KillDaemon done\n");
}
