#include "tests/net/loopback.h"

SOCKETS::SOCKETHANDLE ListenLoopback(int ipVersion, int* port)
{
    SOCKETS::ADDRESS address;
    int count = 0;
    const char* host = ipVersion == 6 ? "::1" : "127.0.0.1";
    if (SOCKETS::Lookup(host, "0", false, &address, 1, &count) != 0 || count != 1)
        return SOCKETS::NOSOCKET;
    SOCKETS::SOCKETHANDLE s = SOCKETS::Socket(address.Family);
    if (s == SOCKETS::NOSOCKET)
        return s;
    if (SOCKETS::Bind(s, address) != 0 || SOCKETS::Listen(s, 4) != 0) {
        SOCKETS::Close(s);
        return SOCKETS::NOSOCKET;
    }
    *port = SOCKETS::LocalPort(s);
    return s;
}

SOCKETS::SOCKETHANDLE AcceptWithin(SOCKETS::SOCKETHANDLE listener, int timeoutMs)
{
    bool readable = true;
    if (SOCKETS::Select(listener, &readable, nullptr, nullptr, timeoutMs) <= 0 || !readable)
        return SOCKETS::NOSOCKET;
    return SOCKETS::AcceptConnection(listener);
}
