// File types and the uninstall entry, written into the registry of the test's own Wine prefix.

#include "setup/registration.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "log/ombix.h"
#include "log/win32api.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/support/testsupport.h"

namespace {

constexpr const char* ENTRY = "OmbixRegistrationTest";
const char* const TYPEKEYS[] = {".ombta", ".ombtb", ".ombtc", ".ombtd", ".ombte",
                                "Ombix.TestA", "Ombix.TestB", "Ombix.TestC", "Ombix.TestD",
                                "Ombix.TestE"};

using VALUES = std::map<std::string, std::string>;

std::string EntryPath()
{
    return std::string(UNINSTALLKEY) + ENTRY;
}

// The key's default value, "<nokey>" when the key does not exist.
std::string Default(const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<nokey>";
    char data[512] = "";
    DWORD size = sizeof(data) - 1;
    LONG rc = RegQueryValueExA(handle, "", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS ? std::string(data) : "<novalue>";
}

// Every value of the key; each must be a string, or a number ("#" and its digits).
VALUES Values(std::string key)
{
    VALUES values;
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof(name);
        DWORD type = 0;
        std::string data(4096, '\0');
        DWORD dataSize = DWORD(data.size());
        if (RegEnumValueA(handle, i, name, &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &dataSize) != ERROR_SUCCESS)
            break;
        EXPECT_TRUE(type == REG_SZ || type == REG_DWORD) << name;
        if (type == REG_DWORD)
            values[name] = "#" + std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
        else
            values[name] = data.c_str();
    }
    RegCloseKey(handle);
    return values;
}

// The values that every entry ends with, for a product in C:\Apps\Notes whose files are not
// there (0 KB).
VALUES DeploymentValues(const std::string& command)
{
    return {{"InstallLocation", "C:\\Apps\\Notes"},
            {"InstallDate", Today()},
            {"QuietUninstallString", command + " /QUIET"},
            {"EstimatedSize", "#0"},
            {"NoModify", "#1"},
            {"NoRepair", "#1"}};
}

// The names of the values written while it lives, in the order of writing, from the log.
class WRITELOG {
public:
    WRITELOG()
    {
        OMBIXAPP::LogOption(("/LOGIT:" + dir.File("log.txt")).c_str());
        LogitLevel = 2;
    }
    ~WRITELOG() { Close(); }
    std::vector<std::string> Names()
    {
        Close();
        std::vector<std::string> names;
        std::istringstream lines(dir.Read("log.txt"));
        const std::string marker = "REGISTRY::Write String value= ";
        for (std::string line; std::getline(lines, line);) {
            size_t at = line.find(marker);
            if (at != std::string::npos)
                names.push_back(line.substr(at + marker.size(),
                                            line.find(';', at) - at - marker.size()));
        }
        return names;
    }

private:
    void Close()
    {
        LogitLevel = 0;
        OMBIXAPP::LogOption("/LOGITCLOSE");
    }
    SCRATCHDIR dir;
};

class Registration : public testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        gInstallDir = "C:\\Apps\\Notes";
    }
    void TearDown() override
    {
        Clean();
        gSetupConfig = HASH();
        gInstallDir = STRING();
    }
    static void Clean()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, EntryPath().c_str());
        for (const char* key : TYPEKEYS)
            RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    }
    static void Config(const std::string& text) { gSetupConfig = HASH(STRING(text.c_str())); }
};

TEST_F(Registration, FileTypesOfEveryForm)
{
    gInstallDir = "C:\\Apps\\Notes\\";
    Config("FileTypes= .ombta;Ombix.TestA=Test note;notes.exe \"%1\";notes.exe,1;{textedit} |"
           "\t.ombtb;Ombix.TestB=Test template;{NULL};notes.exe,2;||"
           ".ombtc;Ombix.TestC=No icon;notes.exe;;{textedit}|"
           ".ombtd;Ombix.TestD;notes.exe;notes.exe,0|"
           ".ombte;Ombix.TestE=Plain;notes.exe /view %1;icons.dll,5\n");
    EXPECT_EQ(std::string(RegisterFileTypes().Text()),
              ".ombta|Ombix.TestA|.ombtb|Ombix.TestB|.ombte|Ombix.TestE");

    const std::pair<const char*, const char*> keys[] = {
        {".ombta", "Ombix.TestA"},
        {"Ombix.TestA", "Test note"},
        {"Ombix.TestA\\DefaultIcon", "C:\\Apps\\Notes\\notes.exe,1"},
        {"Ombix.TestA\\Shell\\open\\command", "C:\\Apps\\Notes\\notes.exe \"%1\""},
        {"Ombix.TestA\\Shell\\edit\\command", "notepad %1"},
        {".ombtb", "Ombix.TestB"},
        {"Ombix.TestB", "Test template"},
        {"Ombix.TestB\\DefaultIcon", "C:\\Apps\\Notes\\notes.exe,2"},
        // "{null}": no open verb, and no edit verb without "{textedit}".
        {"Ombix.TestB\\Shell", "<nokey>"},
        // Without an icon, or without a description, nothing at all.
        {".ombtc", "<nokey>"},
        {"Ombix.TestC", "<nokey>"},
        {".ombtd", "<nokey>"},
        {"Ombix.TestD", "<nokey>"},
        {"Ombix.TestE\\Shell\\open\\command", "C:\\Apps\\Notes\\notes.exe /view %1"},
        {"Ombix.TestE\\DefaultIcon", "C:\\Apps\\Notes\\icons.dll,5"},
        {"Ombix.TestE\\Shell\\edit", "<nokey>"},
    };
    for (const auto& [key, expected] : keys)
        EXPECT_EQ(Default(key), expected) << key;
}

