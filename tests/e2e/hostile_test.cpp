// Uninstall entries that a damaged installation, another program or an unlucky folder choice may
// leave, each removed by the real setup.exe with "-remove KEY /QUIET /PURGE" (everything goes, no
// question): what belongs to the system or to somebody else must survive every one of them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/registry.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/support/hostlink_win32.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using UNINSTALLRUN::KeyExists;

namespace {

constexpr const char* UNINSTALLKEYS = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* APPPATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "sentinel";
}

struct HOSTILE {
    std::string name;
    std::string uninstallPath;
    std::string files = "";
    std::string rootClasses = "";
    std::string switches = "/QUIET /PURGE";
    std::string appName = "";
};

class HostileEntry : public testing::Test {
protected:
    void SetUp() override
    {
        root = dir.Path();
        tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        dist = root / "dist";
        fs::create_directories(dist);
        MakeDistribution(dist);
        programFiles = Environment("ProgramFiles");
        commonFiles = Environment("CommonProgramFiles");
        windows = Environment("windir");
        ASSERT_FALSE(programFiles.empty() || commonFiles.empty() || windows.empty());
        sentinels = {programFiles / ("OmbixSentinel-" + tag) / "keep.txt",
                     commonFiles / ("OmbixSentinel-" + tag) / "keep.txt",
                     windows / ("OmbixSentinel-" + tag) / "keep.txt",
                     fs::path(Environment("APPDATA")) / ("OmbixSentinel-" + tag) / "keep.txt",
                     fs::path(Environment("PUBLIC")) / ("OmbixSentinel-" + tag + ".txt"),
                     fs::path(Environment("TEMP")) / ("OmbixSentinel-" + tag) / "keep.txt",
                     root / "keep.txt", root / "outside" / "precious.txt"};
        for (const fs::path& file : sentinels)
            Touch(file);
    }

    void TearDown() override
    {
        for (const fs::path& file : sentinels) {
            std::error_code ec;
            fs::remove(file, ec);
            if (file.parent_path().filename().string().rfind("OmbixSentinel-", 0) == 0)
                fs::remove(file.parent_path(), ec);
        }
        for (const std::string& key : keys)
            REGISTRY(HKEY_LOCAL_MACHINE, UNINSTALLKEYS, "", REGISTRY_WRITE).DeleteKey(key.c_str(), true);
    }

    // The entry as the table gives it, under a key of its own.
    std::string WriteEntry(const HOSTILE& entry)
    {
        std::string key = "OmbixHostile-" + tag + "-" + std::to_string(keys.size());
        keys.push_back(key);
        REGISTRY values(HKEY_LOCAL_MACHINE, UNINSTALLKEYS, key.c_str(), REGISTRY_CREATE);
        values.Write("AppName", (entry.appName.empty() ? "Hostile " + key : entry.appName).c_str());
        values.Write("UninstallPath", entry.uninstallPath.c_str());
        values.Write("UninstallFiles", entry.files.c_str());
        values.Write("UninstallRootClasses", entry.rootClasses.c_str());
        return key;
    }

    SETUPRUN Remove(const HOSTILE& entry)
    {
        SCOPED_TRACE(entry.name + ": " + entry.uninstallPath);
        std::string key = WriteEntry(entry);
        SETUPRUN run = RunSetup(dist, "-remove \"" + key + "\" " + entry.switches);
        EXPECT_FALSE(run.hung);
        for (const fs::path& file : sentinels)
            EXPECT_TRUE(fs::exists(file)) << file;
        EXPECT_TRUE(fs::is_directory(programFiles));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALLKEYS + key)) << "the entry goes";
        return run;
    }

    SCRATCHDIR dir;
    fs::path root, dist, programFiles, commonFiles, windows;
    std::string tag;
    std::vector<fs::path> sentinels;
    std::vector<std::string> keys;
};

TEST_F(HostileEntry, NoFolderOfTheSystemOrOfTheUsersGoesWhateverItsSpelling)
{
    std::string pf = programFiles.string();
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(pf.c_str(), shortName, MAX_PATH);
    std::vector<HOSTILE> table = {
        {"the long-path prefix", "\\\\?\\" + pf},
        {"the device prefix", "\\\\.\\" + pf},
        {"the short name", shortName},
        {"a UNC path to this machine", "\\\\localhost\\" + pf.substr(0, 1) + "$" + pf.substr(2)},
        {"a trailing dot", pf + "."},
        {"a trailing blank and dot", pf + "\\Common Files\\.. ."},
        {"the common files", commonFiles.string()},
        {"a folder inside Windows", (windows / ("OmbixSentinel-" + tag)).string()},
        {"Windows' drivers", (windows / "system32" / "drivers").string()},
        {"the folder holding the user's application data",
         fs::path(Environment("APPDATA")).parent_path().string()},
        {"the profiles folder through ..", Environment("PUBLIC") + "\\.."},
        {"the profiles folder's parent", Environment("PUBLIC") + "\\..\\.."},
        {"the temporary folder", Environment("TEMP")},
        {"a drive-relative path", pf.substr(0, 2) + ".."},
        {"a relative path", ".."},
        {"a folder rooted without a drive", "\\"},
    };
    for (const HOSTILE& entry : table)
        Remove(entry);
}

