#pragma once
// TCPIPIO: the data device for TCP connections (IPv4 and IPv6), with a connect timeout,
// select-based reads and writes and its errors as properties; and the TCP functions beside it:
// Winsock start-up, command lines and reply lines, error texts, destination resolution.

#include <cstdint>

#include "net/ios.h"
#include "net/sockets.h"

// LastError numbers of the device; LASTERRORSTRING gives their texts.
constexpr int TCPIP_NORESPONSE = 4096;
constexpr int TCPIP_NOSERVICE = 4097;
constexpr int TCPIP_HOSTNOTFOUND = 4098;
constexpr int TCPIP_DISCONNECTED = 4099;
constexpr int TCPIP_RECVFAILED = 4100;
constexpr int TCPIP_IOCTLFAILED = 4101;
constexpr int TCPIP_LISTENFAILED = 4102;
constexpr int TCPIP_ACCEPTFAILED = 4103;
constexpr int TCPIP_BINDFAILED = 4104;

// What a destination resolves to.
struct RESOLVED {
    static constexpr int MAXADDRESSES = 31;
    STRING Name;
    int Family = 0;
    int AddressLength = 0;
    SOCKETS::ADDRESS Addresses[MAXADDRESSES];
    int AddressCount = 0;
    // The first answer: where the call goes.
    SOCKETS::ADDRESS Connect;
    STRING NumericAddress;
};

class TCPIPIO : public BASEIO {
public:
    TCPIPIO(const char* ownId, const char* callType, const char* parm);
    ~TCPIPIO() override;

    bool DevRead(void* buffer, int* length, int timeoutMs) override;
    bool DevWrite(const void* bytes, int length) override;
    int DevGetNumAvail() override;
    bool DevIsConnected() override { return Socket != SOCKETS::NOSOCKET; }
    bool DevIsReady() override { return SocketsStarted; }
    // destination: a host, a colon and a port or service name.
    bool MakeCall(const char* destination) override;
    // The listening side is not part of this device.
    bool AcceptCall() override { return false; }
    // True when no longer connected.
    bool DropCall() override;
    STRING GetProperty(const char* name) override;

    virtual int SockRecv(void* buffer, int size);
    virtual int SockSend(const void* bytes, int length);

    bool SocketsStarted = false;
    bool ResolveNames = true;
    SOCKETS::SOCKETHANDLE Socket = SOCKETS::NOSOCKET;
    STRING PeerName{"<unknown>"};
    STRING OwnName{"<N/A>"};
    EVENTSEM semAcceptDone{false};
    MUTEXSEM WriteLock;
    // -1: the default of 60 s.
    int ConnectTimeout = -1;
    // Seconds (C run-time time) of the last connect, send or receive; -1 before the first.
    int64_t LastActivity = -1;
    // How long a write waits in all for a socket that stays unwritable; 0: for ever.
    int WriteTimeout = 60000;

private:
    void DumpData(const char* title, const unsigned char* bytes, int length);
};

namespace TCP {

bool InitWinsock();
// Splits a destination into host and port ("23" when it names none) after removing leading
// blanks, ":", "*" and "#"; an IPv6 literal stands in square brackets. A dotted quad loses
// the leading zeros of its numbers.
void SplitDestination(const char* destination, STRING* host, STRING* port);
// Resolves the destination; on failure the error text and the port still come back.
// noNameLookup: no reverse lookup of the peer's name. ipv4 gets the first IPv4 address.
bool Resolv(const char* destination, RESOLVED* record, STRING* name, int* port, uint32_t* ipv4,
            STRING* error, bool noNameLookup);
// Socket in the read and write sets as the flags ask (each flag tells on return), always in the
// exception set; with connectCheck an exception means the connect failed (-1).
int Select(SOCKETS::SOCKETHANDLE socket, bool* read, bool* write, bool connectCheck, int timeoutMs,
           STRING* error);
// One reply line without its line end, cut to size - 1 bytes; the rest of a longer line is
// read and dropped.
bool ReadLine(BASEIO* device, char* buffer, int size, int timeoutMs);
// Sends command and CR LF; with a reply buffer and a timeout, reads the reply line.
bool WriteCmd(BASEIO* device, const char* command, char* reply, int size, int timeoutMs);
// The command as the log shows it: passwords hidden.
STRING MaskedCommand(const char* command);
// -9999: the current error.
constexpr int CURRENTERROR = -9999;
STRING GetLastErrorString(int error);
STRING GetLastSocketErrorString(SOCKETS::SOCKETHANDLE socket, int* error = nullptr);

} // namespace TCP
