// The SMTP dialogue against arbitrary server replies (lines of any length, continuations, codes,
// silence, chunks of any size), with arbitrary sender, receiver, subject and body. Whatever the
// server says, the client sends only whole command lines and its error text fits its buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/email.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/net/fakedevice.h"

namespace {

// The next field of the input, up to a zero byte.
std::string Field(const uint8_t*& data, size_t& size)
{
    std::string field;
    while (size > 0) {
        --size;
        char c = char(*data++);
        if (c == 0)
            break;
        field += c;
    }
    return field;
}

// Every CR and LF the client wrote stands in a CR LF that ends a line.
bool OnlyWholeLines(const std::string& written)
{
    for (size_t i = 0; i < written.size(); ++i) {
        bool cr = written[i] == '\r';
        bool lf = written[i] == '\n';
        if (cr && (i + 1 >= written.size() || written[i + 1] != '\n'))
            return false;
        if (lf && (i == 0 || written[i - 1] != '\r'))
            return false;
    }
    return written.empty() ||
           (written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t chunk = 1 + data[0] % 64;
    ++data;
    --size;
    std::string sender = Field(data, size);
    std::string receiver = Field(data, size);
    std::string subject = Field(data, size);
    std::string body = Field(data, size);
    std::string replies(reinterpret_cast<const char*>(data), size);

    FAKEDEVICE device;
    device.SleepWhenQuiet = false;
    device.DisconnectWhenDrained = true;
    for (size_t at = 0; at < replies.size(); at += chunk)
        device.Arrive(replies.substr(at, chunk));

    EMAIL mail(sender.c_str(), receiver.c_str(), subject.c_str(), body.c_str(), "fuzz");
    mail.ContinuationTimeout = 1;
    mail.EndOfDataTimeout = 1;
    mail.QuitTimeout = 1;
    STRING error;
    bool sent = mail.Converse(&device, mail.CreateMailString(), &error, 1);
    FuzzCheck(error.Length() < 256);
    FuzzCheck(OnlyWholeLines(device.Written));
    FuzzCheck(!sent || device.Written.find("\r\n.\r\nQUIT\r\n") != std::string::npos);
    return 0;
}
