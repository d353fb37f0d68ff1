// Mails delivered to a real SMTP server on loopback (aiosmtpd, started by the test suite; see
// smtpserver.py), which stores each one as a file of its folder.
#include "net/email.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/net/smtpfolder.h"
#include "tests/support/testsupport.h"

namespace {

class SmtpServer : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Available())
            GTEST_SKIP() << "run by the test suite, which starts the server";
    }

    SMTPFOLDER server;
};

const char* const BODY = "first line\n"
                         "second\tline  \t \n"
                         ".\n"
                         ".hidden\n"
                         "\n"
                         "last line";

TEST_F(SmtpServer, AMailArrivesWithItsHeadersAndItsBodyLinesIntact)
{
    struct {
        int ipVersion;
        const char* sender;
        const char* envelope;
        const char* greeting;
    } const cases[] = {
        {4, "anonymous", "MAIL FROM:<>", "HELO anonymous"},
        {4, "me@example.net", "MAIL FROM:<me@example.net>", "HELO example.org"},
        {6, "ANONYMOUS", "MAIL FROM:<>", "HELO anonymous"},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ipVersion);
        SCOPED_TRACE(c.sender);
        int port = server.Port(c.ipVersion);
        if (port == 0 && c.ipVersion == 6)
            continue; // a host without IPv6
        ASSERT_GT(port, 0);
        std::string host = (c.ipVersion == 6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port);
        std::string subject = "Feedback " + std::to_string(++sent) + " over IPv" +
                              std::to_string(c.ipVersion) + " at " +
                              std::to_string(OSYS::Milliseconds());
        EMAIL mail(c.sender, "someone@example.org", subject.c_str(), BODY, host.c_str());
        char error[256];
        ASSERT_TRUE(mail.SendWithErrorText(error)) << error;
        EXPECT_EQ(std::string(error).rfind("250 ", 0), 0u) << error;

        std::vector<std::string> lines = MailLines(server.Stored(subject));
        ASSERT_EQ(lines.size(), 17u);
        EXPECT_EQ(lines[0], c.envelope);
        EXPECT_EQ(lines[1], "RCPT TO:<someone@example.org>");
        EXPECT_EQ(lines[2], c.greeting);
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], std::string("From: ") + c.sender);
        EXPECT_EQ(lines[5], "To: someone@example.org");
        EXPECT_TRUE(std::regex_match(lines[6], std::regex("Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), "
                                                          "[0-3][0-9] [A-Z][a-z][a-z] 20[0-9][0-9] "
                                                          "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] "
                                                          "[-+][0-9]{4}")))
            << lines[6];
        EXPECT_EQ(lines[7], "Subject: " + subject);
        const std::vector<std::string> body(lines.begin() + 8, lines.end());
        EXPECT_EQ(body, (std::vector<std::string>{"", "first line", "second\tline", ". ", ".hidden",
                                                  "", "last line", "", ""}));
    }
}

} // namespace
