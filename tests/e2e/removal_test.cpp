// The sample product Notekeeper installed by its real setup.exe and removed again by the command
// of its uninstall entry, the robot answering like a user: what the removal takes, what it leaves,
// and that two rounds leave Wine's prefix as it was.

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lang/langids.h"
#include "tests/e2e/sampleinstall.h"
#include "tests/e2e/setuprun.h"
#include "tests/e2e/uninstallrun.h"
#include "tests/support/fakefirewall_win32.h"

namespace fs = std::filesystem;
using namespace UNINSTALLRUN;
using testing::UnorderedElementsAre;

namespace {

constexpr const char* UNINSTALLKEYS = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

const std::vector<int> THREEPAGES = {IDD_UNINST_WELCOME, IDD_UNINST_OPTIONS, IDD_UNINST_REMOVE};

class SampleRemoval : public testing::Test {
protected:
    void SetUp() override
    {
        temp = fs::path(sample.dir.Path()) / "temp";
        privateTemp.emplace(temp);
        sample.Configure("Notekeeper Removal" + sample.tag);
    }
    void TearDown() override { privateTemp.reset(); }

    // What the installation made outside its folder, read from its uninstall entry.
    void ReadWhatWasMade()
    {
        std::map<std::string, std::string> entry = sample.Entry();
        group = Value(entry, "UninstallStartmenu");
        desktopLink = sample.desktop / (Value(entry, "UninstallDesktopFiles") + ".LNK");
        ASSERT_TRUE(fs::is_directory(group)) << group;
        ASSERT_TRUE(fs::exists(desktopLink)) << desktopLink;
        ASSERT_FALSE(OwnExceptions().empty());
        for (const std::string& type : sample.fileTypes)
            ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, type)) << type;
    }
    std::vector<FAKEFIREWALLENTRY> OwnExceptions() const
    {
        std::wstring folder = sample.install.wstring();
        std::vector<FAKEFIREWALLENTRY> own;
        for (const FAKEFIREWALLENTRY& exception : firewall.Entries())
            if (exception.path.rfind(folder, 0) == 0)
                own.push_back(exception);
        return own;
    }
    REMOVAL Remove(const CHOICE& choice)
    {
        REMOVAL removal = RemoveWithCopy(sample.install, sample.key, choice);
        EXPECT_EQ(removal.first.exitCode, 0u);
        EXPECT_EQ(removal.copy.exitCode, 0u);
        EXPECT_TRUE(removal.copy.boxes.empty());
        EXPECT_EQ(Lower(removal.copyFolder.parent_path().string()), Lower(temp.string()));
        return removal;
    }
    // Everything of the installation outside its folder is gone.
    void ExpectRegistrationGone()
    {
        EXPECT_FALSE(fs::exists(group)) << group;
        EXPECT_FALSE(fs::exists(desktopLink)) << desktopLink;
        for (const std::string& type : sample.fileTypes)
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, type)) << type;
        EXPECT_TRUE(OwnExceptions().empty());
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALLKEYS + sample.key));
    }

    SAMPLEINSTALL sample;
    FAKEFIREWALLSERVER firewall;
    fs::path temp, group, desktopLink;
    std::optional<UNINSTALLRUN::PRIVATETEMP> privateTemp;
};

TEST_F(SampleRemoval, KeepingTheDataLeavesOnlyTheProtectedAndTheUsersFiles)
{
    sample.Install("");
    ReadWhatWasMade();
    std::ofstream(sample.install / "notes" / "mine.nkn") << "a note of the user's own";
    std::vector<std::string> installed = FilesBelow(sample.install);

    SETUPRUN no = RunSetup(sample.install, "-remove \"" + sample.key + "\"", IDNO);
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(FilesBelow(sample.install), installed) << "No changes nothing";
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALLKEYS + sample.key));

    REMOVAL removal = Remove({IDC_UNINST_KEEP, {}});

    EXPECT_EQ(removal.wizard.pages, THREEPAGES);
    EXPECT_TRUE(removal.wizard.keepTextShown);
    // "dictionaries/user.dic" is protected with its folder; "options/*.cfg" is a pattern and
    // protects nothing. The service's log and the note are the user's.
    EXPECT_THAT(FilesBelow(sample.install),
                UnorderedElementsAre("dictionaries/", "dictionaries/user.dic", "notes/",
                                     "notes/mine.nkn", "service.log"));
    EXPECT_EQ(ReadText(sample.install / "service.log"), "/STOP\n/UNINSTALL\n");
    ExpectRegistrationGone();

    std::vector<std::string> pending;
    for (const std::string& file : PendingDeletes())
        if (Lower(fs::path(file).parent_path().string()) == Lower(removal.copyFolder.string()))
            pending.push_back(Lower(fs::path(file).filename().string()));
    EXPECT_THAT(pending, UnorderedElementsAre("setup.exe", "setupenglish.dll", "setupgerman.dll"));
}

TEST_F(SampleRemoval, InstalledTwiceAndRemovedTwiceThePrefixIsAsBefore)
{
    const std::vector<std::string> keys = {
        "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
        "HKLM\\Software\\Classes",
        "HKCU\\Software\\Classes",
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
        "HKLM\\Software\\Ombix",
        "HKCU\\Software\\Ombix",
    };
    PREFIXSNAPSHOT before = TakeSnapshot(keys);

    sample.Install("");
    ReadWhatWasMade();
    Remove({IDC_UNINST_KEEP, {}});
    ExpectRegistrationGone();
    // Over what the first removal kept.
    sample.Install("");
    std::ofstream(sample.install / "notes" / "mine.nkn") << "a note of the user's own";
    REMOVAL removal = Remove({IDC_UNINST_REMOVEALL, {IDYES}});
    EXPECT_TRUE(removal.wizard.allTextShown);
    ExpectRegistrationGone();
    EXPECT_FALSE(fs::exists(sample.install)) << "with the user's files";

    PREFIXSNAPSHOT after = TakeSnapshot(keys);
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(after.registry, before.registry);
}

} // namespace
