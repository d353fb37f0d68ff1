#include "net/sockets.h"

// Winsock's headers must come before <windows.h>.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "log/win32api.h"

#include <cstdio>
#include <cstring>

namespace {

SOCKET AsSocket(SOCKETS::SOCKETHANDLE socket)
{
    return SOCKET(socket);
}

SOCKETS::SOCKETHANDLE AsHandle(SOCKET socket)
{
    return socket == INVALID_SOCKET ? SOCKETS::NOSOCKET : SOCKETS::SOCKETHANDLE(socket);
}

const sockaddr* AsSockaddr(const SOCKETS::ADDRESS& address)
{
    return reinterpret_cast<const sockaddr*>(address.Bytes);
}

bool Store(const sockaddr* from, size_t length, SOCKETS::ADDRESS* to)
{
    if (!from || length > sizeof(to->Bytes))
        return false;
    memcpy(to->Bytes, from, length);
    to->Length = int(length);
    to->Family = from->sa_family;
    return true;
}

} // namespace

const int SOCKETS::ERRORBASE = WSABASEERR;

int SOCKETS::Startup(int version, STARTUPINFO* info)
{
    WSADATA data{};
    int rc = WSAStartup(WORD(version), &data);
    info->Version = data.wVersion;
    info->HighVersion = data.wHighVersion;
    snprintf(info->Description, sizeof(info->Description), "%s", data.szDescription);
    snprintf(info->Status, sizeof(info->Status), "%s", data.szSystemStatus);
    info->MaxSockets = data.iMaxSockets;
    info->MaxUdpDatagram = data.iMaxUdpDg;
    return rc;
}

void SOCKETS::Cleanup()
{
    WSACleanup();
}

int SOCKETS::LastError()
{
    return WSAGetLastError();
}

