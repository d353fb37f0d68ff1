#pragma once
// EMAIL: a plain-text mail, composed and delivered to an SMTP server over a TCPIPIO device
// (no encryption, no authentication), and a small send dialog in which the user checks the mail
// and sends it.

#include "base/stringarray.h"
#include "base/strings.h"
#include "net/ios.h"

// The maker's domain: the anonymous sender's and the EHLO argument when the receiver names none.
constexpr const char* EMAIL_DOMAIN = "ombix.example";

// The local time and zone a mail is dated with; biases in minutes, UTC = local time + bias.
struct MAILCLOCK {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    int Weekday = 4; // 0 is Sunday
    int Zone = 0;    // 2: daylight saving time is in effect
    long Bias = 0;
    long DaylightBias = 0;
};

class EMAIL {
public:
    // Blanks around sender, receiver and server are removed; an empty sender becomes the
    // anonymous address of the maker's domain.
    EMAIL(const char* sender, const char* receiver, const char* subject, const char* body,
          const char* server);

    // Headers, a blank line and the body, lines ending in CR LF.
    STRING CreateMailString();
    // The SMTP dialogue. error receives a text in every case (at most size - 1 bytes): why it
    // failed, or the server's reply to the end of the data.
    bool SendMail(const STRING& text, char* error, int size, int timeoutMs);
    // The dialogue over a device that is already connected; SendMail's part after the call.
    bool Converse(BASEIO* device, const STRING& text, STRING* error, int timeoutMs);
    // CreateMailString and SendMail with 15 s per reply; error holds 256 bytes.
    bool SendWithErrorText(char* error);
    // Where the call goes: SmtpHost, with the smtp service when it names no port.
    STRING Destination() const;
    // The send dialog, run modally; true when the mail went out. Windows only.
    bool SendDialog(int templateId, const char* title);

    // The date as a mail's Date header gives it, with English names.
    static STRING DateText(const MAILCLOCK& clock);
    // The system's local time and zone now.
    static MAILCLOCK LocalClock();

    STRING Sender;
    STRING Subject;
    STRING SmtpHost;
    // Lines separated by LF (CR LF is accepted).
    STRING Body;
    STRINGARRAY Receivers{64, "EMAIL-RECEIVERS"};
    int32_t Sent = 0;

    // Waits for the lines after the first of a reply, for the reply to the end of the data and
    // for the reply to QUIT.
    int ContinuationTimeout = 5000;
    int EndOfDataTimeout = 20000;
    int QuitTimeout = 5000;

private:
    STRING GreetingArgument() const;
};

// The feedback mail of an uninstallation, made from the uninstall entry's values.
struct FEEDBACKMAIL {
    STRING Sender;
    STRING Receiver;
    STRING Subject;
    STRING Server;
};
// The built-in receiver and server when the uninstall entry names none.
constexpr const char* FEEDBACK_DEFAULT_ADDRESS = "feedback@ombix.example;mail.ombix.example";
// receiverAndServer is "receiver;server" (empty: the built-in one), version "0.00" when empty.
// The sender is "anonymous@" and the receiver's domain, the subject "<app> V<version> uninstall".
// False when the receiver has no at sign or the server no dot.
bool MakeFeedbackMail(const STRING& receiverAndServer, const STRING& appName, const STRING& version,
                      FEEDBACKMAIL* mail);
// The feedback mail with the comment as its body, in the send dialog; true when it went out.
// Nothing is shown for a malformed receiverAndServer. Windows only.
bool FeedbackMailDialog(const STRING& receiverAndServer, const STRING& appName,
                        const STRING& version, const STRING& comment, int templateId,
                        const char* title);
