#pragma once
// The listening side of the tests' peers, on the loopback address.

#include "net/sockets.h"

// A socket listening on a free port of 127.0.0.1 (ipVersion 4) or ::1 (6); NOSOCKET when the
// host cannot.
SOCKETS::SOCKETHANDLE ListenLoopback(int ipVersion, int* port);
// The next connection within the time; NOSOCKET when none came.
SOCKETS::SOCKETHANDLE AcceptWithin(SOCKETS::SOCKETHANDLE listener, int timeoutMs);
