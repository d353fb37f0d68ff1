#include "net/email.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/net/smtpscript.h"
#include "tests/support/testsupport.h"

namespace {

using LINES = std::vector<std::string>;

const std::string SENDER = "sender@example.net";
const std::string RECEIVER = "someone@example.org";

// Short waits: a silent server fails a case within two seconds.
constexpr int REPLYMS = 1500;

struct OUTCOME {
    bool ok = false;
    std::string error;
    LINES commands;
    LINES data;
};

OUTCOME Send(EMAIL& mail, SMTPSCRIPT& server)
{
    mail.SmtpHost = ("127.0.0.1:" + std::to_string(server.Port())).c_str();
    mail.ContinuationTimeout = REPLYMS;
    mail.EndOfDataTimeout = REPLYMS;
    mail.QuitTimeout = REPLYMS;
    char error[256];
    memset(error, '#', sizeof(error));
    OUTCOME out;
    out.ok = mail.SendMail(mail.CreateMailString(), error, sizeof(error), REPLYMS);
    out.error = error;
    out.commands = server.Commands();
    out.data = server.DataLines();
    return out;
}

const LINES DELIVERED = {"EHLO example.org",
                         "MAIL FROM:<" + SENDER + ">",
                         "RCPT TO:<" + RECEIVER + ">",
                         "DATA",
                         ".",
                         "QUIT"};

TEST(SmtpDialogue, RepliesDecideWhatIsSentNextAndWhatTheResultIs)
{
    const std::string longLine(400, 'x');
    struct {
        const char* name;
        std::string greeting;
        std::map<std::string, std::string> answers;
        bool ok;
        std::string error;
        LINES commands;
    } const cases[] = {
        {"delivered", "220 ready\r\n", {}, true, "250 queued as 42", DELIVERED},
        {"EHLO refused: HELO with the same argument",
         "220 ready\r\n",
         {{"EHLO", "500 unknown command\r\n"}},
         true,
         "250 queued as 42",
         {"EHLO example.org", "HELO example.org", "MAIL FROM:<" + SENDER + ">",
          "RCPT TO:<" + RECEIVER + ">", "DATA", ".", "QUIT"}},
        {"multi-line greeting and EHLO reply are read to their last line",
         "220-one\r\n220-two\r\n220 three\r\n",
         {{"EHLO", "250-a\r\n250-b\r\n250-c\r\n250 d\r\n"}, {".", "250 done\r\n"}},
         true,
         "250 done",
         DELIVERED},
        {"a multi-line reply to MAIL is read whole",
         "220 ready\r\n",
         {{"MAIL", "250-fine\r\n250 really\r\n"}, {".", "250 done\r\n"}},
         true,
         "250 done",
         DELIVERED},
        {"no greeting: EHLO after the wait", "", {}, true, "250 queued as 42", DELIVERED},
        {"MAIL refused",
         "220 ready\r\n",
         {{"MAIL", "550 5.7.1 sender refused\r\n"}},
         false,
         "550 5.7.1 sender refused",
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">"}},
        {"RCPT refused",
         "220 ready\r\n",
         {{"RCPT", "550 no such user\r\n"}},
         false,
         "550 no such user",
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">", "RCPT TO:<" + RECEIVER + ">"}},
        {"DATA refused",
         "220 ready\r\n",
         {{"DATA", "554 no valid receivers\r\n"}},
         false,
         "554 no valid receivers",
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">", "RCPT TO:<" + RECEIVER + ">", "DATA"}},
        {"end of data refused",
         "220 ready\r\n",
         {{".", "552 too large\r\n"}},
         false,
         "552 too large",
         DELIVERED},
        {"silent at EHLO",
         "220 ready\r\n",
         {{"EHLO", ""}},
         false,
         "Timeout reading server reply",
         {"EHLO example.org"}},
        {"silent at HELO",
         "220 ready\r\n",
         {{"EHLO", "502 no\r\n"}, {"HELO", ""}},
         false,
         "Timeout reading server reply",
         {"EHLO example.org", "HELO example.org"}},
        {"HELO continuation missing",
         "220 ready\r\n",
         {{"EHLO", "502 no\r\n"}, {"HELO", "250-half\r\n"}},
         false,
         "Timeout reading server reply",
         {"EHLO example.org", "HELO example.org"}},
        {"silent at MAIL",
         "220 ready\r\n",
         {{"MAIL", ""}},
         false,
         "Timeout reading server reply",
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">"}},
        {"silent at the end of data",
         "220 ready\r\n",
         {{".", ""}},
         false,
         "Timeout reading server reply",
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">", "RCPT TO:<" + RECEIVER + ">", "DATA",
          "."}},
        {"long reply lines are cut and stay one reply",
         "220 " + longLine + "\r\n",
         {{"EHLO", "250-" + longLine + "\r\n250 ok\r\n"}, {"MAIL", "550 " + longLine + "\r\n"}},
         false,
         ("550 " + longLine).substr(0, 255),
         {"EHLO example.org", "MAIL FROM:<" + SENDER + ">"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMTPSCRIPT server(c.greeting, c.answers);
        ASSERT_TRUE(server.Listening());
        EMAIL mail(SENDER.c_str(), RECEIVER.c_str(), "Test", "Hello", "");
        OUTCOME out = Send(mail, server);
        EXPECT_EQ(out.ok, c.ok);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.commands, c.commands);
    }
}

