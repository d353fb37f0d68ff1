#pragma once
// A scripted SMTP peer on a loopback port, on a thread of the test: it sends its greeting,
// answers each command by its verb from a table, takes the data up to the final dot, and
// records every line it received. An empty answer leaves a command unanswered.

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "net/sockets.h"

class SMTPSCRIPT {
public:
    // Answers by verb ("EHLO", "HELO", "MAIL", "RCPT", "DATA", "." and "QUIT"), each a whole
    // reply with its line ends; the ones given replace the defaults.
    SMTPSCRIPT(const std::string& greeting, const std::map<std::string, std::string>& answers,
               int ipVersion = 4);
    ~SMTPSCRIPT();
    SMTPSCRIPT(const SMTPSCRIPT&) = delete;
    SMTPSCRIPT& operator=(const SMTPSCRIPT&) = delete;

    bool Listening() const { return Listener != SOCKETS::NOSOCKET; }
    int Port() const { return ListenPort; }
    // Waits for the conversation to end; then the commands and data lines received, without
    // their line ends.
    const std::vector<std::string>& Commands();
    const std::vector<std::string>& DataLines();

private:
    void Serve();
    bool ReadLine(SOCKETS::SOCKETHANDLE peer, std::string* line);
    void Answer(SOCKETS::SOCKETHANDLE peer, const std::string& verb);

    std::string Greeting;
    std::map<std::string, std::string> Answers;
    SOCKETS::SOCKETHANDLE Listener = SOCKETS::NOSOCKET;
    int ListenPort = 0;
    std::string Pending;
    std::vector<std::string> Received;
    std::vector<std::string> Data;
    std::thread Worker;
};
