#include "net/ringbuffers.h"

#include <cstdlib>
#include <cstring>

#include "log/ombix.h"

namespace {
constexpr const char* SOURCE = "ringbuffers";
constexpr unsigned FULLWAITMS = 100;
constexpr uint32_t LOGRING = 259;
} // namespace

BYTESET::BYTESET(const char* bytes, int length)
{
    if (!bytes)
        return;
    if (length < 0)
        length = int(strlen(bytes));
    for (int i = 0; i < length; ++i)
        Add(static_cast<unsigned char>(bytes[i]));
}

RINGBUFFER::RINGBUFFER(int size)
{
    LOGIT("RINGBUFFER::RINGBUFFER this= %p\n", static_cast<void*>(this));
    Data = size > 0 ? static_cast<unsigned char*>(malloc(size_t(size))) : nullptr;
    ASSERT(Data != nullptr, "this->Data", SOURCE, __LINE__);
    Size = Data ? size : 0;
    LOGIT("RINGBUFFER::RINGBUFFER done initsize=%d\n", Size);
}

RINGBUFFER::~RINGBUFFER()
{
    LOGIT("RINGBUFFER::~RINGBUFFER\n");
    {
        MUTEXLOCK lock(&Lock);
        free(Data);
        Data = nullptr;
        Size = 0;
    }
    LOGIT("RINGBUFFER::~RINGBUFFER done\n");
}

bool RINGBUFFER::Write(const void* bytes, int length)
{
    LOGITLEVEL(LOGRING, "RINGBUFFER::Write %d\n", length);
    if (!Data || length < 0)
        return false;
    MUTEXLOCK lock(&Lock);
    bool fits = length <= Size;
    if (!ASSERTF(fits, "length<=this->Size", SOURCE, __LINE__, "%d/%d", length, Size) || !fits)
        return false;
    while (Tail + Size - Head < length) {
        LOGIT("RINGBUFFER::Write Buffer full -- waiting ...\n");
        Lock.Release();
        OSYS::Sleep(FULLWAITMS);
        Lock.Obtain();
    }
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    int at = Head % Size;
    int first = length < Size - at ? length : Size - at;
    memcpy(Data + at, from, size_t(first));
    memcpy(Data, from + first, size_t(length - first));
    Head += length;
    // Both counters move down together so that they never overflow while the buffer never runs
    // empty; every position stays the same modulo Size.
    if (Tail >= Size) {
        Tail -= Size;
        Head -= Size;
    }
    DataEvent.Set();
    LOGIT("RINGBUFFER::~Write %d (%d, %d)\n", 1, Tail, Head);
    return true;
}

bool RINGBUFFER::Read(void* destination, int* length, int timeoutMs, const BYTESET* stops)
{
    int held = Avail();
    LOGITLEVEL(LOGRING, "RINGBUFFER::Read %d (avail=%d)\n", *length, held);
    if (held == 0 && (timeoutMs <= 0 || !DataEvent.Wait(timeoutMs))) {
        *length = 0;
        LOGIT("RINGBUFFER::~Read %d\n", 0);
        return false;
    }
    MUTEXLOCK lock(&Lock);
    int count = Head - Tail;
    if (*length < count)
        count = *length;
    if (count < 0)
        count = 0;
    // The stop byte is looked for only among the bytes that fit the destination.
    if (stops)
        for (int i = 0; i < count; ++i)
            if (stops->Has(Data[(Tail + i) % Size])) {
                count = i + 1;
                break;
            }
    unsigned char* to = static_cast<unsigned char*>(destination);
    if (count > 0) {
        int at = Tail % Size;
        int first = count < Size - at ? count : Size - at;
        memcpy(to, Data + at, size_t(first));
        memcpy(to + first, Data, size_t(count - first));
    }
    Tail += count;
    *length = count;
    if (Tail == Head) {
        Tail = Head = 0;
        DataEvent.Reset();
    }
    LOGIT("RINGBUFFER::~Read %d\n", count);
    return count != 0;
}

int RINGBUFFER::Avail()
{
    MUTEXLOCK lock(&Lock);
    return Head - Tail;
}
