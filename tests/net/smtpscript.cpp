#include "tests/net/smtpscript.h"

#include "net/tcpio.h"
#include "tests/net/loopback.h"

namespace {
// Bounds on a test's peer: a client that never comes or never ends does not hold the test.
constexpr int ACCEPTMS = 20000;
constexpr int QUIETMS = 20000;
} // namespace

SMTPSCRIPT::SMTPSCRIPT(const std::string& greeting,
                       const std::map<std::string, std::string>& answers, int ipVersion)
    : Greeting(greeting), Answers{{"EHLO", "250-script.test\r\n250 8BITMIME\r\n"},
                                  {"HELO", "250 script.test\r\n"},
                                  {"MAIL", "250 sender ok\r\n"},
                                  {"RCPT", "250 receiver ok\r\n"},
                                  {"DATA", "354 go ahead\r\n"},
                                  {".", "250 queued as 42\r\n"},
                                  {"QUIT", "221 bye\r\n"}}
{
    for (const auto& [verb, answer] : answers)
        Answers[verb] = answer;
    TCP::InitWinsock();
    Listener = ListenLoopback(ipVersion, &ListenPort);
    if (Listening())
        Worker = std::thread([this] { Serve(); });
}

SMTPSCRIPT::~SMTPSCRIPT()
{
    if (Worker.joinable())
        Worker.join();
    if (Listening())
        SOCKETS::Close(Listener);
    SOCKETS::Cleanup();
}

const std::vector<std::string>& SMTPSCRIPT::Commands()
{
    if (Worker.joinable())
        Worker.join();
    return Received;
}

const std::vector<std::string>& SMTPSCRIPT::DataLines()
{
    Commands();
    return Data;
}

bool SMTPSCRIPT::ReadLine(SOCKETS::SOCKETHANDLE peer, std::string* line)
{
    for (;;) {
        size_t end = Pending.find("\r\n");
        if (end != std::string::npos) {
            *line = Pending.substr(0, end);
            Pending.erase(0, end + 2);
            return true;
        }
        bool readable = true;
        if (SOCKETS::Select(peer, &readable, nullptr, nullptr, QUIETMS) <= 0)
            return false;
        char chunk[4096];
        int got = SOCKETS::Recv(peer, chunk, sizeof(chunk));
        if (got <= 0)
            return false;
        Pending.append(chunk, size_t(got));
    }
}

void SMTPSCRIPT::Answer(SOCKETS::SOCKETHANDLE peer, const std::string& verb)
{
    const std::string& answer = Answers[verb];
    if (!answer.empty())
        SOCKETS::Send(peer, answer.data(), int(answer.size()));
}

void SMTPSCRIPT::Serve()
{
    SOCKETS::SOCKETHANDLE peer = AcceptWithin(Listener, ACCEPTMS);
    if (peer == SOCKETS::NOSOCKET)
        return;
    SOCKETS::Send(peer, Greeting.data(), int(Greeting.size()));
    std::string line;
    while (ReadLine(peer, &line)) {
        Received.push_back(line);
        std::string verb = line.substr(0, line.find_first_of(" :"));
        for (char& c : verb)
            c = char(toupper(static_cast<unsigned char>(c)));
        if (verb == "DATA" && Answers["DATA"].rfind("354", 0) == 0) {
            Answer(peer, "DATA");
            bool ended = false;
            while (!ended && ReadLine(peer, &line))
                if (!(ended = line == "."))
                    Data.push_back(line);
            if (!ended)
                break;
            Received.push_back(line);
            verb = ".";
        }
        Answer(peer, verb);
        if (verb == "QUIT")
            break;
    }
    SOCKETS::Close(peer);
}
