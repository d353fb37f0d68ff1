#include "tests/check/faultyfolder.h"

#include <fstream>

#include "tests/services/zipbuilder.h"

namespace {

// A line of setup.cfg and what the check says about it (the file and line are added).
struct CONFIGLINE {
    const char* Text;
    std::vector<const char*> Findings;
};

// InstallPath makes the default folder "C:\Program Files (x86)\Maker\Faulty" (35 characters).
// The uninstall entry exists only for German (IniKey.de), and the keys that need one are given
// for German only, except StartmenuUninstall.
const CONFIGLINE CONFIG[] = {
    {"// One fault for each check; every other line is sound.", {}},
    {"AppName=Faulty", {}},
    {"AppVersion=1.0", {}},
    {"IniKey.de=Faulty",
     {"warning: LIZENZ.TXT is missing beside LICENSE.TXT: the German module shows the licence "
      "built into setup.exe"}},
    {"InstallPath=Maker\\\\Faulty", {}},
    {"StartMenuOps=App;app.exe",
     {"warning: unknown key \"StartMenuOps\" (did you mean \"StartmenuOpts\"?)"}},
    {"Colour=blue", {"warning: unknown key \"Colour\": the installation ignores it"}},
    {"appname=Again", {"warning: \"appname\" is given again: the value of line 2 counts"}},
    {"IdIcon=12a", {"error: \"IdIcon\": \"12a\" is not a number"}},
    {"InstallType=4", {"error: \"InstallType\": 4 is not between 1 and 3"}},
    {"NoFinalPopup=yes", {"error: \"NoFinalPopup\": \"yes\" is not 0 or 1"}},
    {"AskOverwrite=app.ini;app.ini;settings",
     {"error: \"AskOverwrite\": \"app.ini;app.ini;settings\" has 3 fields, not 1 to 2: "
      "member;shown name"}},
    {"AskOverwrite.de=absent.ini", {"error: \"AskOverwrite\": \"absent.ini\" is no file of setup.fil"}},
    {"UninstallEmail.de=maker@example.com",
     {"error: \"UninstallEmail\": \"maker@example.com\" has 1 field, not 2: address;host"}},
    {"WelcomeMsg=Welcome to $PROGRAM",
     {"warning: \"WelcomeMsg\": \"$PROGRAM\" stays as written: the installation replaces no "
      "placeholder in its keys' values"}},
    {"WelcomeMsg.fr=Bienvenue",
     {"warning: \"WelcomeMsg.fr\": no language module has the suffix \".fr\", so every module "
      "drops the key"}},
    {"FinishMsg=Done.", {}},
    {"FinishMsg_0= Really.", {}},
    {"FinishMsg_24= Never.", {"warning: \"FinishMsg_24\": only \"FinishMsg_0\" to \"FinishMsg_23\" "
                              "continue \"FinishMsg\""}},
    {"WelcomeWarning_0=Alone", {"warning: \"WelcomeWarning_0\" continues \"WelcomeWarning\", "
                                "which is not given"}},
    {"InstallDirectory=C:\\Apps",
     {"error: \"InstallDirectory\": a backslash that starts no escape (\\n, \\t, \\\\, \\xHH): "
      "write a backslash as \\\\"}},
    {"this line has no equals sign",
     {"error: no \"=\" in the line: a key and its value are written Key=Value"}},
    {"StartmenuOpts=App;*app.exe;;app.exe:0|Gone;gone.exe|Web;https://www.example.com/",
     {"error: \"StartmenuOpts\": the target \"gone.exe\" of \"Gone\" is not installed"}},
    {"StartmenuUninstall=1",
     {"warning: \"StartmenuUninstall\": needs \"IniKey\": without it no uninstall entry records "
      "what the key makes, and the removal leaves it behind"}},
    {"FileTypes.de=.fa;Faulty.A=A file;faulty.exe \"%1\";app.exe,1"
     "|.fb;Faulty.B=B file;app.exe \"%1\";b.ico,0"
     "|.txt;Faulty.Text=Text file;app.exe \"%1\";app.exe,2"
     "|.fc;exefile=Program;{null};app.exe,3"
     "|.fd;Faulty.D=;app.exe;app.exe,4",
     {"error: \"FileTypes\": the program \"faulty.exe\" of \".fa\" is not installed",
      "error: \"FileTypes\": the icon \"b.ico\" of \".fb\" is not installed",
      "warning: \"FileTypes\": \".txt\" is one of the system's own: registering it takes it over "
      "from Windows, and the removal deletes it",
      "warning: \"FileTypes\": \"exefile\" is one of the system's own: registering it takes it "
      "over from Windows, and the removal deletes it",
      "warning: \"FileTypes\": \".fd;Faulty.D=;app.exe;app.exe,4\" has an empty field: nothing "
      "of it is registered"}},
    {"UninstallIcon.de=gone.ico,0",
     {"error: \"UninstallIcon\": \"gone.ico\" is not installed: neither archive holds it and "
      "CopyToDest copies no such file"}},
    {"AddToFirewall.de=app.exe|server.exe",
     {"error: \"AddToFirewall\": \"server.exe\" is not installed: neither archive holds it and "
      "CopyToDest copies no such file"}},
    {"ProtectedFiles=app.ini|data/*.db",
     {"error: \"ProtectedFiles\": \"data/*.db\" matches no file of setup.fil"}},
    {"CopyToDest=readme.txt|absent.txt",
     {"error: \"CopyToDest\": \"absent.txt\" is not in the distribution folder"}},
    {"DeleteAfterExtract=readme.txt|temp.dat",
     {"error: \"DeleteAfterExtract\": \"temp.dat\" is not installed: neither archive holds it "
      "and CopyToDest copies no such file"}},
};

// 35 characters of folder, a "\" and 224 of name: one more than a path may have.
const std::string LONGNAME = "deep/" + std::string(219, 'n');

const char* const ARCHIVEFINDINGS[] = {
    "setup.cfg: error: the key \"StartmenuName\" is missing: the installation needs it",
    "setup.fil: error: \"../outside.txt\": a name the reader refuses (absolute, a drive, \"..\" "
    "or a device)",
    "setup.fil: error: \"Docs/Read.txt\" and \"docs/read.TXT\" differ only in case: on Windows "
    "they are one file",
    "setup.fil: error: \"{long}\": its path below the default folder \"C:\\Program Files "
    "(x86)\\Maker\\Faulty\" has 260 characters, more than 259",
    "setup.fil: error: \"packed.dat\": its method 9 is none the reader can decode",
    "setup.fil: error: \"broken.txt\": damaged: its data does not decode to its size and CRC",
};

ZIPTESTMEMBER Member(const std::string& name, const std::string& data, uint16_t method = 8)
{
    ZIPTESTMEMBER member;
    member.Name = name;
    member.Data = data;
    member.Method = method;
    return member;
}

std::vector<uint8_t> SetupArchive()
{
    ZIPTESTMEMBER broken = Member("broken.txt", "hello", 0);
    broken.Packed = "HELLO";
    ZIPTESTMEMBER packed = Member("packed.dat", "data", 9);
    packed.Packed = "????";
    ZIPBUILDER archive;
    archive.Add(Member("app.exe", "MZ program"))
        .Add(Member("app.ini", "[app]\r\n"))
        .Add(Member("Docs/Read.txt", "one"))
        .Add(Member("docs/read.TXT", "two"))
        .Add(Member("../outside.txt", "out"))
        .Add(Member(LONGNAME, "far"))
        .Add(packed)
        .Add(broken);
    return archive.Build();
}

void Write(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

void Write(const std::string& path, const std::vector<uint8_t>& content)
{
    Write(path, std::string(content.begin(), content.end()));
}

}  // namespace

std::vector<std::string> MakeFaultyFolder(const std::string& folder)
{
    std::vector<std::string> expected;
    std::string config;
    int number = 0;
    for (const CONFIGLINE& line : CONFIG) {
        config += std::string(line.Text) + "\r\n";
        ++number;
        for (const char* finding : line.Findings)
            expected.push_back("setup.cfg:" + std::to_string(number) + ": " + finding);
    }
    for (const char* finding : ARCHIVEFINDINGS) {
        std::string text = finding;
        size_t marker = text.find("{long}");
        if (marker != std::string::npos)
            text.replace(marker, 6, LONGNAME);
        expected.push_back(text);
    }
    Write(folder + "/setup.cfg", config);
    Write(folder + "/setup.fil", SetupArchive());
    Write(folder + "/custom.fil", ZIPBUILDER().Add(Member("custom/extra.txt", "extra")).Build());
    Write(folder + "/readme.txt", "Read me.\r\n");
    Write(folder + "/LICENSE.TXT", "The licence of $PROGRAM.\r\n");
    return expected;
}
