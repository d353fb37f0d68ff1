#include "setup/registration.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/filename.h"
#include "base/registry.h"
#include "wizard/configkeys.h"
#include "wizard/uninstallentry.h"
#include "setup/setupmain.h"

namespace {

constexpr const char* PUBLISHER = "Ombix";
constexpr const char* URLINFOABOUT = "https://www.ombix.com/";
constexpr const char* NOOPENCOMMAND = "{null}";
constexpr const char* TEXTEDIT = "{textedit}";
constexpr const char* TEXTEDITCOMMAND = "notepad %1";

// A key's value as text; an absent key is empty, never the null text.
STRING KeyText(const char* key)
{
    return ConfigText(gSetupConfig, key, "");
}

// The installation folder without a trailing separator, ready for a "\" and a relative name.
STRING InstallFolder()
{
    STRING folder = WithoutTrailingSeparators(gInstallDir);
    folder.MakeNonNull();
    return folder;
}

bool ClassKeyExists(const STRING& key)
{
    return REGISTRY(HKEY_CLASSES_ROOT, key.Buffer, "", REGISTRY_READ).IsOpen();
}

// Writes the default values of the file types' keys, noting before the first write to each key
// what it was, so that the removal undoes exactly this: a key that did not exist was created
// (and everything below it with it), a key that existed gets its earlier default value back.
// What an earlier installation of the product noted stays as it noted it.
class CLASSWRITER {
public:
    explicit CLASSWRITER(const STRING& earlier) : Changes(ParseClassKeyChanges(earlier)) {}

    void WriteDefault(const STRING& key, const STRING& value)
    {
        if (!Covered(key))
            Note(key);
        REGISTRY(HKEY_CLASSES_ROOT, key.Buffer, "", REGISTRY_CREATE).Write("", value.Buffer);
    }

    const std::vector<CLASSKEYCHANGE>& Noted() const { return Changes; }

private:
    bool Covered(const STRING& key) const
    {
        for (const CLASSKEYCHANGE& change : Changes) {
            bool below = change.Kind == CLASSKEYCHANGE::CREATED &&
                         key.Left(change.Key.Length() + 1) == change.Key + "\\";
            if (key == change.Key || below)
                return true;
        }
        return false;
    }

    void Note(const STRING& key)
    {
        // The first part of the path that is missing is where the installation's own keys begin.
        for (STRING_SIZE_T at = 1; at <= key.Length(); ++at) {
            if (at < key.Length() && key.Buffer[at] != '\\')
                continue;
            STRING part = key.Left(at);
            if (!ClassKeyExists(part)) {
                Changes.push_back({CLASSKEYCHANGE::CREATED, part, STRING("")});
                return;
            }
        }
        STRING earlier;
        bool held = REGISTRY(HKEY_CLASSES_ROOT, key.Buffer, "", REGISTRY_READ).Read("", earlier);
        Changes.push_back({held ? CLASSKEYCHANGE::CHANGED : CLASSKEYCHANGE::HADNODEFAULT, key,
                           held ? earlier.MakeNonNull() : STRING("")});
    }

    std::vector<CLASSKEYCHANGE> Changes;
};

struct FILETYPE {
    STRING extension, className, description, openCommand, icon, options;

    explicit FILETYPE(const STRING& element)
    {
        STRING fields[5];
        for (int i = 0; i < 5; ++i)
            fields[i] = element.Token(i, ";", STRING_TOKEN_NONNULL);
        extension = fields[0];
        STRING_SIZE_T equals = fields[1].Pos("=");
        className = equals < 0 ? fields[1] : fields[1].Left(equals);
        description = equals < 0 ? STRING("") : fields[1].Mid(equals + 1);
        openCommand = fields[2];
        icon = fields[3];
        options = fields[4];
        for (STRING* field : {&extension, &className, &description, &openCommand, &icon, &options})
            field->MakeNonNull();
    }

    bool Complete() const
    {
        return !extension.IsEmpty() && !className.IsEmpty() && !description.IsEmpty() &&
               !openCommand.IsEmpty() && !icon.IsEmpty();
    }

