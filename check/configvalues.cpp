// The values of one language's folded keys: their forms, what they name, the installation's own
// rules.
#include "check/configcheck.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "check/archivecheck.h"
#include "check/configtable.h"
#include "check/distfolder.h"
#include "base/systemclasses.h"
#include "wizard/configkeys.h"

namespace {

// What the keys' values may name: the folder's files and the installed files (the archives'
// members and the files CopyToDest copies).
struct NAMES {
    const DISTFOLDER& Folder;
    const ARCHIVECHECK& Setup;
    const ARCHIVECHECK& Custom;
    std::unordered_set<std::string> Copied;

    // Names that do not lie in the installation folder (absolute, along the search path or in
    // a shell folder) are the user's system's, which no check can see.
    static bool Outside(const std::string& name)
    {
        return IsAbsoluteName(name) || (!name.empty() && name[0] == '%');
    }
    bool Installed(const std::string& name) const
    {
        std::string comparable = ComparableName(name);
        return Outside(name) || !Setup.IsOpen() || Setup.HasFile(comparable) ||
               Custom.HasFile(comparable) || Copied.count(comparable) != 0;
    }
};

// One key's value on its line, and the report its findings go to.
class SITE {
public:
    SITE(CHECKREPORT& report, int line, const CONFIGKEY& key) : report(report), line(line), key(key) {}

    const CONFIGKEY& Key() const { return key; }
    void Error(const std::string& text) { report.Error("setup.cfg", line, Prefixed(text)); }
    void Warning(const std::string& text) { report.Warning("setup.cfg", line, Prefixed(text)); }

private:
    std::string Prefixed(const std::string& text) const
    {
        return "\"" + std::string(key.Name) + "\": " + text;
    }

    CHECKREPORT& report;
    int line;
    const CONFIGKEY& key;
};

std::string Text(const STRING& value)
{
    return value.Buffer ? std::string(value.Buffer, size_t(value.StrLen)) : std::string();
}

std::string Trimmed(std::string text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> Fields(const std::string& element)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t semicolon = element.find(';', start);
        fields.push_back(element.substr(start, semicolon - start));
        if (semicolon == std::string::npos)
            return fields;
        start = semicolon + 1;
    }
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return ombix_strnicmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// "file,index" (an icon location) without its index.
std::string WithoutIndex(const std::string& location)
{
    size_t comma = location.rfind(',');
    return comma == std::string::npos ? location : location.substr(0, comma);
}

// The program of a command line: its first word, or what stands between its first quotes.
std::string ProgramOf(const std::string& command)
{
    if (!command.empty() && command[0] == '"')
        return command.substr(1, command.find('"', 1) - 1);
    return command.substr(0, command.find(' '));
}

void CheckNumber(SITE& site, const std::string& value)
{
    const CONFIGKEY& key = site.Key();
    char* end = nullptr;
    errno = 0;
    long number = strtol(value.c_str(), &end, 10);
    bool digits = value.find_first_not_of("+-0123456789") == std::string::npos;
    if (!digits || *end != 0 || end == value.c_str() || errno == ERANGE) {
        site.Error(CheckFormat("\"%s\" is not a number", value.c_str()));
        return;
    }
    if (number < key.Min || number > key.Max)
        site.Error(CheckFormat("%ld is not between %d and %d", number, key.Min, key.Max));
}

bool FieldCountFits(SITE& site, const std::string& element)
{
    const CONFIGKEY& key = site.Key();
    int count = int(Fields(element).size());
    if (key.MinFields == 0 || (count >= key.MinFields && count <= key.MaxFields))
        return true;
    std::string wanted = key.MinFields == key.MaxFields
                             ? std::to_string(key.MinFields)
                             : CheckFormat("%d to %d", key.MinFields, key.MaxFields);
    site.Error(CheckFormat("\"%s\" has %d field%s, not %s: %s", element.c_str(), count,
                           count == 1 ? "" : "s", wanted.c_str(), key.Form));
    return false;
}

void CheckInstalled(SITE& site, const NAMES& names, const std::string& name)
{
    if (!names.Installed(name))
        site.Error(CheckFormat("\"%s\" is not installed: neither archive holds it and CopyToDest "
                               "copies no such file",
                               name.c_str()));
}

void CheckShortcut(SITE& site, const NAMES& names, const std::vector<std::string>& fields)
{
    std::string target = fields[1];
    target.erase(0, target.find_first_not_of("*#"));
    bool address = StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://");
    if (address || target.empty() || names.Installed(target))
        return;
    site.Error(CheckFormat("the target \"%s\" of \"%s\" is not installed", target.c_str(),
                           fields[0].c_str()));
}

void CheckFileType(SITE& site, const NAMES& names, const std::string& element,
                   std::vector<std::string> fields)
{
    fields.resize(5);
    size_t equals = fields[1].find('=');
    std::string kind = fields[1].substr(0, equals);
    bool complete = equals != std::string::npos && equals + 1 < fields[1].size() &&
                    !kind.empty() && !fields[0].empty() && !fields[2].empty() && !fields[3].empty();
    if (!complete) {
        site.Warning(CheckFormat("\"%s\" has an empty field: nothing of it is registered",
                                 element.c_str()));
        return;
    }
    for (const std::string& name : {fields[0], kind})
        if (IsSystemClass(name.c_str()))
            site.Warning(CheckFormat("\"%s\" is one of the system's own: registering it takes it "
                                     "over from Windows, and the removal deletes it",
                                     name.c_str()));
    std::string program = ProgramOf(fields[2]);
    if (ombix_stricmp(fields[2].c_str(), "{null}") != 0 && !names.Installed(program))
        site.Error(CheckFormat("the program \"%s\" of \"%s\" is not installed", program.c_str(),
                               fields[0].c_str()));
    std::string icon = WithoutIndex(fields[3]);
    if (!names.Installed(icon))
        site.Error(CheckFormat("the icon \"%s\" of \"%s\" is not installed", icon.c_str(),
                               fields[0].c_str()));
}

void CheckElement(SITE& site, const NAMES& names, const std::string& element)
{
    if (!FieldCountFits(site, element))
        return;
    std::vector<std::string> fields = Fields(element);
    const std::string& first = fields[0];
    switch (site.Key().Names) {
    case CONFIGNAMES::INSTALLED:
        CheckInstalled(site, names, first);
        break;
    case CONFIGNAMES::SETUPMEMBER:
        if (names.Setup.IsOpen() && !names.Setup.HasFile(ComparableName(first)))
            site.Error(CheckFormat("\"%s\" is no file of setup.fil", first.c_str()));
        break;
    case CONFIGNAMES::SETUPPATTERN:
        if (names.Setup.IsOpen() && !names.Setup.Matches(first))
            site.Error(CheckFormat("\"%s\" matches no file of setup.fil", first.c_str()));
        break;
    case CONFIGNAMES::FOLDERFILE:
        if (!names.Folder.Has(first))
            site.Error(CheckFormat("\"%s\" is not in the distribution folder", first.c_str()));
        break;
    case CONFIGNAMES::SHORTCUTS:
        CheckShortcut(site, names, fields);
        break;
    case CONFIGNAMES::FILETYPES:
        CheckFileType(site, names, element, fields);
        break;
    default:
        break;
    }
}

void CheckValue(SITE& site, const NAMES& names, HASH& table, const std::string& value)
{
    const CONFIGKEY& key = site.Key();
    if (value.empty())
        return;
    switch (key.Kind) {
    case CONFIGKIND::NUMBER:
        CheckNumber(site, value);
        break;
    case CONFIGKIND::FLAG:
        if (value != "0" && value != "1")
            site.Error(CheckFormat("\"%s\" is not 0 or 1", value.c_str()));
        break;
    case CONFIGKIND::LIST: {
        // The engine trims the elements of these two lists before it splits them.
        bool trimmed = key.Names == CONFIGNAMES::SHORTCUTS || key.Names == CONFIGNAMES::FILETYPES;
        STRINGARRAY elements = ConfigList(table, key.Name);
        for (int i = 0; i < elements.Count(); ++i) {
            std::string element = Text(elements[i]);
            CheckElement(site, names, trimmed ? Trimmed(element) : element);
        }
        break;
    }
    case CONFIGKIND::TEXT:
        if (key.Names == CONFIGNAMES::ICON)
            CheckInstalled(site, names, WithoutIndex(value));
        else
            FieldCountFits(site, value);
        break;
    case CONFIGKIND::PATH:
        CheckElement(site, names, value);
        break;
    }
}

bool IsSet(const std::string& value) { return !value.empty() && value != "0"; }

}  // namespace

