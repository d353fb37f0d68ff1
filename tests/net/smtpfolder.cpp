#include "tests/net/smtpfolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

SMTPFOLDER::SMTPFOLDER()
{
    const char* dir = getenv("OMBIX_SMTP_DIR");
    if (dir)
        folder = dir;
}

int SMTPFOLDER::Port(int ipVersion) const
{
    return atoi(ReadFile(folder / (ipVersion == 6 ? "port6" : "port4")).c_str());
}

std::string SMTPFOLDER::Stored(const std::string& subject) const
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("mail-", 0) != 0 || name.find(".tmp") != std::string::npos)
            continue;
        std::string text = ReadFile(entry.path());
        if (text.find("\r\nSubject: " + subject + "\r\n") != std::string::npos)
            return text;
    }
    return "";
}

std::vector<std::string> MailLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
