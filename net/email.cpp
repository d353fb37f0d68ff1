#include "net/email.h"

#include <cstdio>
#include <cstring>

#include "log/ombix.h"
#include "net/tcpio.h"

namespace {

constexpr int REPLYSIZE = 256;
constexpr int SENDTIMEOUT = 15000;
constexpr const char* TIMEOUTTEXT = "Timeout reading server reply";

// User and registry texts go into header fields and command lines: a line break there would
// start a line of its own.
STRING OneLine(const STRING& text)
{
    STRING line(text);
    line.MakeNonNull();
    for (STRING_SIZE_T i = 0; i < line.Length(); ++i)
        if (line.Buffer[i] == '\r' || line.Buffer[i] == '\n')
            line.Buffer[i] = ' ';
    return line;
}

bool EndsIn(const STRING& text, const char* characters)
{
    char last = text.Length() > 0 ? text.Buffer[text.Length() - 1] : 0;
    return last != 0 && strchr(characters, last) != nullptr;
}

// The leading decimal number of a reply line.
int ReplyCode(const char* reply)
{
    int code = 0;
    for (int i = 0; i < 9 && reply[i] >= '0' && reply[i] <= '9'; ++i)
        code = code * 10 + (reply[i] - '0');
    return code;
}

bool IsContinuation(const char* reply)
{
    return strlen(reply) >= 4 && reply[3] == '-';
}

bool InRange(const char* reply, int low, int high)
{
    int code = ReplyCode(reply);
    return code >= low && code <= high;
}

// One SMTP reply: the first line within the timeout, then the lines after it while they say
// more follow; reply ends as the last line read.
enum class MORE { ENDS_READING, IS_ERROR };
bool ReadRest(BASEIO* device, char* reply, int continuationTimeout, MORE missing)
{
    char next[REPLYSIZE];
    while (IsContinuation(reply)) {
        if (!TCP::ReadLine(device, next, sizeof(next), continuationTimeout))
            return missing == MORE::ENDS_READING;
        memcpy(reply, next, sizeof(next));
    }
    return true;
}

bool Command(BASEIO* device, const STRING& command, char* reply, int timeoutMs,
             int continuationTimeout, MORE missing = MORE::ENDS_READING)
{
    return TCP::WriteCmd(device, OneLine(command).Text(), reply, REPLYSIZE, timeoutMs) &&
           ReadRest(device, reply, continuationTimeout, missing);
}

// A body line as it goes over the wire: without trailing blanks and CRs, and with a leading
// dot doubled so that the server takes none of the text for the end of the data.
STRING DataLine(const char* bytes, STRING_SIZE_T length)
{
    STRING line(bytes, length, STRING_DEFAULTBLOCK);
    line.MakeNonNull();
    while (EndsIn(line, "\r"))
        line.SetLength(line.Length() - 1);
    if (!(line == ". "))
        while (EndsIn(line, " \r"))
            line.SetLength(line.Length() - 1);
    if (line.Length() > 0 && line.Buffer[0] == '.')
        line.Insert(".", 0);
    return line;
}

// A body line as the mail text holds it: no line-end characters, no trailing blanks and tabs,
// a lone dot followed by a blank.
STRING BodyLine(STRING line)
{
    line.MakeNonNull();
    while (EndsIn(line, " \t\r\n"))
        line.SetLength(line.Length() - 1);
    while (line.Length() > 0 && (line.Buffer[0] == '\r' || line.Buffer[0] == '\n'))
        line.CutLeft(1);
    line.Replace("\r", " ");
    if (line == ".")
        line = ". ";
    return line;
}

void CopyOut(const STRING& text, char* error, int size)
{
    if (!error || size <= 0)
        return;
    memset(error, 0, size_t(size));
    snprintf(error, size_t(size), "%s", text.Buffer ? text.Buffer : "");
}

} // namespace

