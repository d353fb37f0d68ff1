#include "net/tcpio.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "log/ombix.h"

namespace {

constexpr const char* SOURCE = "tcpio";
constexpr int DEVICEFLAGS = BASEIO_DEVICE_DEFERRED_START | BASEIO_DEVICE_NO_DAEMON;
constexpr int WINSOCKVERSION = 0x0101;
constexpr int DEFAULTCONNECTTIMEOUT = 60000;
constexpr int WRITESELECTMS = 2500;
constexpr uint32_t LOGWRITE = 514;
constexpr uint32_t LOGSELECT = 515;
constexpr uint32_t LOGDATA = 519;
constexpr uint32_t LOGREADLINE = 7;

struct ERRORROW {
    int error;
    int errorClass;
    const char* text;
};

// Searched in this order; a text ending in "*" takes the detail text in parentheses there.
constexpr ERRORROW ERRORTABLE[] = {
    {TCPIP_NORESPONSE, 400, "No response. *"},
    {TCPIP_NOSERVICE, 500, "No TCP/IP socket or service. *"},
    {TCPIP_HOSTNOTFOUND, 500, "Host not found. *"},
    {TCPIP_DISCONNECTED, 500, "Remote disconnected"},
    {TCPIP_IOCTLFAILED, 500, "Error Ioctl failed. *"},
    {TCPIP_LISTENFAILED, 500, "Listen failed. *"},
    {TCPIP_BINDFAILED, 500, "Bind failed. *"},
    {TCPIP_ACCEPTFAILED, 500, "Accept failed. *"},
    {TCPIP_RECVFAILED, 500, "Recv failed"},
    {0, 200, "No Error"},
};

const ERRORROW* FindError(int error)
{
    for (const ERRORROW& row : ERRORTABLE)
        if (row.error == error)
            return &row;
    return nullptr;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Four dot-separated decimal numbers and nothing else, written again without leading zeros.
void RewriteDottedQuad(STRING* host)
{
    const char* p = host->Buffer;
    if (!p)
        return;
    long parts[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.')
            return;
        int digits = 0;
        long value = 0;
        for (; IsDigit(*p) && digits < 9; ++p, ++digits)
            value = value * 10 + (*p - '0');
        if (digits == 0 || IsDigit(*p))
            return;
        parts[i] = value;
    }
    if (*p)
        return;
    host->Format("%ld.%ld.%ld.%ld", parts[0], parts[1], parts[2], parts[3]);
}

// A literal address rather than a name: names hold no ":" and not only digits and dots.
bool IsNumericHost(const STRING& host)
{
    if (host.Pos(":") >= 0)
        return true;
    for (STRING_SIZE_T i = 0; i < host.Length(); ++i)
        if (!IsDigit(host.Buffer[i]) && host.Buffer[i] != '.')
            return false;
    return !host.IsEmpty();
}

int64_t Now()
{
    return int64_t(time(nullptr));
}

} // namespace

// ---- TCP functions ----

bool TCP::InitWinsock()
{
    SOCKETS::STARTUPINFO info;
    int rc = SOCKETS::Startup(WINSOCKVERSION, &info);
    LOGIT("TCP::InitWinsock WSAStartup vers= %x, highvers= %x, desc= %s, status= %s, maxsocket "
          "%d, maxuppdgram= %d\n",
          info.Version, info.HighVersion, info.Description, info.Status, info.MaxSockets,
          info.MaxUdpDatagram);
    return rc == 0;
}

STRING TCP::GetLastErrorString(int error)
{
    if (error == CURRENTERROR)
        error = SOCKETS::LastError();
    STRING text = SOCKETS::ErrorText(error);
    if (error != 0)
        LOGIT("TCP::GetLastErrorString lasterr=%d, errbuf=%s\n", error, text.Text());
    return text;
}

STRING TCP::GetLastSocketErrorString(SOCKETS::SOCKETHANDLE socket, int* error)
{
    int e = SOCKETS::SocketError(socket);
    STRING text = SOCKETS::ErrorText(e);
    if (error)
        *error = e;
    if (e != 0)
        LOGIT("TCP::GetLastSocketErrorString lasterr=%d, errbuf=%s\n", e, text.Text());
    return text;
}

void TCP::SplitDestination(const char* destination, STRING* host, STRING* port)
{
    const char* d = destination ? destination : "";
    while (*d && strchr(" :*#", *d))
        ++d;
    STRING text(d);
    STRING_SIZE_T separator = -1;
    if (text.Pos("]") >= 0) {
        if (text.Buffer[0] == '[') {
            STRING_SIZE_T close = text.Pos("]");
            if (text.Buffer[close + 1] == ':')
                separator = close + 1;
        } else {
            separator = text.Pos(":");
        }
    } else {
        for (STRING_SIZE_T i = 0; i < text.Length() && separator < 0; ++i)
            if (text.Buffer[i] == ' ' || text.Buffer[i] == ':')
                separator = i;
    }
    *host = separator >= 0 ? text.Left(separator) : text;
    *port = separator >= 0 ? text.Mid(separator + 1) : STRING("23");
    host->MakeNonNull();
    port->MakeNonNull();
    host->Replace("[", "");
    host->Replace("]", "");
    host->Strip('B', " \t");
    port->Strip('B', ": \t");
    RewriteDottedQuad(host);
}

bool TCP::Resolv(const char* destination, RESOLVED* record, STRING* name, int* port, uint32_t* ipv4,
                 STRING* error, bool noNameLookup)
{
    LOGIT("TCPIPIO::Resolv dest= %s, no_iptoname= %d\n", destination ? destination : "<NULL>",
          int(noNameLookup));
    STRING host, service;
    SplitDestination(destination, &host, &service);
    constexpr int MAXANSWERS = 64;
    SOCKETS::ADDRESS answers[MAXANSWERS];
    int count = 0;
    int rc =
        SOCKETS::Lookup(host.Text(), service.Text(), ipv4 != nullptr, answers, MAXANSWERS, &count);
    if (ipv4)
        *ipv4 = 0;
    if (rc != 0 || count == 0) {
        *error = GetLastErrorString(rc);
        int known = SOCKETS::ServicePort(service.Text());
        *port = known > 0 ? known : service.AsInt();
        *name = host;
        return false;
    }
    const SOCKETS::ADDRESS& first = answers[0];
    record->Family = first.Family;
    record->AddressLength = first.Length;
    record->Connect = first;
    record->AddressCount = 0;
    for (int i = 0; i < count && record->AddressCount < RESOLVED::MAXADDRESSES; ++i)
        if (answers[i].Family == first.Family)
            record->Addresses[record->AddressCount++] = answers[i];
    for (int i = 0; i < count && ipv4 && *ipv4 == 0; ++i)
        *ipv4 = SOCKETS::IPv4Address(answers[i]);

    char text[1025] = "";
    SOCKETS::NumericHost(first, text, sizeof(text));
    record->NumericAddress = STRING(text);
    if (noNameLookup)
        record->Name = IsNumericHost(host) ? STRING("<unknown>") : host;
    else if (SOCKETS::HostName(first, text, sizeof(text)))
        record->Name = STRING(text);
    else
        record->Name = STRING("<unknown>");
    *port = SOCKETS::AddressPort(first);
    *name = record->Name;
    *error = STRING("");
    return true;
}

int TCP::Select(SOCKETS::SOCKETHANDLE socket, bool* read, bool* write, bool connectCheck,
                int timeoutMs, STRING* error)
{
    bool readable = read && *read;
    bool writable = write && *write;
    bool exception = false;
    if (read)
        *read = false;
    if (write)
        *write = false;
    LOGITLEVEL(LOGSELECT, "TCPIPIO::Select for skt %d before select timout= %d/%d\n", int(socket),
               timeoutMs / 1000, (timeoutMs % 1000) * 1000);
    int count = SOCKETS::Select(socket, &readable, &writable, &exception, timeoutMs);
    if (count > 0 && connectCheck && exception) {
        count = -1;
    } else if (count > 0) {
        if (read)
            *read = readable;
        if (write)
            *write = writable;
    }
    if (count == -1) {
        STRING text = GetLastSocketErrorString(socket);
        LOGIT("TCPIPIO::Select for skt %d failed with %s\n", int(socket), text.Text());
        if (error)
            *error = text;
    }
    return count;
}

bool TCP::ReadLine(BASEIO* device, char* buffer, int size, int timeoutMs)
{
    if (!ASSERT(size > 0, "size>0", SOURCE, __LINE__) || size <= 0)
        return false;
    memset(buffer, 0, size_t(size));
    static const BYTESET LINEEND("\n");
    int length = size - 1;
    bool ok = device->Read(buffer, &length, timeoutMs, &LINEEND);
    if (ok) {
        bool complete = buffer[length - 1] == '\n';
        if (complete) {
            --length;
        } else if (length == size - 1) {
            // A longer line than the buffer holds: the rest is not the next reply.
            char rest[256];
            int got;
            do {
                got = sizeof(rest);
            } while (device->Read(rest, &got, timeoutMs, &LINEEND) && rest[got - 1] != '\n');
        }
        buffer[length] = 0;
        char* to = buffer;
        for (const char* from = buffer; *from; ++from)
            if (*from != '\r')
                *to++ = *from;
        *to = 0;
        length = int(to - buffer);
    }
    LOGITLEVEL(LOGREADLINE, "TCP::ReadLine ok= %d, l= %d, data= %s\n", int(ok), length, buffer);
    return ok;
}

STRING TCP::MaskedCommand(const char* command)
{
    STRING copy(command ? command : "");
    STRING_SIZE_T at = -1;
    bool secret = copy.iFind("PASS ", &at) || (copy.iFind("IMAP") && copy.iFind("LOGIN", &at));
    if (!secret)
        return copy;
    constexpr STRING_SIZE_T KEEP = 6;
    if (at + KEEP < copy.Length())
        copy.SetLength(at + KEEP);
    copy += "******";
    return copy;
}

bool TCP::WriteCmd(BASEIO* device, const char* command, char* reply, int size, int timeoutMs)
{
    STRING line(command ? command : "");
    line += "\r\n";
    LOGIT("TCP::WriteCmd %s\n", MaskedCommand(command).Text());
    bool written = device->Write(line.Buffer, line.Length());
    if (!reply || size <= 0 || timeoutMs == 0)
        return written;
    bool ok = ReadLine(device, reply, size, timeoutMs);
    LOGIT("TCP::WriteCmd returned %s\n", reply);
    return ok;
}

// ---- TCPIPIO ----

TCPIPIO::TCPIPIO(const char* ownId, const char* callType, const char* parm)
    : BASEIO(ownId, callType, parm, DEVICEFLAGS)
{
    SetOurId(ownId);
    LOGIT("TCPIPIO::TCPIPIO this= %p, this->OurId= %s\n", static_cast<void*>(this), OurId.Text());
    SocketsStarted = TCP::InitWinsock();
    if (SocketsStarted) {
        STRING computer = SOCKETS::ComputerName();
        OwnName = computer.IsEmpty() ? STRING("<N/A>") : computer;
        PeerName = "<unknown>";
    }
    semAcceptDone.Set();
    ConstructorDone.Set();
    LOGIT("TCPIPIO::TCPIPIO done\n");
}

TCPIPIO::~TCPIPIO()
{
    LOGIT("TCPIPIO::~TCPIPIO this= %p\n", static_cast<void*>(this));
    if (DevIsConnected()) {
        DropCall();
        LOGIT("TCPIPIO::~TCPIPIO after DropCall()\n");
    }
    ASSERT(!DevIsConnected(), "!this->DevIsConnected()", SOURCE, __LINE__);
    KillDaemon(true);
    semAcceptDone.Wait(-1);
    LOGIT("TCPIPIO::~TCPIPIO after semAcceptDone.Wait()\n");
    if (SocketsStarted)
        SOCKETS::Cleanup();
}

int TCPIPIO::SockRecv(void* buffer, int size)
{
    return SOCKETS::Recv(Socket, buffer, size);
}

int TCPIPIO::SockSend(const void* bytes, int length)
{
    return SOCKETS::Send(Socket, bytes, length);
}

int TCPIPIO::DevGetNumAvail()
{
    if (!DevIsConnected())
        return 0;
    int n = 0;
    if (SOCKETS::BytesWaiting(Socket, &n) != 0) {
        LastError = TCPIP_IOCTLFAILED;
        LastErrorString = TCP::GetLastErrorString(TCP::CURRENTERROR);
        n = 0;
    }
    LOGITLEVEL(LOGDATA, "TCPIPIO::DevGetNumAvail avail=%d \n", n);
    return n;
}

bool TCPIPIO::MakeCall(const char* destination)
{
    LOGIT("TCPIPIO::MakeCall\n");
    AssertAlive(__LINE__);
    if (!ASSERT(!DevIsConnected(), "!this->DevIsConnected()", SOURCE, __LINE__) || DevIsConnected())
        return false;
    LastErrorString = "";
    LOGIT("TCPIPIO::MakeCall(%s)\n", destination ? destination : "<NULL>");

    RESOLVED record;
    STRING name, error;
    int port = 0;
    SOCKETS::SOCKETHANDLE s = SOCKETS::NOSOCKET;
    bool made = false;
    if (!TCP::Resolv(destination, &record, &name, &port, nullptr, &error, !ResolveNames)) {
        LastError = TCPIP_HOSTNOTFOUND;
        LastErrorString = error;
    } else {
        LOGIT("TCPIPIO::MakeCall after resolv() hnm= %p host %s/%s, port= %d\n",
              static_cast<void*>(&record), name.Text(), record.NumericAddress.Text(), port);
        s = SOCKETS::Socket(record.Family);
        if (s == SOCKETS::NOSOCKET || port < 1) {
            LastError = TCPIP_NOSERVICE;
            LastErrorString = s == SOCKETS::NOSOCKET ? TCP::GetLastErrorString(TCP::CURRENTERROR)
                                                     : TCP::GetLastSocketErrorString(s);
        } else {
            LOGIT("TCPIPIO::MakeCall after socket(): sock= %d\n", int(s));
            SOCKETS::SetBlocking(s, false);
            int rc = SOCKETS::Connect(s, record.Connect);
            made = rc == 0;
            if (!made && SOCKETS::InProgress(SOCKETS::LastError())) {
                bool readable = true, writable = true;
                int timeout = ConnectTimeout == -1 ? DEFAULTCONNECTTIMEOUT : ConnectTimeout;
                int count = TCP::Select(s, &readable, &writable, true, timeout, &LastErrorString);
                made = count > 0 && writable;
                if (made)
                    LOGIT("TCPIPIO::MakeCall sock %d in writefds\n", int(s));
            }
            if (made) {
                LOGIT("TCPIPIO::MakeCall after connect(): rc= %d\n", rc);
                PeerName.Format("%s (%s)", name.Text(), record.NumericAddress.Text());
                LastError = 0;
                Socket = s;
                LastActivity = Now();
            } else {
                LastError = TCPIP_NORESPONSE;
                if (LastErrorString.IsEmpty())
                    LastErrorString = TCP::GetLastSocketErrorString(s);
                // A connect that timed out leaves no error on the socket: say so.
                if (LastErrorString.IsEmpty())
                    LastErrorString = TCP::GetLastErrorString(SOCKETS::TimedOutError());
            }
        }
        if (!made && s != SOCKETS::NOSOCKET)
            SOCKETS::Close(s);
    }
    LOGIT("TCPIPIO::MakeCall done, lasterror= %d WSABASEERR+%d\n", LastError,
          SOCKETS::LastError() - SOCKETS::ERRORBASE);
    return DevIsConnected();
}

bool TCPIPIO::DropCall()
{
    LOGIT("TCPIPIO::DropCall socket= %d\n", int(Socket));
    if (Socket != SOCKETS::NOSOCKET) {
        SOCKETS::SOCKETHANDLE s = Socket;
        Socket = SOCKETS::NOSOCKET;
        int rc = SOCKETS::Shutdown(s);
        LOGIT("TCPIPIO::DropCall shutdown(%d) done, err= %d\n", int(s),
              rc == 0 ? 0 : SOCKETS::LastError());
        SOCKETS::SetBlocking(s, true);
        LOGIT("TCPIPIO::DropCall before soclose(%d)\n", int(s));
        rc = SOCKETS::Close(s);
        LOGIT("TCPIPIO::DropCall soclose(%d) done, rc= %d\n", int(s), rc);
        LastError = 0;
        PeerName = "<unknown>";
    }
    LOGIT("TCPIPIO::DropCall done\n");
    return !DevIsConnected();
}

bool TCPIPIO::DevRead(void* buffer, int* length, int timeoutMs)
{
    LOGITLEVEL(LOGSELECT, "TCPIPIO::DevRead %d\n", *length);
    int wanted = *length;
    *length = 0;
    if (!DevIsConnected())
        return false;
    bool readable = true;
    int count = TCP::Select(Socket, &readable, nullptr, false, timeoutMs, &LastErrorString);
    if (count > 0) {
        int avail = DevGetNumAvail();
        int got = avail > 0 ? SockRecv(buffer, avail < wanted ? avail : wanted) : 0;
        if (got > 0) {
            *length = got;
            LastActivity = Now();
            LOGIT("TCPIPIO::DevRead done ok=%d *plen=%d\n", 1, got);
            DumpData("RCV", static_cast<const unsigned char*>(buffer), got);
            return true;
        }
        if (got == 0) {
            // Readable with nothing to read: the peer closed the connection.
            LastError = TCPIP_DISCONNECTED;
            LastErrorString = TCP::GetLastErrorString(TCP::CURRENTERROR);
            LOGIT("TCPIPIO::DevRead read disconnect rc=%d, lasterror= %d\n", count, LastError);
            DropCall();
        } else {
            count = -1;
        }
    }
    if (count < 0) {
        LastError = TCPIP_RECVFAILED;
        LastErrorString = TCP::GetLastErrorString(TCP::CURRENTERROR);
        LOGIT("TCPIPIO::DevRead read error rc=%d, lasterror= %d\n", count, LastError);
        if (Parm.AsInt() == 0)
            DropCall();
    }
    LOGIT("TCPIPIO::DevRead done ok=%d rrc= %d, *plen=%d\n", 0, count, *length);
    return false;
}

bool TCPIPIO::DevWrite(const void* bytes, int length)
{
    LOGITLEVEL(LOGWRITE, "TCPIPIO::DevWrite l=%d on skt= %d \n", length, int(Socket));
    if (!DevIsConnected())
        return false;
    const char* from = static_cast<const char*>(bytes);
    int sent = 0;
    bool failed = false;
    {
        MUTEXLOCK lock(&WriteLock);
        int64_t progress = OSYS::Milliseconds();
        while (sent < length && !failed) {
            bool writable = true;
            int count =
                TCP::Select(Socket, nullptr, &writable, false, WRITESELECTMS, &LastErrorString);
            if (count == 0) {
                LOGIT("TCPIPIO::DevWrite select for write failed, rrc= %d\n", count);
                // A peer that never takes the data must not hold the caller for ever.
                failed = WriteTimeout > 0 && OSYS::Milliseconds() - progress >= WriteTimeout;
                continue;
            }
            if (count < 0 || !writable) {
                LOGIT("TCPIPIO::DevWrite select for write failed, rrc= %d\n", count);
                failed = true;
                continue;
            }
            LOGIT("TCPIPIO::DevWrite pending done ok on skt= %d\n", int(Socket));
            int now = SockSend(from + sent, length - sent);
            if (now < 0) {
                failed = true;
                continue;
            }
            sent += now;
            progress = OSYS::Milliseconds();
            if (sent < length)
                LOGIT("TCPIPIO::DevWrite wrote partial packet. thismany= %d, howmany= %d, l= %d\n",
                      now, sent, length);
        }
    }
    if (failed) {
        LastErrorString = TCP::GetLastErrorString(TCP::CURRENTERROR);
        if (LastErrorString.IsEmpty())
            LastErrorString = TCP::GetLastErrorString(SOCKETS::TimedOutError());
        LOGIT("TCPIPIO::DevWrite error rc=%d on skt=%d, error=%s\n", -1, int(Socket),
              LastErrorString.Text());
        DropCall();
        return false;
    }
    DumpData("SEND", static_cast<const unsigned char*>(bytes), length);
    LastActivity = Now();
    LOGIT("TCPIPIO::DevWrite done rc= %d, l=%d\n", sent, length);
    return true;
}

void TCPIPIO::DumpData(const char* title, const unsigned char* bytes, int length)
{
    if (!LOGITLEVEL(LOGDATA, nullptr))
        return;
    LOGIT("TCPIPIO::%s : \n", title);
    for (int at = 0; at < length; at += 16) {
        char hex[16 * 3 + 2] = "";
        char text[17] = "";
        int used = 0;
        for (int i = 0; i < 16 && at + i < length; ++i) {
            unsigned char c = bytes[at + i];
            used +=
                snprintf(hex + used, sizeof(hex) - size_t(used), i == 7 ? "%02x  " : "%02x ", c);
            text[i] = c >= 32 && c <= 127 ? char(c) : '.';
        }
        LOGIT("    %s [%s]\n", hex, text);
    }
}

STRING TCPIPIO::GetProperty(const char* name)
{
    STRING n(name ? name : "");
    n.ToUpper();
    if (n == "ONLINE")
        return STRING(DevIsConnected() ? "1" : "0");
    if (n == "OWNID")
        return OwnName;
    if (n == "CALLERID" || n == "PEERIP")
        return PeerName;
    if (n == "DEVICENAME")
        return STRING("TCPIP");
    if (n == "SOCKET")
        return STRING(int(Socket));
    if (n == "ACCEPTPORT")
        return STRING(DevIsConnected() ? SOCKETS::LocalPort(Socket) : -1);
    if (n == "BANDWIDTH")
        return STRING("10000000");
    if (n == "IDLE_TIME")
        return STRING(LastActivity == -1 ? -1 : int(Now() - LastActivity));
    if (n == "LASTERROR")
        return STRING(LastError);
    if (n == "WSALASTERRORSTRING")
        return LastErrorString;
    const ERRORROW* row = FindError(LastError);
    if (n == "LASTERRORCLASS")
        return STRING(row ? row->errorClass : 599);
    if (n == "LASTERRORSTRING") {
        if (!row)
            return STRING(LastError);
        STRING text(row->text);
        if (text.Length() > 0 && text.Buffer[text.Length() - 1] == '*') {
            text.SetLength(text.Length() - 1);
            text += "(" + LastErrorString + ")";
        }
        return text;
    }
    ASSERTF(false, "FALSE", SOURCE, __LINE__, "*%s*", n.Text());
    return STRING("");
}
