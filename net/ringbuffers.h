#pragma once
// RINGBUFFER: the thread-safe byte ring between a device's reader and its consumer.

#include <cstdint>

#include "base/osys.h"

// A set of bytes, for reads that end after the first byte of the set.
class BYTESET {
public:
    BYTESET() = default;
    // length -1: the bytes up to the zero.
    explicit BYTESET(const char* bytes, int length = -1);
    bool Has(unsigned char byte) const { return (Bits[byte >> 3] >> (byte & 7)) & 1; }
    void Add(unsigned char byte) { Bits[byte >> 3] = uint8_t(Bits[byte >> 3] | 1 << (byte & 7)); }

private:
    uint8_t Bits[32] = {};
};

class RINGBUFFER {
public:
    explicit RINGBUFFER(int size);
    ~RINGBUFFER();
    RINGBUFFER(const RINGBUFFER&) = delete;
    RINGBUFFER& operator=(const RINGBUFFER&) = delete;

    // Waits, in 100 ms steps and without limit, until a reader has made room for all bytes.
    // A write larger than the whole buffer could never fit and is refused.
    bool Write(const void* bytes, int length);
    // Takes at most *length bytes, and with stops at most up to the first byte of the set;
    // an empty buffer is waited for up to timeoutMs. *length becomes the count taken.
    bool Read(void* destination, int* length, int timeoutMs, const BYTESET* stops = nullptr);
    int Avail();

    MUTEXSEM Lock;
    // Set while bytes are held.
    EVENTSEM DataEvent{false};
    unsigned char* Data = nullptr;
    // Bytes written and read since the buffer was last empty; byte n lives at Data[n % Size].
    int Head = 0;
    int Tail = 0;
    int Size = 0;
};
