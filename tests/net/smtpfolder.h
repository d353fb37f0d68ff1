#pragma once
// The folder of the test suite's SMTP server (smtpserver.py): the ports it listens on and the
// mails it stored, one file each.

#include <filesystem>
#include <string>
#include <vector>

class SMTPFOLDER {
public:
    // The folder that OMBIX_SMTP_DIR names; none when the test runs without the suite.
    SMTPFOLDER();
    bool Available() const { return !folder.empty(); }
    // The port for IPv4 (4) or IPv6 (6); 0 when the server does not listen there.
    int Port(int ipVersion) const;
    // The stored mail (envelope, blank line, message) whose subject is this one; "" when none.
    std::string Stored(const std::string& subject) const;

private:
    std::filesystem::path folder;
};

// A stored mail's lines, without their line ends.
std::vector<std::string> MailLines(const std::string& text);