// Winsock's numbers start at WSABASEERR; a smaller number is taken as an offset from it.
STRING SOCKETS::ErrorText(int error)
{
    if (error < WSABASEERR)
        error += WSABASEERR;
    wchar_t text[256] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             DWORD(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                             sizeof(text) / sizeof(text[0]), nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n'))
        text[--n] = 0;
    return STRING(text, STRING_SIZE_T(n), 1252);
}

bool SOCKETS::InProgress(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

int SOCKETS::TimedOutError()
{
    return WSAETIMEDOUT;
}

int SOCKETS::Lookup(const char* host, const char* port, bool canonName, ADDRESS* answers, int max,
                    int* count)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = canonName ? AI_CANONNAME : 0;
    addrinfo* list = nullptr;
    *count = 0;
    int rc = getaddrinfo(host, port, &hints, &list);
    if (rc != 0)
        return rc;
    for (addrinfo* a = list; a && *count < max; a = a->ai_next)
        if (Store(a->ai_addr, a->ai_addrlen, &answers[*count]))
            ++*count;
    freeaddrinfo(list);
    return 0;
}

bool SOCKETS::NumericHost(const ADDRESS& address, char* buffer, int size)
{
    return getnameinfo(AsSockaddr(address), address.Length, buffer, DWORD(size), nullptr, 0,
                       NI_NUMERICHOST) == 0;
}

bool SOCKETS::HostName(const ADDRESS& address, char* buffer, int size)
{
    return getnameinfo(AsSockaddr(address), address.Length, buffer, DWORD(size), nullptr, 0,
                       NI_NAMEREQD) == 0;
}

int SOCKETS::ServicePort(const char* name)
{
    servent* s = getservbyname(name, "tcp");
    return s ? ntohs(u_short(s->s_port)) : 0;
}

int SOCKETS::AddressPort(const ADDRESS& address)
{
    if (address.Family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(address.Bytes)->sin_port);
    if (address.Family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(address.Bytes)->sin6_port);
    return 0;
}

bool SOCKETS::IsIPv4(const ADDRESS& address)
{
    return address.Family == AF_INET;
}

uint32_t SOCKETS::IPv4Address(const ADDRESS& address)
{
    return IsIPv4(address)
               ? reinterpret_cast<const sockaddr_in*>(address.Bytes)->sin_addr.S_un.S_addr
               : 0;
}

SOCKETS::SOCKETHANDLE SOCKETS::Socket(int family)
{
    return AsHandle(::socket(family, SOCK_STREAM, IPPROTO_TCP));
}

bool SOCKETS::SetBlocking(SOCKETHANDLE socket, bool blocking)
{
    u_long on = blocking ? 0 : 1;
    return ioctlsocket(AsSocket(socket), FIONBIO, &on) == 0;
}

int SOCKETS::Connect(SOCKETHANDLE socket, const ADDRESS& address)
{
    return ::connect(AsSocket(socket), AsSockaddr(address), address.Length) == 0 ? 0 : -1;
}

int SOCKETS::Select(SOCKETHANDLE socket, bool* read, bool* write, bool* exception, int timeoutMs)
{
    SOCKET s = AsSocket(socket);
    fd_set readSet, writeSet, exceptSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    FD_ZERO(&exceptSet);
    if (read && *read)
        FD_SET(s, &readSet);
    if (write && *write)
        FD_SET(s, &writeSet);
    FD_SET(s, &exceptSet);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    int rc = ::select(0, &readSet, &writeSet, &exceptSet, timeoutMs < 0 ? nullptr : &limit);
    bool positive = rc > 0;
    if (read)
        *read = positive && FD_ISSET(s, &readSet);
    if (write)
        *write = positive && FD_ISSET(s, &writeSet);
    if (exception)
        *exception = positive && FD_ISSET(s, &exceptSet);
    return rc == SOCKET_ERROR ? -1 : rc;
}

int SOCKETS::BytesWaiting(SOCKETHANDLE socket, int* count)
{
    u_long n = 0;
    int rc = ioctlsocket(AsSocket(socket), FIONREAD, &n);
    *count = rc == 0 ? int(n) : 0;
    return rc == 0 ? 0 : -1;
}

int SOCKETS::Recv(SOCKETHANDLE socket, void* buffer, int size)
{
    return ::recv(AsSocket(socket), static_cast<char*>(buffer), size, 0);
}

int SOCKETS::Send(SOCKETHANDLE socket, const void* bytes, int length)
{
    return ::send(AsSocket(socket), static_cast<const char*>(bytes), length, 0);
}

int SOCKETS::Shutdown(SOCKETHANDLE socket)
{
    return ::shutdown(AsSocket(socket), SD_BOTH);
}

int SOCKETS::Close(SOCKETHANDLE socket)
{
    return ::closesocket(AsSocket(socket));
}

int SOCKETS::SocketError(SOCKETHANDLE socket)
{
    int error = 0;
    int length = sizeof(error);
    if (getsockopt(AsSocket(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &length) != 0)
        return WSAGetLastError();
    return error;
}

int SOCKETS::LocalPort(SOCKETHANDLE socket)
{
    ADDRESS a;
    int length = sizeof(a.Bytes);
    if (getsockname(AsSocket(socket), reinterpret_cast<sockaddr*>(a.Bytes), &length) != 0)
        return -1;
    a.Family = reinterpret_cast<sockaddr*>(a.Bytes)->sa_family;
    return AddressPort(a);
}

STRING SOCKETS::ComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    if (!GetComputerNameA(name, &size))
        return STRING("");
    return STRING(name);
}

int SOCKETS::Bind(SOCKETHANDLE socket, const ADDRESS& address)
{
    return ::bind(AsSocket(socket), AsSockaddr(address), address.Length);
}

int SOCKETS::Listen(SOCKETHANDLE socket, int backlog)
{
    return ::listen(AsSocket(socket), backlog);
}

SOCKETS::SOCKETHANDLE SOCKETS::AcceptConnection(SOCKETHANDLE listener)
{
    return AsHandle(::accept(AsSocket(listener), nullptr, nullptr));
}
