#include "check/archivecheck.h"

#include <cinttypes>

#include "check/distfolder.h"
#include "services/unzipper.h"

namespace {

// The longest path the installation's ANSI file calls take.
constexpr size_t MAXINSTALLEDPATH = 259;

const char* ResultText(int result)
{
    switch (result) {
    case ZIP_NOTFOUND: return "it is no ZIP archive, or it cannot be read";
    case ZIP_BADARCHIVE: return "its directory is damaged, or it spreads over several disks";
    case ZIP_NOMEMORY: return "its directory does not fit into memory";
    default: return "the archive ends early";
    }
}

std::string SkipText(const ZIPMEMBER& member)
{
    switch (ZipSkipReason(member)) {
    case ZIPSKIP::ENCRYPTED:
        return "it is encrypted, and the reader has no password";
    case ZIPSKIP::METHOD:
        return CheckFormat("its method %u is none the reader can decode", member.Method);
    case ZIPSKIP::VERSION:
        return CheckFormat("it needs ZIP version %u.%u, newer than the reader's",
                           member.Needed / 10, member.Needed % 10);
    default:
        return {};
    }
}

std::string WindowsName(std::string name)
{
    for (char& c : name)
        if (c == '/')
            c = '\\';
    while (!name.empty() && name.back() == '\\')
        name.pop_back();
    return name;
}

}  // namespace

bool ARCHIVECHECK::Open(const std::string& path, const std::string& installFolder)
{
    int result = ZipOpenArchive(path, file, directory);
    if (result != ZIP_OK) {
        directory = nullptr;
        Error(CheckFormat("cannot be read: %s", ResultText(result)));
        return false;
    }
    if (directory->PrefixBytes > 0)
        Error(CheckFormat("%" PRIu64 " bytes stand before the archive: the reader warns of them, "
                          "and the installation takes that for a failure",
                          directory->PrefixBytes));
    for (size_t i = 0; i < directory->Members.size(); ++i)
        if (!CheckMember(directory->Members[i], installFolder))
            refused.insert(i);
    return true;
}

bool ARCHIVECHECK::CheckMember(const ZIPMEMBER& member, const std::string& installFolder)
{
    const char* name = member.Name.c_str();
    if (member.Name.size() > ZIP_MAXNAME) {
        Error(CheckFormat("\"%s\": a name of more than %u characters, which the reader refuses",
                          name, unsigned(ZIP_MAXNAME)));
        return false;
    }
    if (ZipSafeRelativePath(member.Name).empty() && !member.IsFolder()) {
        Error(CheckFormat("\"%s\": a name the reader refuses (absolute, a drive, \"..\" or a "
                          "device)",
                          name));
        return false;
    }
    size_t installed = installFolder.size() + 1 + WindowsName(member.Name).size();
    if (installed > MAXINSTALLEDPATH)
        Error(CheckFormat("\"%s\": its path below the default folder \"%s\" has %u characters, "
                          "more than %u",
                          name, installFolder.c_str(), unsigned(installed),
                          unsigned(MAXINSTALLEDPATH)));
    if (member.IsFolder())
        return true;
    CheckSameFile(member);
    std::string skipped = SkipText(member);
    if (skipped.empty())
        return true;
    Error(CheckFormat("\"%s\": %s", name, skipped.c_str()));
    return false;
}

void ARCHIVECHECK::CheckSameFile(const ZIPMEMBER& member)
{
    auto [first, added] = files.emplace(ComparableName(member.Name), member.Name);
    if (added)
        return;
    if (first->second == member.Name)
        Error(CheckFormat("\"%s\" is stored twice: the second overwrites the first",
                          member.Name.c_str()));
    else
        Error(CheckFormat("\"%s\" and \"%s\" differ only in case: on Windows they are one file",
                          first->second.c_str(), member.Name.c_str()));
}

void ARCHIVECHECK::TestData()
{
    if (!directory)
        return;
    ZIPDECODER decoder;
    for (size_t i = 0; i < directory->Members.size(); ++i) {
        const ZIPMEMBER& member = directory->Members[i];
        if (refused.count(i))
            continue;
        int result = ZipTestMember(file, member, decoder);
        if (result == ZIP_EOF)
            Error(CheckFormat("\"%s\": the archive ends within its data", member.Name.c_str()));
        else if (result == ZIP_NOMEMORY)
            Error(CheckFormat("\"%s\": too little memory to read it", member.Name.c_str()));
        else if (result != ZIP_OK)
            Error(CheckFormat("\"%s\": damaged: its data does not decode to its size and CRC",
                              member.Name.c_str()));
    }
}

uint64_t ARCHIVECHECK::TotalSize() const
{
    uint64_t total = 0;
    if (directory)
        for (const ZIPMEMBER& member : directory->Members)
            total += member.Size;
    return total;
}

bool ARCHIVECHECK::HasFile(const std::string& comparable) const
{
    return files.count(comparable) != 0;
}

bool ARCHIVECHECK::Matches(const std::string& entry) const
{
    std::string pattern = entry;
    for (char& c : pattern)
        if (c == '\\')
            c = '/';
    bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    for (const auto& [comparable, name] : files) {
        if (wildcard ? UnzipWildcardMatch(pattern.c_str(), name.c_str())
                     : ombix_stricmp(pattern.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}