    void Register(const STRING& dir, CLASSWRITER& writer) const
    {
        writer.WriteDefault(extension, className);
        writer.WriteDefault(className, description);
        writer.WriteDefault(className + "\\DefaultIcon", dir + icon);
        if (!(openCommand == NOOPENCOMMAND))
            writer.WriteDefault(className + "\\Shell\\open\\command", dir + openCommand);
        if (options.Find(TEXTEDIT))
            writer.WriteDefault(className + "\\Shell\\edit\\command", STRING(TEXTEDITCOMMAND));
    }
};

// A key of setup.cfg, or the value the entry had before the key existed.
STRING KeyTextOr(const char* key, const char* fallback)
{
    STRING value = KeyText(key);
    return value.IsEmpty() ? STRING(fallback) : value;
}

// Today, as Windows' list of programs shows the day of installation.
STRING InstallDate()
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    STRING date;
    date.Format("%04u%02u%02u", unsigned(today.wYear), unsigned(today.wMonth), unsigned(today.wDay));
    return date;
}

// The size of the installed files in KB, rounded up: the list as the entry records it.
DWORD InstalledKilobytes(const STRING& folder, const STRING& installedFiles)
{
    uint64_t bytes = 0;
    for (int i = 0;; ++i) {
        STRING name = installedFiles.Token(i, "|");
        if (!name.HasBuffer())
            break;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        STRING path = folder + "\\" + name;
        if (name.IsEmpty() || !GetFileAttributesExA(path.Buffer, GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        bytes += uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    uint64_t kilobytes = (bytes + 1023) / 1024;
    return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(kilobytes);
}

// Every complete element of FileTypes, registered when dir is given; the keys, joined by "|".
STRING ForEachFileType(const STRING* dir)
{
    STRING keys("");
    STRING iniKey = KeyText("IniKey");
    CLASSWRITER writer(ReadUninstallEntry(iniKey).UninstallFileTypes);
    STRING fileTypes = KeyText("FileTypes");
    for (int i = 0;; ++i) {
        STRING element = fileTypes.Token(i, "|");
        if (!element.HasBuffer())
            break;
        element.Strip('B', " \t");
        if (element.IsEmpty())
            continue;
        FILETYPE type(element);
        if (!type.Complete()) {
            if (dir)
                LOGIT("SETUP::RegisterFileTypes incomplete element '%s' skipped\n", element.Text());
            continue;
        }
        if (dir)
            type.Register(*dir, writer);
        keys += type.extension + "|" + type.className + "|";
    }
    keys.Strip('R', "|");
    if (dir && !iniKey.IsEmpty() && !writer.Noted().empty()) {
        UNINSTALLENTRY entry;
        entry.UninstallFileTypes = FormatClassKeyChanges(writer.Noted());
        WriteFileTypeValues(iniKey, entry);
    }
    return keys;
}

} // namespace

STRING RegisterFileTypes()
{
    STRING dir = InstallFolder() + "\\";
    return ForEachFileType(&dir);
}

STRING FileTypeKeys()
{
    return ForEachFileType(nullptr);
}

void WriteUninstallEntry(const STRING& installedFiles, const STRING& rootClasses)
{
    STRING iniKey = KeyText("IniKey");
    if (iniKey.IsEmpty())
        return;
    STRING folder = InstallFolder();
    UNINSTALLENTRY entry;
    entry.DisplayName = KeyText("StartmenuName");
    entry.DisplayVersion = KeyText("AppVersion");
    // Without an icon in setup.cfg the entry keeps the system's default icon.
    STRING icon = KeyText("UninstallIcon");
    if (!icon.IsEmpty())
        entry.DisplayIcon = folder + "\\" + icon;
    entry.Publisher = KeyTextOr("Publisher", PUBLISHER);
    entry.URLInfoAbout = KeyTextOr("PublisherUrl", URLINFOABOUT);
    entry.AppName = AppName();
    entry.Version = KeyText("AppVersion");
    entry.UninstallString = "\"" + folder + "\\Setup.exe\" -remove \"" + iniKey + "\"";
    entry.UninstallFiles = installedFiles;
    entry.UninstallPath = gInstallDir;
    entry.UninstallRootClasses = rootClasses;
    entry.UninstallProtect = KeyText("ProtectedFiles");
    if (ConfigPresent(gSetupConfig, "AddToFirewall"))
        entry.UninstallFirewall = KeyText("AddToFirewall");
    STRING email = KeyText("UninstallEmail");
    if (ConfigPresent(gSetupConfig, "UninstallEmail") && email.Find(";"))
        entry.UninstallEmail = email;
    entry.InstallLocation = folder;
    entry.InstallDate = InstallDate();
    entry.QuietUninstallString = entry.UninstallString + " /QUIET";
    entry.EstimatedSize = InstalledKilobytes(folder, installedFiles);
    WriteInstallValues(iniKey, entry);
    LOGIT("SETUP::WriteUninstallEntry %s written\n", iniKey.Text());
}
