#pragma once
// The socket primitives under TCPIPIO, one thin wrapper per system call: Winsock in
// tcpio_win32.cpp (the product), BSD sockets in tcpio_posix.cpp (so that the devices and the
// mail client run their tests on the host). Error numbers are the platform's own; only the
// functions here interpret them.

#include <cstdint>

#include "base/strings.h"

namespace SOCKETS {

using SOCKETHANDLE = intptr_t;
constexpr SOCKETHANDLE NOSOCKET = -1;

// A socket address as the system stores it: IPv4 in 16 bytes, IPv6 in 28.
struct ADDRESS {
    alignas(8) unsigned char Bytes[28] = {};
    int Length = 0;
    int Family = 0;
};

struct STARTUPINFO {
    int Version = 0;
    int HighVersion = 0;
    char Description[257] = {};
    char Status[129] = {};
    int MaxSockets = 0;
    int MaxUdpDatagram = 0;
};

// WSAStartup with the version asked for; 0 or the error.
int Startup(int version, STARTUPINFO* info);
// Where the layer's own error numbers start (WSABASEERR on Windows), for the log.
extern const int ERRORBASE;
void Cleanup();
int LastError();
// The system's text for an error of this layer (resolver errors included), no trailing line
// break; empty when the system has none.
STRING ErrorText(int error);
// The error a non-blocking connect gives while it is still under way.
bool InProgress(int error);
// The error a receive or connect gives when the time ran out, for a text to show.
int TimedOutError();

// getaddrinfo for a stream socket over TCP of any family; 0 or the resolver's error. At most
// max answers are copied.
int Lookup(const char* host, const char* port, bool canonName, ADDRESS* answers, int max,
           int* count);
// getnameinfo: the numeric address, or the host name that a reverse lookup finds.
bool NumericHost(const ADDRESS& address, char* buffer, int size);
bool HostName(const ADDRESS& address, char* buffer, int size);
// getservbyname for TCP: the port in host order, 0 when the service is unknown.
int ServicePort(const char* name);
int AddressPort(const ADDRESS& address);
bool IsIPv4(const ADDRESS& address);
// In network order.
uint32_t IPv4Address(const ADDRESS& address);

SOCKETHANDLE Socket(int family);
// FIONBIO.
bool SetBlocking(SOCKETHANDLE socket, bool blocking);
// 0, or -1 with LastError telling why.
int Connect(SOCKETHANDLE socket, const ADDRESS& address);
// Waits up to timeoutMs (-1: without limit) until the socket is readable (when *read is set),
// writable (when *write is set) or has an exception; each flag tells on return whether its
// condition holds. The count of conditions met, 0 on timeout, -1 on failure.
int Select(SOCKETHANDLE socket, bool* read, bool* write, bool* exception, int timeoutMs);
// FIONREAD: 0, or -1 with LastError.
int BytesWaiting(SOCKETHANDLE socket, int* count);
int Recv(SOCKETHANDLE socket, void* buffer, int size);
int Send(SOCKETHANDLE socket, const void* bytes, int length);
// Both directions.
int Shutdown(SOCKETHANDLE socket);
int Close(SOCKETHANDLE socket);
// SO_ERROR.
int SocketError(SOCKETHANDLE socket);
// getsockname: the local port, -1 when it cannot be read.
int LocalPort(SOCKETHANDLE socket);
// The computer's name; empty when the system does not tell.
STRING ComputerName();

// The listening side (the device itself only calls out; peers in tests listen).
int Bind(SOCKETHANDLE socket, const ADDRESS& address);
int Listen(SOCKETHANDLE socket, int backlog);
SOCKETHANDLE AcceptConnection(SOCKETHANDLE listener);

} // namespace SOCKETS
