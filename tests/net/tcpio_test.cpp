#include "net/tcpio.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/net/fakedevice.h"
#include "tests/net/loopback.h"
#include "tests/support/testsupport.h"

namespace {

TEST(TcpDestination, HostAndPortAreSplitAsWritten)
{
    struct {
        const char* destination;
        const char* host;
        const char* port;
    } const cases[] = {
        {"mail.example.org:25", "mail.example.org", "25"},
        {"mail.example.org", "mail.example.org", "23"},
        {"mail.example.org 2525", "mail.example.org", "2525"},
        {" :*#mail.example.org:smtp", "mail.example.org", "smtp"},
        {"##  host", "host", "23"},
        {"host\t:  25 :", "host", "25"},
        {"127.0.0.1:: 25 ", "127.0.0.1", "25"},
        {"[::1]:25", "::1", "25"},
        {"[::1]", "::1", "23"},
        {"[2001:db8::7]:smtp", "2001:db8::7", "smtp"},
        {"010.001.000.009:25", "10.1.0.9", "25"},
        {"010.001.000:25", "010.001.000", "25"},
        {"010.001.000.009x:25", "010.001.000.009x", "25"},
        {"", "", "23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        STRING host, port;
        TCP::SplitDestination(c.destination, &host, &port);
        EXPECT_STREQ(host.Text(), c.host);
        EXPECT_STREQ(port.Text(), c.port);
    }
}

TEST(TcpDestination, ResolvingGivesPortAndAddress)
{
    ASSERT_TRUE(TCP::InitWinsock());
    struct {
        const char* destination;
        int port;
        const char* address;
        const char* name;
    } const cases[] = {
        {"127.0.0.1:smtp", 25, "127.0.0.1", "<unknown>"},
        {"127.000.000.001:2525", 2525, "127.0.0.1", "<unknown>"},
        {"[::1]:25", 25, "::1", "<unknown>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        RESOLVED record;
        STRING name, error;
        int port = 0;
        uint32_t ipv4 = 1;
        bool ok = TCP::Resolv(c.destination, &record, &name, &port, &ipv4, &error, true);
        if (!ok && std::string(c.address) == "::1")
            continue; // a host without IPv6
        ASSERT_TRUE(ok) << error.Text();
        EXPECT_EQ(port, c.port);
        EXPECT_STREQ(record.NumericAddress.Text(), c.address);
        EXPECT_STREQ(name.Text(), c.name);
        EXPECT_TRUE(error.IsEmpty());
        EXPECT_EQ(ipv4,
                  std::string(c.address) == "::1" ? 0u : SOCKETS::IPv4Address(record.Connect));
        EXPECT_GE(record.AddressCount, 1);
    }
    SOCKETS::Cleanup();
}

TEST(TcpDestination, AFailedResolutionStillTellsThePortAndWhy)
{
    ASSERT_TRUE(TCP::InitWinsock());
    for (auto [destination, expected] : {std::pair{"no-such-host.invalid:smtp", 25},
                                         std::pair{"no-such-host.invalid:2525", 2525}}) {
        SCOPED_TRACE(destination);
        RESOLVED record;
        STRING name, error;
        int port = 0;
        EXPECT_FALSE(TCP::Resolv(destination, &record, &name, &port, nullptr, &error, false));
        EXPECT_EQ(port, expected);
        EXPECT_STREQ(name.Text(), "no-such-host.invalid");
        EXPECT_FALSE(error.IsEmpty());
    }
    SOCKETS::Cleanup();
}

TEST(TcpCommands, PasswordsAreHiddenInTheLog)
{
    struct {
        const char* command;
        const char* logged;
    } const cases[] = {
        {"PASS secret", "PASS s******"},
        {"pass secret", "pass s******"},
        {"PASS ", "PASS ******"},
        {"a1 PASS xyz", "a1 PASS x******"},
        {"IMAP a001 LOGIN joe secret", "IMAP a001 LOGIN ******"},
        {"a001 login joe secret imap", "a001 login ******"},
        {"a001 LOGIN joe secret", "a001 LOGIN joe secret"},
        {"PASSWORD secret", "PASSWORD secret"},
        {"EHLO example.org", "EHLO example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_STREQ(TCP::MaskedCommand(c.command).Text(), c.logged);
    }
}

TEST(TcpCommands, ACommandGoesOutWithItsLineEndAndItsReplyIsRead)
{
    FAKEDEVICE device;
    device.Arrive("250 ok\r\n");
    char reply[256];
    EXPECT_TRUE(TCP::WriteCmd(&device, "NOOP", reply, sizeof(reply), 1000));
    EXPECT_EQ(device.Written, "NOOP\r\n");
    EXPECT_STREQ(reply, "250 ok");
    EXPECT_TRUE(TCP::WriteCmd(&device, "QUIT", nullptr, 0, 0));
    device.Connected = false;
    EXPECT_FALSE(TCP::WriteCmd(&device, "QUIT", nullptr, 0, 0));
}

TEST(TcpReadLine, LinesComeWithoutTheirEndsWhateverTheChunks)
{
    FAKEDEVICE device;
    device.Arrive("22");
    device.Arrive("0 hello\r");
    device.Arrive("\n250-a\r\r\n250 b\n");
    char line[256];
    EXPECT_TRUE(TCP::ReadLine(&device, line, sizeof(line), 1000));
    EXPECT_STREQ(line, "220 hello");
    EXPECT_TRUE(TCP::ReadLine(&device, line, sizeof(line), 1000));
    EXPECT_STREQ(line, "250-a");
    EXPECT_TRUE(TCP::ReadLine(&device, line, sizeof(line), 1000));
    EXPECT_STREQ(line, "250 b");
    EXPECT_FALSE(TCP::ReadLine(&device, line, sizeof(line), 0));
    EXPECT_STREQ(line, "");
}

TEST(TcpReadLine, ALongerLineIsCutAndItsRestIsNotTheNextLine)
{
    FAKEDEVICE device;
    std::string longLine = "250-" + std::string(600, 'x');
    device.Arrive(longLine.substr(0, 300));
    device.Arrive(longLine.substr(300) + "\r\n250 next\r\n");
    char guarded[256 + 16];
    memset(guarded, '#', sizeof(guarded));
    char* line = guarded;
    EXPECT_TRUE(TCP::ReadLine(&device, line, 256, 1000));
    EXPECT_EQ(std::string(line), longLine.substr(0, 255));
    EXPECT_EQ(std::string(guarded + 256, 16), std::string(16, '#'));
    EXPECT_TRUE(TCP::ReadLine(&device, line, 256, 1000));
    EXPECT_STREQ(line, "250 next");
}

TEST(TcpDevice, ANewDeviceHasNoErrorAndNoConnection)
{
    TCPIPIO device("", "", "");
    EXPECT_TRUE(device.DevIsReady());
    struct {
        const char* name;
        const char* value;
    } const cases[] = {
        {"LASTERRORSTRING", "No Error"},
        {"lasterrorclass", "200"},
        {"LASTERROR", "0"},
        {"ONLINE", "0"},
        {"DEVICENAME", "TCPIP"},
        {"SOCKET", "-1"},
        {"ACCEPTPORT", "-1"},
        {"IDLE_TIME", "-1"},
        {"BANDWIDTH", "10000000"},
        {"CALLERID", "<unknown>"},
        {"PEERIP", "<unknown>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(device.GetProperty(c.name).Text(), c.value);
    }
    EXPECT_FALSE(device.GetProperty("OWNID").IsEmpty());
}

TEST(TcpDevice, AnUnknownPropertyIsEmptyAndReported)
{
    ASSERTCATCHER catcher;
    TCPIPIO device("", "", "");
    EXPECT_STREQ(device.GetProperty("speed").Text(), "");
    ASSERT_EQ(catcher.Count(), 1u);
    EXPECT_EQ(catcher.Reports()[0].condition, "FALSE");
    EXPECT_EQ(catcher.Reports()[0].info, "*SPEED*");
}

TEST(TcpDevice, ErrorsReadAsTheirTableTexts)
{
    struct {
        int error;
        const char* text;
        const char* errorClass;
    } const cases[] = {
        {TCPIP_NORESPONSE, "No response. (detail)", "400"},
        {TCPIP_NOSERVICE, "No TCP/IP socket or service. (detail)", "500"},
        {TCPIP_HOSTNOTFOUND, "Host not found. (detail)", "500"},
        {TCPIP_DISCONNECTED, "Remote disconnected", "500"},
        {TCPIP_RECVFAILED, "Recv failed", "500"},
        {TCPIP_IOCTLFAILED, "Error Ioctl failed. (detail)", "500"},
        {TCPIP_LISTENFAILED, "Listen failed. (detail)", "500"},
        {TCPIP_ACCEPTFAILED, "Accept failed. (detail)", "500"},
        {TCPIP_BINDFAILED, "Bind failed. (detail)", "500"},
        {1234, "1234", "599"},
    };
    TCPIPIO device("", "", "");
    device.LastErrorString = "detail";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        device.LastError = c.error;
        EXPECT_STREQ(device.GetProperty("LASTERRORSTRING").Text(), c.text);
        EXPECT_STREQ(device.GetProperty("LASTERRORCLASS").Text(), c.errorClass);
        EXPECT_STREQ(device.GetProperty("WSALASTERRORSTRING").Text(), "detail");
    }
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(TcpDevice, AHostThatCannotBeResolvedIsNotFound)
{
    TCPIPIO device("", "", "");
    EXPECT_FALSE(device.MakeCall("no-such-host.invalid:25"));
    EXPECT_EQ(device.LastError, TCPIP_HOSTNOTFOUND);
    std::string text = device.GetProperty("LASTERRORSTRING").Text();
    EXPECT_EQ(text.rfind("Host not found. (", 0), 0u) << text;
    EXPECT_TRUE(EndsWith(text, ")") && text.size() > 19) << text;
}

// A loopback port on which nobody listens any more.
int ClosedPort()
{
    TCP::InitWinsock();
    int port = 0;
    SOCKETS::SOCKETHANDLE s = ListenLoopback(4, &port);
    SOCKETS::Close(s);
    SOCKETS::Cleanup();
    return port;
}

TEST(TcpDevice, ARefusedConnectionIsNoResponse)
{
    TCPIPIO device("", "", "");
    device.ConnectTimeout = 10000;
    std::string destination = "127.0.0.1:" + std::to_string(ClosedPort());
    EXPECT_FALSE(device.MakeCall(destination.c_str()));
    EXPECT_EQ(device.LastError, TCPIP_NORESPONSE);
    std::string text = device.GetProperty("LASTERRORSTRING").Text();
    EXPECT_EQ(text.rfind("No response. (", 0), 0u) << text;
    EXPECT_FALSE(device.LastErrorString.IsEmpty());
    EXPECT_STREQ(device.GetProperty("ONLINE").Text(), "0");
}

// A peer on a loopback port of the family that takes one connection.
class PEER {
public:
    explicit PEER(int ipVersion)
    {
        TCP::InitWinsock();
        Listener = ListenLoopback(ipVersion, &Port);
    }
    ~PEER()
    {
        Hangup();
        if (Listener != SOCKETS::NOSOCKET)
            SOCKETS::Close(Listener);
        SOCKETS::Cleanup();
    }
    bool Accept()
    {
        Connection = AcceptWithin(Listener, 10000);
        return Connection != SOCKETS::NOSOCKET;
    }
    void Send(const std::string& bytes)
    {
        SOCKETS::Send(Connection, bytes.data(), int(bytes.size()));
    }
    std::string Receive(size_t wanted)
    {
        std::string got;
        while (got.size() < wanted) {
            bool readable = true;
            if (SOCKETS::Select(Connection, &readable, nullptr, nullptr, 10000) <= 0)
                break;
            char chunk[256];
            int n = SOCKETS::Recv(Connection, chunk, sizeof(chunk));
            if (n <= 0)
                break;
            got.append(chunk, size_t(n));
        }
        return got;
    }
    void Hangup()
    {
        if (Connection != SOCKETS::NOSOCKET)
            SOCKETS::Close(Connection);
        Connection = SOCKETS::NOSOCKET;
    }

    SOCKETS::SOCKETHANDLE Listener = SOCKETS::NOSOCKET;
    SOCKETS::SOCKETHANDLE Connection = SOCKETS::NOSOCKET;
    int Port = 0;
};

TEST(TcpDevice, ACallOverIPv4AndIPv6CarriesLinesBothWaysUntilThePeerHangsUp)
{
    for (int version : {4, 6}) {
        SCOPED_TRACE(version);
        PEER peer(version);
        if (peer.Listener == SOCKETS::NOSOCKET && version == 6)
            continue; // a host without IPv6
        ASSERT_NE(peer.Listener, SOCKETS::NOSOCKET);
        TCPIPIO device("", "", "");
        std::string destination =
            (version == 6 ? "[::1]:" : "127.0.0.1:") + std::to_string(peer.Port);
        ASSERT_TRUE(device.MakeCall(destination.c_str())) << device.LastErrorString.Text();
        ASSERT_TRUE(peer.Accept());
        EXPECT_STREQ(device.GetProperty("ONLINE").Text(), "1");
        std::string address = version == 6 ? "(::1)" : "(127.0.0.1)";
        EXPECT_TRUE(EndsWith(device.GetProperty("PEERIP").Text(), address))
            << device.GetProperty("PEERIP").Text();
        EXPECT_GT(device.GetProperty("ACCEPTPORT").AsInt(), 0);
        EXPECT_EQ(device.GetProperty("IDLE_TIME").AsInt(), 0);

        char reply[256];
        peer.Send("220 welcome\r\n");
        EXPECT_TRUE(TCP::ReadLine(&device, reply, sizeof(reply), 5000));
        EXPECT_STREQ(reply, "220 welcome");
        EXPECT_TRUE(TCP::WriteCmd(&device, "EHLO there", nullptr, 0, 0));
        EXPECT_EQ(peer.Receive(12), "EHLO there\r\n");

        peer.Hangup();
        int64_t start = OSYS::Milliseconds();
        EXPECT_FALSE(TCP::ReadLine(&device, reply, sizeof(reply), 10000));
        EXPECT_LT(OSYS::Milliseconds() - start, 5000);
        EXPECT_FALSE(device.DevIsConnected());
        EXPECT_STREQ(device.GetProperty("PEERIP").Text(), "<unknown>");
        EXPECT_EQ(device.LastError, 0);

        ASSERT_TRUE(device.MakeCall(destination.c_str()));
        EXPECT_TRUE(device.DropCall());
        EXPECT_STREQ(device.GetProperty("ONLINE").Text(), "0");
    }
}

} // namespace