TEST_F(HostileEntry, APathThroughALinkIsJudgedWhereItLeads)
{
    fs::path link = root / "link";
    fs::path holder = commonFiles.parent_path();
    if (!MakeDirectoryLink(link.string().c_str(), holder.string().c_str(),
                           commonFiles.filename().string().c_str()))
        GTEST_SKIP() << "this system makes no directory link that it follows";
    Remove({"a link in a middle part", (link / commonFiles.filename()).string()});
    Remove({"the link itself", link.string()});
    RemoveDirectoryLink(link.string().c_str());

    // A listed file reached through a link inside the installation folder stays.
    fs::path product = root / "product";
    fs::create_directories(product);
    fs::path inner = product / "lnk";
    if (!MakeDirectoryLink(inner.string().c_str(), (root / "outside").string().c_str(),
                           "precious.txt"))
        GTEST_SKIP() << "this system makes no directory link that it follows";
    Remove({"a listed file behind a link", product.string(), "lnk/precious.txt|lnk\\precious.txt",
            "", "/QUIET"});
    Remove({"everything, a link inside", product.string()});
    RemoveDirectoryLink(inner.string().c_str());
}

TEST_F(HostileEntry, NoClassOfTheSystemNorAKeyWithAHandlerGoes)
{
    std::string handlerKey = "OmbixHostile." + tag;
    REGISTRY(HKEY_CLASSES_ROOT, handlerKey.c_str(), "shellex\\ContextMenuHandlers\\Ombix",
             REGISTRY_CREATE)
        .Write("", "{00000000-0000-0000-0000-000000000000}");
    std::vector<std::string> classes = {"CLSID", "*",    "Directory", "exefile",     ".txt",
                                        "txtfile", "http", "Folder",    handlerKey};
    std::vector<std::string> existing;
    std::string list;
    for (const std::string& name : classes) {
        list += name + "|";
        if (KeyExists(HKEY_CLASSES_ROOT, name))
            existing.push_back(name);
    }
    fs::path product = root / "product";
    fs::create_directories(product);
    Remove({"system classes", product.string(), "", list + "CLSID\\{00021401-0000-0000-C000-000000000046}"});
    for (const std::string& name : existing)
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, name)) << name;
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00021401-0000-0000-C000-000000000046}"));
    REGISTRY(HKEY_CLASSES_ROOT, "", "", REGISTRY_WRITE).DeleteKey(handlerKey.c_str(), true);
}

TEST_F(HostileEntry, AHandheldManagerWithoutAFolderOfItsOwnMakesNoProductItsOwn)
{
    if (KeyExists(HKEY_LOCAL_MACHINE, std::string(APPPATHS) + "CEAppMgr.exe"))
        GTEST_SKIP() << "a handheld application manager is installed in this prefix";
    struct FORGET {
        ~FORGET()
        {
            REGISTRY(HKEY_LOCAL_MACHINE, APPPATHS, "", REGISTRY_WRITE).DeleteKey("CEAppMgr.exe", true);
        }
    } forget;
    fs::path product = root / "handheld";
    Touch(product / "listed.txt");
    Touch(product / "mine.txt");
    for (std::string manager : {std::string("\\CEAppMgr.exe"), product.string().substr(0, 2) + "\\CEAPPMGR.EXE"}) {
        SCOPED_TRACE(manager);
        REGISTRY(HKEY_LOCAL_MACHINE, APPPATHS, "CEAppMgr.exe", REGISTRY_CREATE).Write("", manager.c_str());
        Touch(product / "listed.txt");
        // Without /PURGE: only a real handheld product would lose everything.
        Remove({"a handheld manager at a drive's top", product.string(), "listed.txt", "", "/QUIET"});
        EXPECT_FALSE(fs::exists(product / "listed.txt"));
        EXPECT_TRUE(fs::exists(product / "mine.txt"));
    }
}

TEST_F(HostileEntry, AnAppNameThatCannotNameAGuardStillRemoves)
{
    fs::path product = root / "named";
    Touch(product / "listed.txt");
    SETUPRUN run = Remove({"a backslash in the name", product.string(), "listed.txt", "", "/QUIET",
                           "Notes\\Hostile\\" + tag});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(fs::exists(product / "listed.txt"));
}

}  // namespace
