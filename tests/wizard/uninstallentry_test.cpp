// The uninstall entry written and read back in the registry of the test's own Wine prefix.

#include "wizard/uninstallentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <string>

#include "log/win32api.h"

namespace {

// A value as the registry gives it back: its type and its text, or its number.
struct RAWVALUE {
    DWORD type;
    std::string text;
    DWORD number;
};

std::string KeyPath(const char* key)
{
    return std::string(UNINSTALLKEY) + key;
}

bool KeyExists(const char* key)
{
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::map<std::string, RAWVALUE> RawValues(const char* key)
{
    std::map<std::string, RAWVALUE> values;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof(name);
        if (RegEnumValueA(handle, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        std::string data(4096, '\0');
        DWORD size = DWORD(data.size());
        DWORD type = 0;
        RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        DWORD number = 0;
        memcpy(&number, data.data(), sizeof(number));
        values[name] = RAWVALUE{type, data.c_str(), number};
    }
    RegCloseKey(handle);
    return values;
}

class UninstallEntryTest : public testing::Test {
protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
    void Remove() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, KeyPath(KEY).c_str()); }

    static constexpr const char* KEY = "OmbixUninstallEntryTest";
};

// Each value by its registry name, with its field and a text of its own.
struct FIELDCASE {
    const char* name;
    STRING UNINSTALLENTRY::*field;
    const char* text;
};
const FIELDCASE FIELDS[] = {
    {"DisplayName", &UNINSTALLENTRY::DisplayName, "Notes Group"},
    {"DisplayVersion", &UNINSTALLENTRY::DisplayVersion, "2.10"},
    {"DisplayIcon", &UNINSTALLENTRY::DisplayIcon, "C:\\Apps\\Notes\\notes.exe,0"},
    {"Publisher", &UNINSTALLENTRY::Publisher, "Ombix"},
    {"URLInfoAbout", &UNINSTALLENTRY::URLInfoAbout, "https://www.ombix.com/"},
    {"AppName", &UNINSTALLENTRY::AppName, "Notes"},
    {"Version", &UNINSTALLENTRY::Version, "2.1"},
    {"UninstallString", &UNINSTALLENTRY::UninstallString,
     "\"C:\\Apps\\Notes\\Setup.exe\" -remove \"Notes\""},
    {"UninstallFiles", &UNINSTALLENTRY::UninstallFiles, "notes.exe|help/|help/a.html"},
    {"UninstallPath", &UNINSTALLENTRY::UninstallPath, "C:\\Apps\\Notes"},
    {"UninstallRootClasses", &UNINSTALLENTRY::UninstallRootClasses, ".nkn|Notes.Note"},
    {"UninstallProtect", &UNINSTALLENTRY::UninstallProtect, "user.dic"},
    {"UninstallFirewall", &UNINSTALLENTRY::UninstallFirewall, "notes.exe"},
    {"UninstallEmail", &UNINSTALLENTRY::UninstallEmail, "support@example.com;mail.example.com"},
    {"UninstallStartmenu", &UNINSTALLENTRY::UninstallStartmenu, "C:\\Menu\\Notes"},
    {"UninstallStartmenuFiles", &UNINSTALLENTRY::UninstallStartmenuFiles, "Notes|Site"},
    {"UninstallDesktopFiles", &UNINSTALLENTRY::UninstallDesktopFiles, "Notes"},
    {"%VOKFILES%", &UNINSTALLENTRY::VokFiles, "%APPDATA%\\VOK6"},
    {"InstallLocation", &UNINSTALLENTRY::InstallLocation, "C:\\Apps\\Notes"},
    {"InstallDate", &UNINSTALLENTRY::InstallDate, "20261213"},
    {"QuietUninstallString", &UNINSTALLENTRY::QuietUninstallString,
     "\"C:\\Apps\\Notes\\Setup.exe\" -remove \"Notes\" /QUIET"},
};

// The numbers the copy step writes besides: the size in KB, and the two flags.
const std::pair<const char*, DWORD> NUMBERS[] = {
    {"EstimatedSize", 1234}, {"NoModify", 1}, {"NoRepair", 1}};

TEST_F(UninstallEntryTest, FullRecordReadsBackFieldByField)
{
    UNINSTALLENTRY written;
    for (const FIELDCASE& c : FIELDS)
        written.*c.field = c.text;
    written.EstimatedSize = 1234;
    // The hook writes only into an entry that the copy step made.
    WriteHookValues(KEY, written);
    EXPECT_FALSE(KeyExists(KEY));
    WriteInstallValues(KEY, written);
    WriteShortcutValues(KEY, written);
    WriteHookValues(KEY, written);

    std::map<std::string, RAWVALUE> raw = RawValues(KEY);
    EXPECT_EQ(raw.size(), std::size(FIELDS) + std::size(NUMBERS));
    for (const auto& [name, number] : NUMBERS) {
        SCOPED_TRACE(name);
        ASSERT_EQ(raw.count(name), 1u);
        EXPECT_EQ(raw[name].type, DWORD(REG_DWORD));
        EXPECT_EQ(raw[name].number, number);
    }
    UNINSTALLENTRY read = ReadUninstallEntry(KEY);
    for (const FIELDCASE& c : FIELDS) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(raw.count(c.name), 1u);
        EXPECT_EQ(raw[c.name].type, DWORD(REG_SZ));
        EXPECT_EQ(raw[c.name].text, c.text);
        EXPECT_STREQ((read.*c.field).Text(), c.text);
    }
    // Wine's ANSI read counts a terminating zero that was never stored; Windows may not.
    size_t path = strlen("C:\\Apps\\Notes");
    EXPECT_TRUE(read.UninstallPathBytes == path || read.UninstallPathBytes == path + 1)
        << read.UninstallPathBytes;
}