TEST_F(Registration, NoFileTypesRegisterNothing)
{
    Config("AppName=Notes\n");
    EXPECT_EQ(std::string(RegisterFileTypes().Text()), "");
}

TEST_F(Registration, UninstallEntryEveryValueInItsOrder)
{
    Config(std::string("IniKey=") + ENTRY +
           "\nStartmenuName=Notes Group\nAppName=Notes\nAppVersion=2.10\n"
           "UninstallIcon=notes.exe,0\nProtectedFiles=user.dic|*.cfg\nAddToFirewall=notes.exe\n"
           "UninstallEmail=support@example.com;setup@example.com\n");
    WRITELOG log;
    WriteUninstallEntry(STRING("notes.exe|help/|help/a.html"), STRING(".ombta|Ombix.TestA"));
    EXPECT_EQ(log.Names(),
              (std::vector<std::string>{"DisplayName", "DisplayVersion", "DisplayIcon", "Publisher",
                                        "URLInfoAbout", "AppName", "Version", "UninstallString",
                                        "UninstallFiles", "UninstallPath", "UninstallRootClasses",
                                        "UninstallProtect", "UninstallFirewall",
                                        "UninstallEmail", "InstallLocation", "InstallDate",
                                        "QuietUninstallString"}));
    VALUES expected = {
        {"DisplayName", "Notes Group"},
        {"DisplayVersion", "2.10"},
        {"DisplayIcon", "C:\\Apps\\Notes\\notes.exe,0"},
        {"Publisher", "Ombix"},
        {"URLInfoAbout", "https://www.ombix.com/"},
        {"AppName", "Notes"},
        {"Version", "2.10"},
        {"UninstallString", std::string("\"C:\\Apps\\Notes\\Setup.exe\" -remove \"") + ENTRY + "\""},
        {"UninstallFiles", "notes.exe|help/|help/a.html"},
        {"UninstallPath", "C:\\Apps\\Notes"},
        {"UninstallRootClasses", ".ombta|Ombix.TestA"},
        {"UninstallProtect", "user.dic|*.cfg"},
        {"UninstallFirewall", "notes.exe"},
        {"UninstallEmail", "support@example.com;setup@example.com"},
    };
    VALUES deployment =
        DeploymentValues(std::string("\"C:\\Apps\\Notes\\Setup.exe\" -remove \"") + ENTRY + "\"");
    expected.insert(deployment.begin(), deployment.end());
    EXPECT_EQ(Values(EntryPath()), expected);
}

TEST_F(Registration, UninstallEntryConditionsAndMissingKeys)
{
    struct CASE {
        const char* config;
        VALUES expected;
    };
    const VALUES base = {{"DisplayName", ""},  {"DisplayVersion", ""}, {"Publisher", "Ombix"},
                         {"URLInfoAbout", "https://www.ombix.com/"}, {"AppName", ""},
                         {"Version", ""}};
    const std::string command =
        std::string("\"C:\\Apps\\Notes\\Setup.exe\" -remove \"") + ENTRY + "\"";
    auto with = [&](const VALUES& extra) {
        VALUES all = base;
        all.insert({{"UninstallString", command},
                    {"UninstallFiles", "a.txt"},
                    {"UninstallPath", "C:\\Apps\\Notes"},
                    {"UninstallRootClasses", ""},
                    {"UninstallProtect", ""}});
        VALUES deployment = DeploymentValues(command);
        all.insert(deployment.begin(), deployment.end());
        for (const auto& [name, value] : extra)
            all[name] = value;
        return all;
    };
    const CASE cases[] = {
        // Without an icon no "DisplayIcon"; absent names and versions are empty.
        {"", with({})},
        {"UninstallIcon=\n", with({})},
        // An empty AddToFirewall is still present; a receiver without sender is no mail.
        {"AddToFirewall=\n", with({{"UninstallFirewall", ""}})},
        {"UninstallEmail=support@example.com\n", with({})},
        // The maker's own name and address; empty keys keep the defaults.
        {"Publisher=Notes Makers\nPublisherUrl=https://notes.example/\n",
         with({{"Publisher", "Notes Makers"}, {"URLInfoAbout", "https://notes.example/"}})},
        {"Publisher=\nPublisherUrl=\n", with({})},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.config);
        Clean();
        Config(std::string("IniKey=") + ENTRY + "\n" + c.config);
        WriteUninstallEntry(STRING("a.txt"), STRING(""));
        EXPECT_EQ(Values(EntryPath()), c.expected);
    }
}

TEST_F(Registration, UninstallEntryKeepsValuesItDoesNotWriteAndNeedsAKeyName)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, EntryPath().c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "UninstallStartmenu", 0, REG_SZ, reinterpret_cast<const BYTE*>("G"), 1);
    RegSetValueExA(key, "DisplayIcon", 0, REG_SZ, reinterpret_cast<const BYTE*>("old.ico"), 7);
    RegCloseKey(key);
    Config(std::string("IniKey=") + ENTRY + "\nAppName=Notes\n");
    WriteUninstallEntry(STRING("a.txt"), STRING(""));
    VALUES values = Values(EntryPath());
    EXPECT_EQ(values["UninstallStartmenu"], "G");
    EXPECT_EQ(values["DisplayIcon"], "old.ico");
    EXPECT_EQ(values["AppName"], "Notes");

    // No key name, no entry: nothing lands in the parent of all entries.
    Config("AppName=Notes\n");
    WriteUninstallEntry(STRING("a.txt"), STRING(""));
    EXPECT_EQ(Values(UNINSTALLKEY).count("UninstallFiles"), 0u);
}

} // namespace