EMAIL::EMAIL(const char* sender, const char* receiver, const char* subject, const char* body,
             const char* server)
    : Sender(sender ? sender : ""), Subject(subject ? subject : ""), SmtpHost(server ? server : ""),
      Body(body ? body : "")
{
    STRING to(receiver ? receiver : "");
    LOGIT("EMAIL::Sender %s\n", Sender.Text());
    LOGIT("EMAIL::Receiver %s\n", to.Text());
    LOGIT("EMAIL::Subject %s\n", Subject.Text());
    LOGIT("EMAIL::SmtpHost %s\n", SmtpHost.Text());
    to.Strip('B', " ");
    Sender.Strip('B', " ");
    SmtpHost.Strip('B', " ");
    Receivers.Add(to);
    if (Sender.IsEmpty()) {
        Sender = STRING("anonymous@") + EMAIL_DOMAIN;
        Sender.ToLower();
    }
}

STRING EMAIL::DateText(const MAILCLOCK& clock)
{
    static const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long bias = clock.Bias + (clock.Zone == 2 ? clock.DaylightBias : 0);
    long hours = (bias < 0 ? -bias : bias) / 60;
    long minutes = (bias < 0 ? -bias : bias) % 60;
    STRING date;
    date.Format("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", DAYS[(clock.Weekday % 7 + 7) % 7],
                clock.Day, MONTHS[((clock.Month - 1) % 12 + 12) % 12], clock.Year, clock.Hour,
                clock.Minute, clock.Second, bias < 0 ? '+' : '-', hours, minutes);
    return date;
}

STRING EMAIL::CreateMailString()
{
    MAILCLOCK clock = LocalClock();
    STRING date = DateText(clock);
    LOGIT("EMAIL::CreateMailString zone=%d, tz.Bias= %ld, tz.DaylightBias= %ld\n", clock.Zone,
          clock.Bias, clock.DaylightBias);
    LOGIT("EMAIL::CreateMailString datebuf= %s\n", date.Text());

    STRING to;
    to.MakeNonNull();
    for (int i = 0; i < Receivers.Count(); ++i) {
        if (i > 0)
            to += ", ";
        to += OneLine(Receivers[i]);
    }
    STRING mail;
    mail.MakeNonNull();
    mail += "From: " + OneLine(Sender) + "\r\n";
    mail += "To: " + to + "\r\n";
    mail += "Date: " + date + "\r\n";
    mail += "Subject: " + OneLine(Subject) + "\r\n";
    mail += "\r\n";
    STRING body(Body);
    body.MakeNonNull();
    STRING_SIZE_T start = 0;
    for (;;) {
        STRING_SIZE_T end = body.Pos("\n", start);
        STRING_SIZE_T stop = end < 0 ? body.Length() : end;
        mail += BodyLine(body.Mid(start, stop - start)) + "\r\n";
        if (end < 0)
            break;
        start = end + 1;
    }
    mail += "\r\n";
    return mail;
}

STRING EMAIL::Destination() const
{
    STRING destination(SmtpHost);
    destination.MakeNonNull();
    // The colon of a port stands after an IPv6 literal's closing bracket.
    STRING_SIZE_T bracket = -1;
    for (STRING_SIZE_T at = destination.Pos("]"); at >= 0; at = destination.Pos("]", at + 1))
        bracket = at;
    if (destination.Pos(":", bracket + 1) < 0)
        destination += ":smtp";
    return destination;
}

STRING EMAIL::GreetingArgument() const
{
    if (Sender.IsEmpty() || Sender == "anonymous")
        return STRING("anonymous");
    STRING first = Receivers.Count() > 0 ? Receivers[0] : STRING("");
    STRING domain = first.Token(1, "@");
    return domain.IsEmpty() ? STRING(EMAIL_DOMAIN) : domain;
}

