#include "check/distfolder.h"

#include "base/filesys.h"
#include "base/strings.h"

namespace {

struct LOOKUP {
    const std::string* wanted;
    std::string found;
    int attributes = 0;
};

void Match(const FILESYS::ENTRY& entry, void* context)
{
    LOOKUP& lookup = *static_cast<LOOKUP*>(context);
    if (lookup.found.empty() && ombix_stricmp(entry.name, lookup.wanted->c_str()) == 0) {
        lookup.found = entry.name;
        lookup.attributes = entry.attributes;
    }
}

}  // namespace

std::string ComparableName(const std::string& name)
{
    std::string comparable = name;
    for (char& c : comparable) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    while (comparable.compare(0, 2, "./") == 0)
        comparable.erase(0, 2);
    return comparable;
}

bool IsAbsoluteName(const std::string& name)
{
    bool rooted = !name.empty() && (name[0] == '\\' || name[0] == '/');
    bool drive = name.size() >= 2 && name[1] == ':';
    return rooted || drive;
}

std::string DISTFOLDER::Find(const std::string& relative) const
{
    std::string rest = ComparableName(relative);
    if (rest.empty() || IsAbsoluteName(rest))
        return {};
    std::string current = path;
    for (;;) {
        size_t slash = rest.find('/');
        std::string component = rest.substr(0, slash);
        LOOKUP lookup{&component, {}, 0};
        if (component.empty() || component == "." || component == ".." ||
            !FILESYS::ListDirectory(current.c_str(), "*", Match, &lookup) || lookup.found.empty())
            return {};
        current += "/" + lookup.found;
        bool folder = (lookup.attributes & FILESYS::ATTR_DIRECTORY) != 0;
        if (slash == std::string::npos)
            return folder ? std::string() : current;
        if (!folder)
            return {};
        rest.erase(0, slash + 1);
    }
}
