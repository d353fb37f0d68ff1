#include "setup/shortcutitems.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const STRING& s)
{
    return s.HasBuffer() ? s.Buffer : "<none>";
}

TEST(ShortcutItems, FieldsOfAnItem)
{
    struct CASE {
        const char* element;
        const char* name;
        const char* target;
        const char* arguments;
        bool hasIcon;
        const char* iconFile;
        int iconIndex;
    } cases[] = {
        {"Notekeeper;*notekeeper.exe;/new;notekeeper.exe:2", "Notekeeper", "*notekeeper.exe",
         "/new", true, "notekeeper.exe", 2},
        {" \tRead me;readme.txt\t ", "Read me", "readme.txt", "", false, "", 0},
        {"Site;https://www.ombix.com/", "Site", "https://www.ombix.com/", "", false, "", 0},
        {"Tools;tools.exe;;shell32.dll", "Tools", "tools.exe", "", true, "shell32.dll", 0},
        {"Tools;tools.exe;;shell32.dll:", "Tools", "tools.exe", "", true, "shell32.dll", 0},
        {"Art;art.exe;;C:\\Icons\\art.ico", "Art", "art.exe", "", true, "C:\\Icons\\art.ico", 0},
        {"Art;art.exe;;C:\\Icons\\art.ico:3", "Art", "art.exe", "", true, "C:\\Icons\\art.ico", 3},
        {"Only a name", "Only a name", "", "", false, "", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.element);
        SHORTCUTITEM item = ParseShortcutItem(STRING(c.element));
        EXPECT_EQ(Text(item.Name), c.name);
        EXPECT_EQ(Text(item.Target), c.target);
        EXPECT_EQ(Text(item.Arguments), c.arguments);
        EXPECT_EQ(item.HasIcon, c.hasIcon);
        if (c.hasIcon) {
            EXPECT_EQ(Text(item.IconFile), c.iconFile);
            EXPECT_EQ(item.IconIndex, c.iconIndex);
        }
    }
}

TEST(ShortcutItems, KindsOfTarget)
{
    EXPECT_TRUE(IsInternetAddress(STRING("http://ombix.com")));
    EXPECT_TRUE(IsInternetAddress(STRING("HTTPS://ombix.com")));
    EXPECT_FALSE(IsInternetAddress(STRING("*https://ombix.com")));
    EXPECT_FALSE(IsInternetAddress(STRING("ftp://ombix.com")));
    EXPECT_FALSE(IsInternetAddress(STRING("http")));
    EXPECT_EQ(Text(SearchPathFile(STRING("%PATH%\\notepad.exe"))), "notepad.exe");
    EXPECT_EQ(Text(SearchPathFile(STRING("%path%\\notepad.exe"))), "notepad.exe");
    EXPECT_EQ(Text(SearchPathFile(STRING("%PATH%notepad.exe"))), "<none>");
    EXPECT_EQ(Text(SearchPathFile(STRING("bin\\notepad.exe"))), "<none>");
}

TEST(ShortcutItems, TheDesktopItemIsTheLastWithAStar)
{
    struct CASE {
        const char* options;
        const char* item;
    } cases[] = {
        {"", ""},
        {"Notekeeper;notekeeper.exe|Site;https://ombix.com", ""},
        {"Notekeeper;*notekeeper.exe;/new;notekeeper.exe:1", "Notekeeper;#notekeeper.exe;/new"},
        {"A;*a.exe|B;b.exe| C;*c.exe;-x |", "C;#c.exe;-x"},
        {"Odd;**odd.exe", "Odd;#*odd.exe;"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Text(DesktopItem(STRING(c.options))), c.item);
    }
}

