#include "net/sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

int AsFd(SOCKETS::SOCKETHANDLE socket)
{
    return int(socket);
}

const sockaddr* AsSockaddr(const SOCKETS::ADDRESS& address)
{
    return reinterpret_cast<const sockaddr*>(address.Bytes);
}

bool Store(const sockaddr* from, socklen_t length, SOCKETS::ADDRESS* to)
{
    if (!from || length > sizeof(to->Bytes))
        return false;
    memcpy(to->Bytes, from, length);
    to->Length = int(length);
    to->Family = from->sa_family;
    return true;
}

} // namespace

const int SOCKETS::ERRORBASE = 0;

int SOCKETS::Startup(int version, STARTUPINFO* info)
{
    info->Version = version;
    info->HighVersion = version;
    snprintf(info->Description, sizeof(info->Description), "BSD sockets");
    snprintf(info->Status, sizeof(info->Status), "Running");
    info->MaxSockets = int(sysconf(_SC_OPEN_MAX));
    info->MaxUdpDatagram = 65507;
    return 0;
}

void SOCKETS::Cleanup() {}

int SOCKETS::LastError()
{
    return errno;
}

// The resolver's errors are negative here, so that one number space holds both kinds.
STRING SOCKETS::ErrorText(int error)
{
    if (error == 0)
        return STRING("");
    return STRING(error < 0 ? gai_strerror(error) : strerror(error));
}

bool SOCKETS::InProgress(int error)
{
    return error == EINPROGRESS || error == EWOULDBLOCK || error == EAGAIN;
}

int SOCKETS::TimedOutError()
{
    return ETIMEDOUT;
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
    if (rc == EAI_SYSTEM)
        rc = errno;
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
    return getnameinfo(AsSockaddr(address), socklen_t(address.Length), buffer, socklen_t(size),
                       nullptr, 0, NI_NUMERICHOST) == 0;
}

bool SOCKETS::HostName(const ADDRESS& address, char* buffer, int size)
{
    return getnameinfo(AsSockaddr(address), socklen_t(address.Length), buffer, socklen_t(size),
                       nullptr, 0, NI_NAMEREQD) == 0;
}

int SOCKETS::ServicePort(const char* name)
{
    servent* s = getservbyname(name, "tcp");
    return s ? ntohs(uint16_t(s->s_port)) : 0;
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
    return IsIPv4(address) ? reinterpret_cast<const sockaddr_in*>(address.Bytes)->sin_addr.s_addr
                           : 0;
}

SOCKETS::SOCKETHANDLE SOCKETS::Socket(int family)
{
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

bool SOCKETS::SetBlocking(SOCKETHANDLE socket, bool blocking)
{
    int on = blocking ? 0 : 1;
    return ioctl(AsFd(socket), FIONBIO, &on) == 0;
}

int SOCKETS::Connect(SOCKETHANDLE socket, const ADDRESS& address)
{
    return ::connect(AsFd(socket), AsSockaddr(address), socklen_t(address.Length));
}

// poll in place of select: a descriptor number is not limited to FD_SETSIZE.
int SOCKETS::Select(SOCKETHANDLE socket, bool* read, bool* write, bool* exception, int timeoutMs)
{
    pollfd p{AsFd(socket), 0, 0};
    if (read && *read)
        p.events |= POLLIN;
    if (write && *write)
        p.events |= POLLOUT;
    int rc;
    do
        rc = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    while (rc < 0 && errno == EINTR);
    if (rc <= 0) {
        if (read)
            *read = false;
        if (write)
            *write = false;
        if (exception)
            *exception = false;
        return rc;
    }
    // A peer that hung up leaves the socket readable, as select reports it.
    bool readable = (p.revents & (POLLIN | POLLHUP)) != 0;
    bool writable = (p.revents & POLLOUT) != 0;
    bool failed = (p.revents & (POLLERR | POLLNVAL)) != 0;
    int count = 0;
    if (read) {
        *read = *read && readable;
        count += *read;
    }
    if (write) {
        *write = *write && writable;
        count += *write;
    }
    if (exception)
        *exception = failed;
    count += failed;
    return count;
}

int SOCKETS::BytesWaiting(SOCKETHANDLE socket, int* count)
{
    int n = 0;
    int rc = ioctl(AsFd(socket), FIONREAD, &n);
    *count = rc == 0 ? n : 0;
    return rc;
}

int SOCKETS::Recv(SOCKETHANDLE socket, void* buffer, int size)
{
    return int(::recv(AsFd(socket), buffer, size_t(size), 0));
}

// A peer that went away must give an error here, not end the process with SIGPIPE.
int SOCKETS::Send(SOCKETHANDLE socket, const void* bytes, int length)
{
    return int(::send(AsFd(socket), bytes, size_t(length), MSG_NOSIGNAL));
}

int SOCKETS::Shutdown(SOCKETHANDLE socket)
{
    return ::shutdown(AsFd(socket), SHUT_RDWR);
}

int SOCKETS::Close(SOCKETHANDLE socket)
{
    return ::close(AsFd(socket));
}

int SOCKETS::SocketError(SOCKETHANDLE socket)
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(AsFd(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int SOCKETS::LocalPort(SOCKETHANDLE socket)
{
    ADDRESS a;
    socklen_t length = sizeof(a.Bytes);
    if (getsockname(AsFd(socket), reinterpret_cast<sockaddr*>(a.Bytes), &length) != 0)
        return -1;
    a.Family = reinterpret_cast<sockaddr*>(a.Bytes)->sa_family;
    return AddressPort(a);
}

STRING SOCKETS::ComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return STRING("");
    return STRING(name);
}

int SOCKETS::Bind(SOCKETHANDLE socket, const ADDRESS& address)
{
    return ::bind(AsFd(socket), AsSockaddr(address), socklen_t(address.Length));
}

int SOCKETS::Listen(SOCKETHANDLE socket, int backlog)
{
    return ::listen(AsFd(socket), backlog);
}

SOCKETS::SOCKETHANDLE SOCKETS::AcceptConnection(SOCKETHANDLE listener)
{
    return ::accept4(AsFd(listener), nullptr, nullptr, SOCK_CLOEXEC);
}