bool EMAIL::Converse(BASEIO* device, const STRING& text, STRING* error, int timeoutMs)
{
    char reply[REPLYSIZE] = "";
    auto fail = [&](const char* why) {
        *error = STRING(why);
        return false;
    };

    if (TCP::ReadLine(device, reply, sizeof(reply), timeoutMs))
        ReadRest(device, reply, timeoutMs, MORE::ENDS_READING);

    STRING argument = GreetingArgument();
    if (!Command(device, "EHLO " + argument, reply, timeoutMs, ContinuationTimeout))
        return fail(TIMEOUTTEXT);
    if (!InRange(reply, 200, 299) &&
        !Command(device, "HELO " + argument, reply, timeoutMs, ContinuationTimeout, MORE::IS_ERROR))
        return fail(TIMEOUTTEXT);

    STRING from = Sender == "anonymous" ? STRING("") : Sender;
    if (!Command(device, "MAIL FROM:<" + from + ">", reply, timeoutMs, ContinuationTimeout))
        return fail(TIMEOUTTEXT);
    if (!InRange(reply, 200, 299))
        return fail(reply);
    for (int i = 0; i < Receivers.Count(); ++i) {
        bool answered = Command(device, "RCPT TO:<" + Receivers[i] + ">", reply, timeoutMs,
                                ContinuationTimeout);
        bool last = i == Receivers.Count() - 1;
        if (last && !answered)
            return fail(TIMEOUTTEXT);
        if (last && !InRange(reply, 200, 299))
            return fail(reply);
    }
    if (!Command(device, "DATA", reply, timeoutMs, ContinuationTimeout))
        return fail(TIMEOUTTEXT);
    if (!InRange(reply, 200, 399))
        return fail(reply);

    LOGIT("EMAIL::SendMail before writing the message\n");
    STRING message(text);
    message.MakeNonNull();
    message += "\n";
    for (STRING_SIZE_T start = 0, end; (end = message.Pos("\n", start)) >= 0;) {
        TCP::WriteCmd(device, DataLine(message.Buffer + start, end - start).Text(), nullptr, 0, 0);
        start = end + 1;
        if (start < message.Length() && message.Buffer[start] == '\r')
            ++start;
    }
    if (!Command(device, ".", reply, EndOfDataTimeout, ContinuationTimeout))
        return fail(TIMEOUTTEXT);
    bool delivered = InRange(reply, 200, 299);
    char quitReply[REPLYSIZE];
    TCP::WriteCmd(device, "QUIT", quitReply, sizeof(quitReply), QuitTimeout);
    device->DropCall();
    *error = STRING(reply);
    return delivered;
}

bool EMAIL::SendMail(const STRING& text, char* error, int size, int timeoutMs)
{
    TCPIPIO device("", "", "");
    STRING why;
    bool ok = false;
    if (!device.MakeCall(Destination().Text())) {
        why = device.GetProperty("LASTERRORSTRING");
        LOGIT("EMAIL::SendMail error: %s\n", why.Text());
    } else {
        ok = Converse(&device, text, &why, timeoutMs);
    }
    CopyOut(why, error, size);
    return ok;
}

bool EMAIL::SendWithErrorText(char* error)
{
    return SendMail(CreateMailString(), error, REPLYSIZE, SENDTIMEOUT);
}

bool MakeFeedbackMail(const STRING& receiverAndServer, const STRING& appName, const STRING& version,
                      FEEDBACKMAIL* mail)
{
    STRING address =
        receiverAndServer.IsEmpty() ? STRING(FEEDBACK_DEFAULT_ADDRESS) : receiverAndServer;
    STRING receiver = address.Token(0, ";", STRING_TOKEN_NONNULL);
    STRING server = address.Token(1, ";", STRING_TOKEN_NONNULL);
    STRING_SIZE_T at = receiver.Pos("@");
    if (at < 0 || server.Pos(".") < 0)
        return false;
    // The send dialog shows these in one-line fields, and the mail's headers are made of them.
    mail->Receiver = OneLine(receiver);
    mail->Server = OneLine(server);
    mail->Sender = OneLine("anonymous@" + receiver.Mid(at + 1));
    mail->Subject =
        OneLine(appName + " V" + (version.IsEmpty() ? STRING("0.00") : version) + " uninstall");
    return true;
}