TEST(ShortcutItems, UninstallItemAndLists)
{
    EXPECT_EQ(Text(UninstallItem(STRING("Uninstall Notekeeper"), STRING("Notekeeper"))),
              "Uninstall Notekeeper;setup.exe;-remove Notekeeper;setup.exe:1");
    EXPECT_EQ(Text(UninstallItem(STRING("Uninstall Notes"), STRING("My Notes"))),
              "Uninstall Notes;setup.exe;-remove \"My Notes\";setup.exe:1");
    EXPECT_EQ(Text(AppendElement(STRING(""), STRING("a;b"))), "a;b");
    EXPECT_EQ(Text(AppendElement(STRING(), STRING("a;b"))), "a;b");
    EXPECT_EQ(Text(AppendElement(STRING("a;b"), STRING("c;d"))), "a;b|c;d");
}

TEST(ShortcutItems, FirewallNames)
{
    STRING options("Notes;*notekeeper.exe|Server;bin\\Server.exe;-d|Again;NOTEKEEPER.EXE|Web;"
                   "https://ombix.com");
    struct CASE {
        const char* program;
        const char* name;
    } cases[] = {
        {"notekeeper.exe", "Notes"},
        {"bin\\server.exe", "Server"},
        {"service.exe", "Notekeeper"},
        {"*notekeeper.exe", "Notekeeper"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(Text(FirewallName(options, STRING(c.program), STRING("Notekeeper"))), c.name);
    }
    EXPECT_EQ(Text(FirewallName(STRING(""), STRING("x.exe"), STRING())), "");
}

TEST(ShortcutItems, ShortcutFilesStayBelowTheSystemLimit)
{
    EXPECT_EQ(Text(ShortcutFile(STRING("C:\\Menu\\Notes"), STRING("Read me"), ".LNK")),
              "C:\\Menu\\Notes\\Read me.LNK");
    STRING folder(("C:\\" + std::string(250, 'g')).c_str());
    // 253 + "\" + "ab" + ".LNK" = 260 characters: one too many.
    EXPECT_EQ(Text(ShortcutFile(folder, STRING("a"), ".LNK")).size(), 259u);
    EXPECT_EQ(Text(ShortcutFile(folder, STRING("ab"), ".LNK")), "<none>");
    EXPECT_EQ(Text(ShortcutFile(folder, STRING("ab"), ".URL")), "<none>");
}

TEST(ShortcutItems, FirstStateOfThePage)
{
    struct CASE {
        const char* name;
        const char* installType;
        int desktopIcon;
        bool allUsersOffered;
        const char* programGroup;
        const char* desktopPreset;
        GROUPCHOICE group;
        bool shown, checked;
    } cases[] = {
        {"new installation, DesktopIcon 2", "0", 2, true, "", "", GROUPUSER, true, true},
        {"new installation, DesktopIcon 1", "0", 1, true, "", "", GROUPUSER, true, false},
        {"no desktop item or DesktopIcon 0", "0", 0, true, "", "", GROUPUSER, false, false},
        {"the same version again", "1", 2, true, "", "", GROUPNONE, true, false},
        {"an update", "2", 2, true, "", "", GROUPUSER, true, true},
        {"no type chosen", "", 2, true, "", "", GROUPUSER, true, true},
        {"all users preselected", "0", 1, true, "2", "", GROUPALLUSERS, true, false},
        {"all users preselected, not offered", "0", 1, false, "2", "", GROUPUSER, true, false},
        {"none preselected", "0", 1, true, "3", "", GROUPNONE, true, false},
        {"current user preselected over the same version", "1", 1, true, "1", "", GROUPUSER, true,
         false},
        {"a preselection out of range", "1", 1, true, "7", "", GROUPNONE, true, false},
        {"desktop preselected", "1", 1, true, "", "1", GROUPNONE, true, true},
        {"desktop preselected off", "0", 2, true, "", "0", GROUPUSER, true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        STARTMENUCHOICE choice =
            FirstStartMenuChoice(STRING(c.installType), c.desktopIcon, c.allUsersOffered,
                                 STRING(c.programGroup), STRING(c.desktopPreset));
        EXPECT_EQ(choice.Group, c.group);
        EXPECT_EQ(choice.DesktopShown, c.shown);
        EXPECT_EQ(choice.DesktopChecked, c.checked);
    }
}

} // namespace
