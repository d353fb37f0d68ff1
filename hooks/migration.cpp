#include "hooks/migration.h"

#include "base/binary.h"
#include "base/filename.h"
#include "base/osysfile.h"
#include "base/registry.h"
#include "log/ombix.h"
#include "hooks/vokhook.h"

namespace {

constexpr const char* INTERPRETERKEY = "Software\\Enterprise Alternatives\\REXX\\ExecOptions";
constexpr const char* VOKFILES = "%VOKFILES%";
// The earlier versions' folders that hold the user's settings.
constexpr const char* SETTINGFOLDERS[] = {"Options", "Script", "SSH"};
// Files of version 5's data folder that are the product's own output or help, not settings.
constexpr const char* NOTCARRIED[] = {".log", ".fee", ".zph", ".gid", ".hlp"};

STRING In(const STRING& folder, const char* name)
{
    return FILENAME(folder, STRING(name));
}

STRING In(const STRING& folder, const char* subfolder, const char* name)
{
    return FILENAME(folder, STRING(subfolder), STRING(name));
}

bool CopyFileReplacing(const STRING& from, const STRING& to)
{
    return FILENAME(from).Copy(to.Text(), true);
}

// Every quoted value that begins with the earlier folder begins with the placeholder instead.
void RewriteQuotedPrefix(const STRING& file, const char* name, const STRING& earlierFolder)
{
    BINARY text;
    if (!text.Load(file.Text()))
        return;
    STRING from = STRING(name) + "\"" + earlierFolder;
    STRING to = STRING(name) + "\"" + VOKFILES;
    text.Replace(from.Text(), to.Text(), false);
    text.Save(file.Text());
}

bool IsCarried(const STRING& path)
{
    STRING ending = path.Right(4);
    for (const char* skipped : NOTCARRIED)
        if (ending == skipped)
            return false;
    return true;
}

// From the program folder of version 3 or 4, or its own data folder when it had one.
void MigrateVersion4(const STRING& dataFolder)
{
    STRING source = gPrevWorkPath.IsEmpty() ? gPrevHomePath : gPrevWorkPath;
    STRING backup = In(dataFolder, "Previous Version Files (Backup)");
    for (const char* folder : SETTINGFOLDERS)
        OSYS::CopyTree(In(source, folder), In(backup, folder), "*.*", true, false);
    for (const char* folder : SETTINGFOLDERS)
        OSYS::CopyTree(In(source, folder), In(dataFolder, folder), "*.*", true, false);
    STRING colours = In(dataFolder, "Options", "Colortable.cfg");
    if (CopyFileReplacing(In(source, "Options", "Colortable.cfg"),
                          In(dataFolder, "Options", "Colortable.vokini")))
        FILENAME(colours).Rename("Colortable.cfg.old", false);
    STRING hosts = In(dataFolder, "Options", "VOKHOSTS.INI");
    if (!CopyFileReplacing(In(source, "Options", "VOKHOSTS.INI"), hosts))
        CopyFileReplacing(In(source, "PHONEBK"), hosts);
    STRING earlier = WithoutTrailingSeparators(source);
    RewriteQuotedPrefix(In(dataFolder, "Options", "standard.cfg"), "Path=", earlier);
    RewriteQuotedPrefix(hosts, "script=", earlier);
}

// Version 5 kept everything in its data folder: all of it but its logs and help.
void MigrateVersion5(const STRING& dataFolder)
{
    STRING source = FILENAME(gPrevWorkPath);
    STRINGARRAY all(64), carried(64);
    OSYS::ListFiles(source, "*", &all, true);
    for (int i = 0; i < all.Count(); ++i)
        if (IsCarried(all[i]))
            carried.Add(all[i]);
    OSYS::CopyListed(carried, source, In(dataFolder, "VOK Files V5 Backup"), false);
    OSYS::CopyListed(carried, source, dataFolder, false);
    FILENAME(In(dataFolder, "options", "colortable.ini")).Rename("ColorTable.vokini", false);
}

} // namespace

void MigratePreviousFiles(const STRING& dataFolder, int answer)
{
    bool older = gPrevVersionTag.IsEmpty() || ombix_stricmp(gPrevVersionTag.Text(), "V4") <= 0;
    bool version5 = gPrevVersionTag == "V5";
    STRING source = older ? gPrevHomePath : version5 ? gPrevWorkPath : STRING("");
    STRING target = WithoutTrailingSeparators(dataFolder) + "\\";
    STRING earlier = WithoutTrailingSeparators(source) + "\\";
    // The new data folder is the earlier folder or lies inside it: a copy would run into itself.
    bool inside = ombix_strnicmp(target.Text(), earlier.Text(), size_t(earlier.Length())) == 0;
    if (answer && !source.IsEmpty() && !inside) {
        if (older)
            MigrateVersion4(dataFolder);
        else if (version5)
            MigrateVersion5(dataFolder);
    }
    SetScriptInterpreterSetting();
}

void MigrateFromProgramFolder(const STRING& programFolder, const STRING& dataFolder, int answer)
{
    if (answer) {
        OSYS::CopyTree(In(programFolder, "Options"), In(programFolder, "OptionsV4.bak"), "*.*",
                       true, false);
        OSYS::CopyTree(In(programFolder, "Options"), In(dataFolder, "Options"), "*.*", true, false);
        OSYS::CopyTree(In(programFolder, "Script"), In(dataFolder, "Script"), "*.*", true, false);
        CopyFileReplacing(In(programFolder, "Colortable.cfg"),
                          In(dataFolder, "Options", "Colortable.ini"));
        if (!CopyFileReplacing(In(programFolder, "Options", "VOKHOSTS.INI"),
                               In(dataFolder, "Options", "VokHosts.ini")))
            CopyFileReplacing(In(programFolder, "PHONEBK"),
                              In(dataFolder, "Options", "VOKHOSTS.INI"));
        RewriteQuotedPrefix(In(dataFolder, "Options", "standard.cfg"), "Path=", programFolder);
        RewriteQuotedPrefix(In(dataFolder, "Options", "vokhosts.ini"), "script=", programFolder);
    }
    SetScriptInterpreterSetting();
}

void CopyVersion4Settings(const STRING& programFolder, const STRING& installFolder)
{
    OSYS::CopyTree(In(programFolder, "OPTIONS"), In(installFolder, "OPTIONS"), "*.*", true, false);
    OSYS::CopyTree(In(programFolder, "SCRIPT"), In(installFolder, "SCRIPT"), "*.*", true, false);
    CopyFileReplacing(In(programFolder, "PHONEBK"), In(installFolder, "PHONEBK"));
}

void SetScriptInterpreterSetting()
{
    REGISTRY options(HKEY_CURRENT_USER, INTERPRETERKEY, "", REGISTRY_CREATE);
    options.Write("GlobalSCBs", 0);
}