TEST_F(UninstallEntryTest, ValuesTheRecordDoesNotHoldAreNotWritten)
{
    UNINSTALLENTRY first;
    first.UninstallFirewall = "old.exe";
    WriteInstallValues(KEY, first);
    // Only desktop shortcuts: no program group.
    UNINSTALLENTRY shortcuts;
    shortcuts.UninstallDesktopFiles = "Notes";
    WriteShortcutValues(KEY, shortcuts);

    UNINSTALLENTRY again;
    again.AppName = "Notes";
    WriteInstallValues(KEY, again);
    UNINSTALLENTRY read = ReadUninstallEntry(KEY);
    EXPECT_STREQ(read.AppName.Text(), "Notes");
    EXPECT_STREQ(read.UninstallFirewall.Text(), "old.exe") << "an earlier value stays";
    EXPECT_STREQ(read.DisplayName.Text(), "") << "a required value without text is empty";
    EXPECT_STREQ(read.UninstallDesktopFiles.Text(), "Notes");
    for (const STRING* absent : {&read.DisplayIcon, &read.UninstallEmail, &read.UninstallStartmenu,
                                 &read.UninstallStartmenuFiles, &read.VokFiles})
        EXPECT_FALSE(absent->HasBuffer());
}

TEST_F(UninstallEntryTest, MissingEntryReadsEmptyAndIsNotCreated)
{
    UNINSTALLENTRY read = ReadUninstallEntry(KEY);
    for (const FIELDCASE& c : FIELDS) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE((read.*c.field).HasBuffer());
    }
    EXPECT_EQ(read.UninstallPathBytes, 0u);
    WriteShortcutValues(KEY, UNINSTALLENTRY{});
    EXPECT_FALSE(KeyExists(KEY)) << "neither reading nor writing nothing leaves a key behind";
    EXPECT_FALSE(DeleteUninstallEntry(KEY, false));
}

TEST_F(UninstallEntryTest, DeletingTakesSubkeysOnlyWhenAsked)
{
    UNINSTALLENTRY entry;
    entry.AppName = "Notes";
    WriteInstallValues(KEY, entry);
    HKEY below;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (KeyPath(KEY) + "\\Below").c_str(), 0, nullptr,
                              0, KEY_WRITE, nullptr, &below, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(below);

    EXPECT_FALSE(DeleteUninstallEntry("", true)) << "never the parent of all entries";
    EXPECT_FALSE(DeleteUninstallEntry(KEY, false));
    EXPECT_TRUE(KeyExists(KEY));
    EXPECT_TRUE(DeleteUninstallEntry(KEY, true));
    EXPECT_FALSE(KeyExists(KEY));
}

} // namespace