TEST(SmtpDialogue, TheSenderDecidesTheGreetingAndTheEnvelope)
{
    struct {
        const char* sender;
        const char* receiver;
        const char* greeting;
        const char* from;
    } const cases[] = {
        {"anonymous", "someone@example.org", "EHLO anonymous", "MAIL FROM:<>"},
        {"AnonyMous", "someone@example.org", "EHLO anonymous", "MAIL FROM:<>"},
        {"", "someone@example.org", "EHLO example.org", "MAIL FROM:<anonymous@ombix.example>"},
        {"  me@example.net ", "postmaster", "EHLO ombix.example", "MAIL FROM:<me@example.net>"},
        {"me@example.net", "odd@one@two", "EHLO one", "MAIL FROM:<me@example.net>"},
        {"me@example.net\r\nRCPT TO:<evil@example.com>", "someone@example.org", "EHLO example.org",
         "MAIL FROM:<me@example.net  RCPT TO:<evil@example.com>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        SMTPSCRIPT server("220 ready\r\n", {});
        EMAIL mail(c.sender, c.receiver, "Test", "Hello", "");
        OUTCOME out = Send(mail, server);
        EXPECT_TRUE(out.ok) << out.error;
        ASSERT_GE(out.commands.size(), 3u);
        EXPECT_EQ(out.commands[0], c.greeting);
        EXPECT_EQ(out.commands[1], c.from);
        EXPECT_EQ(out.commands[2].rfind("RCPT TO:<", 0), 0u);
    }
}

TEST(SmtpDialogue, TheMailTextGoesOutWithDotsDoubledAndTrailingBlanksRemoved)
{
    SMTPSCRIPT server("220 ready\r\n", {});
    EMAIL mail(SENDER.c_str(), RECEIVER.c_str(), "Lines", "first  \t\n.\n.hidden\n\nlast \r\n", "");
    OUTCOME out = Send(mail, server);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_GE(out.data.size(), 10u);
    EXPECT_EQ(out.data[0], "From: " + SENDER);
    EXPECT_EQ(out.data[1], "To: " + RECEIVER);
    EXPECT_EQ(out.data[2].rfind("Date: ", 0), 0u);
    EXPECT_EQ(out.data[3], "Subject: Lines");
    const LINES body(out.data.begin() + 4, out.data.end());
    EXPECT_EQ(body, (LINES{"", "first", ".. ", "..hidden", "", "last", "", "", ""}));
}

TEST(SmtpDialogue, AnUnknownHostGivesTheDevicesText)
{
    EMAIL mail(SENDER.c_str(), RECEIVER.c_str(), "Test", "Hello", "no-such-host.invalid");
    char error[256];
    EXPECT_FALSE(mail.SendMail(mail.CreateMailString(), error, sizeof(error), REPLYMS));
    EXPECT_EQ(std::string(error).rfind("Host not found. (", 0), 0u) << error;
}

TEST(SmtpDialogue, TheErrorTextIsCutToItsBuffer)
{
    EMAIL mail(SENDER.c_str(), RECEIVER.c_str(), "Test", "Hello", "no-such-host.invalid");
    char error[12];
    memset(error, '#', sizeof(error));
    EXPECT_FALSE(mail.SendMail(mail.CreateMailString(), error, 8, REPLYMS));
    EXPECT_STREQ(error, "Host no");
    EXPECT_EQ(error[8], '#');
}

TEST(SmtpDialogue, TheServerIsReachedOnTheSmtpServiceUnlessAPortIsGiven)
{
    struct {
        const char* server;
        const char* destination;
    } const cases[] = {
        {"mail.example.org", "mail.example.org:smtp"},
        {" mail.example.org ", "mail.example.org:smtp"},
        {"mail.example.org:2525", "mail.example.org:2525"},
        {"[::1]", "[::1]:smtp"},
        {"[::1]:25", "[::1]:25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EMAIL mail("", "", "", "", c.server);
        EXPECT_STREQ(mail.Destination().Text(), c.destination);
    }
}

TEST(MailText, HeadersBlankLineAndBodyLines)
{
    EMAIL mail("me@example.net", " you@example.org ", "Hello\r\nBcc: evil@example.com",
               "a  \nb\t\r\n.\n\r\nlast", "host");
    std::string text = mail.CreateMailString().Text();
    std::regex date(
        "Date: [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} "
        "[-+][0-9]{4}\r\n");
    EXPECT_TRUE(std::regex_search(text, date)) << text;
    text = std::regex_replace(text, date, "Date: *\r\n");
    EXPECT_EQ(text, "From: me@example.net\r\nTo: you@example.org\r\nDate: *\r\n"
                    "Subject: Hello  Bcc: evil@example.com\r\n\r\n"
                    "a\r\nb\r\n. \r\n\r\nlast\r\n\r\n");
}

TEST(MailText, AnEmptySenderIsTheMakersAnonymousAddress)
{
    EMAIL mail("  ", "you@example.org", "", "", "");
    EXPECT_STREQ(mail.Sender.Text(), "anonymous@ombix.example");
    ASSERT_EQ(mail.Receivers.Count(), 1);
}

TEST(MailDate, TheZoneFollowsTheBias)
{
    struct {
        MAILCLOCK clock;
        const char* text;
    } const cases[] = {
        {{2024, 3, 5, 9, 7, 3, 2, 0, -60, 0}, "Tue, 05 Mar 2024 09:07:03 +0100"},
        {{2024, 3, 5, 9, 7, 3, 2, 1, 0, -60}, "Tue, 05 Mar 2024 09:07:03 -0000"},
        {{2023, 12, 31, 23, 59, 59, 0, 1, 300, -60}, "Sun, 31 Dec 2023 23:59:59 -0500"},
        {{2023, 7, 1, 0, 0, 0, 6, 2, 300, -60}, "Sat, 01 Jul 2023 00:00:00 -0400"},
        {{2024, 6, 3, 12, 0, 0, 1, 2, -60, -60}, "Mon, 03 Jun 2024 12:00:00 +0200"},
        {{2024, 1, 4, 12, 0, 0, 4, 0, -330, 0}, "Thu, 04 Jan 2024 12:00:00 +0530"},
        {{2024, 1, 5, 12, 0, 0, 5, 0, 570, 0}, "Fri, 05 Jan 2024 12:00:00 -0930"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(EMAIL::DateText(c.clock).Text(), c.text);
    }
}

// Run by the test suite with TZ set for the process and the ending it must give.
TEST(MailDate, TheLocalZoneOfTheSystem)
{
    const char* expected = getenv("OMBIX_EXPECTED_ZONE");
    if (!expected)
        GTEST_SKIP() << "run with TZ and OMBIX_EXPECTED_ZONE set";
    std::string text = EMAIL::DateText(EMAIL::LocalClock()).Text();
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text.substr(text.size() - 5), expected) << text;
}

TEST(FeedbackMail, FieldsComeFromTheUninstallEntry)
{
    struct {
        const char* address;
        const char* version;
        bool ok;
        const char* sender = "";
        const char* receiver = "";
        const char* server = "";
        const char* subject = "";
    } const cases[] = {
        {"feedback@example.org;mail.example.org", "6.01", true, "anonymous@example.org",
         "feedback@example.org", "mail.example.org", "ProductX V6.01 uninstall"},
        {"feedback@example.org;mail.example.org", "", true, "anonymous@example.org",
         "feedback@example.org", "mail.example.org", "ProductX V0.00 uninstall"},
        {"a@b.example;smtp.b.example:2525;extra", "1", true, "anonymous@b.example", "a@b.example",
         "smtp.b.example:2525", "ProductX V1 uninstall"},
        {"", "2", true, "anonymous@ombix.example", "feedback@ombix.example", "mail.ombix.example",
         "ProductX V2 uninstall"},
        // Line breaks from the registry become blanks: no field can start a header of its own.
        {"a@b.example\r\nBcc: c@d.example;mail.b.example\n", "6.01\r\nBcc: e@f.example", true,
         "anonymous@b.example  Bcc: c@d.example", "a@b.example  Bcc: c@d.example",
         "mail.b.example ", "ProductX V6.01  Bcc: e@f.example uninstall"},
        {"nobody;mail.example.org", "1", false},
        {"a@b.example;localhost", "1", false},
        {"a@b.example", "1", false},
        {";mail.example.org", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FEEDBACKMAIL mail;
        ASSERT_EQ(MakeFeedbackMail(c.address, "ProductX", c.version, &mail), c.ok);
        if (!c.ok)
            continue;
        EXPECT_STREQ(mail.Sender.Text(), c.sender);
        EXPECT_STREQ(mail.Receiver.Text(), c.receiver);
        EXPECT_STREQ(mail.Server.Text(), c.server);
        EXPECT_STREQ(mail.Subject.Text(), c.subject);
    }
}

} // namespace