void CONFIGCHECK::CheckLanguage(FOLDED& folded, const DISTFOLDER& folder,
                                const ARCHIVECHECK& setup, const ARCHIVECHECK& custom)
{
    HASH& table = folded.Table;
    // Read before anything below adds an absent key to the table.
    auto value = [&table](const char* key) {
        int at = table.FindKey(key);
        return at == -1 ? std::string() : Text(table.Values[at]);
    };
    bool terminal = ombix_stricmp(value("AppName").c_str(), "VOK") == 0;
    bool uninstallEntry = !value("IniKey").empty();
    NAMES names{folder, setup, custom, {}};
    STRINGARRAY copied(STRING(value("CopyToDest").c_str()), "|");
    for (int i = 0; i < copied.Count(); ++i)
        names.Copied.insert(ComparableName(Text(copied[i])));
    int count = 0;
    const CONFIGKEY* keys = ConfigKeys(&count);
    for (int i = 0; i < count; ++i) {
        const CONFIGKEY& key = keys[i];
        int at = table.FindKey(key.Name);
        // The terminal product's hook supplies its version when setup.cfg names none.
        bool required = (key.Flags & CONFIGKEY_REQUIRED) &&
                        !(terminal && ombix_stricmp(key.Name, "AppVersion") == 0);
        if (at == -1 || !table.Values[at].HasBuffer()) {
            if (required)
                Error(0, CheckFormat("the key \"%s\" is missing: the installation needs it",
                                     key.Name));
            continue;
        }
        std::string text = value(key.Name);
        SITE site(report, folded.LineOf(key.Name), key);
        CheckValue(site, names, table, text);
        if ((key.Flags & CONFIGKEY_NEEDSINIKEY) && !uninstallEntry && IsSet(text))
            site.Warning("needs \"IniKey\": without it no uninstall entry records what the key "
                         "makes, and the removal leaves it behind");
    }
}
