#include "base/osysfile.h"

#include "log/win32api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sysinfo.h"
#include "tests/base/treetest.h"
#include "tests/support/hostlink_win32.h"

namespace {

class LinkTest : public TreeTest {
protected:
    void SetUp() override
    {
        MakeDir("outside\\inner");
        WriteFile("outside\\precious.txt", "keep me");
        WriteFile("outside\\inner\\deep.txt", "me too");
        MakeDir("product\\sub");
        WriteFile("product\\sub\\f.txt", "f");
        if (!MakeDirectoryLink(Path("product\\link").Buffer, Path("outside").Buffer,
                               "precious.txt"))
            GTEST_SKIP() << "this system makes no directory link that it follows";
    }
    void TearDown() override
    {
        RemoveDirectoryLink(Path("product\\link").Buffer);
        TreeTest::TearDown();
    }
    // Wine cannot remove a host's link to a directory at all; elsewhere the link must go.
    void ExpectLinkGone()
    {
        if (Exists("product\\link")) {
            EXPECT_FALSE(RemoveDirectoryA(Path("product\\link").Buffer))
                << "the link was left although the system removes it";
        }
    }
    void ExpectOutsideIntact()
    {
        EXPECT_EQ(ReadFile("outside\\precious.txt"), "keep me");
        EXPECT_EQ(ReadFile("outside\\inner\\deep.txt"), "me too");
    }
};

TEST_F(LinkTest, ListFilesListsALinkButDoesNotEnterIt)
{
    STRINGARRAY list(16);
    OSYS::ListFiles(Path("product"), "*", &list, true);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list[i].Text());
    for (const std::string& name : names)
        EXPECT_EQ(name.find("precious.txt"), std::string::npos) << name;
    EXPECT_NE(std::find(names.begin(), names.end(), Str(Path("product\\link"))), names.end());
}

TEST_F(LinkTest, DeleteTreeRemovesTheLinkNotWhatItPointsTo)
{
    OSYS::DeleteTree(Path("product"), "*", true);
    EXPECT_FALSE(Exists("product\\sub"));
    ExpectLinkGone();
    ExpectOutsideIntact();
}

TEST_F(LinkTest, DeleteTreeOnALinkRemovesOnlyTheLink)
{
    EXPECT_EQ(OSYS::DeleteTree(Path("product\\link"), "*", true), 1);
    ExpectLinkGone();
    ExpectOutsideIntact();
}

TEST(ProtectedFolderTest, SystemAndUserFoldersAreRefused)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof(windows));
    const char* profile = getenv("USERPROFILE");
    ASSERT_NE(profile, nullptr);
    FILENAME::SetFolderSource(nullptr);
    FILENAME profiles(profile);
    FILENAME otherUser(profiles.GetPath(), "ombixtestuser");
    ASSERT_TRUE(otherUser.MakeDir() || otherUser.IsDirectory());
    STRING folders[] = {STRING(windows), OSYS::GetSystemPath(2), STRING(profile),
                        profiles.GetPath(), otherUser,
                        OSYS::GetSystemPath(6), OSYS::GetSystemPath(5), STRING("C:\\"),
                        STRING(windows) + "\\System32\\.."};
    for (const STRING& folder : folders) {
        SCOPED_TRACE(folder.Text());
        ASSERTCATCHER catcher;
        // A pattern that matches nothing: should the refusal ever fail, nothing is lost.
        EXPECT_EQ(OSYS::DeleteTree(folder, "no-such-file-*.xyz", false), 0);
        EXPECT_TRUE(catcher.Saw("!IsProtectedFolder(directory)"));
        EXPECT_TRUE(FILENAME(folder).IsDirectory());
    }
    otherUser.RemoveDir();
}

TEST_F(TreeTest, ShareModesFollowTheOpenMode)
{
    WriteFile("shared", "s");
    STRING name = Path("shared");
    FILE* writer = FILENAME::fsopen(name.Buffer, "r+");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(FILENAME::fsopen(name.Buffer, "r"), nullptr);
    fclose(writer);

    FILE* reader = FILENAME::fsopen(name.Buffer, "rb");
    ASSERT_NE(reader, nullptr);
    FILE* second = FILENAME::fsopen(name.Buffer, "rb");
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(FILENAME::fsopen(name.Buffer, "ab"), nullptr);
    if (second)
        fclose(second);
    fclose(reader);

    FILE* open = FILENAME::fsopen(name.Buffer, "w", PLATFORM::SHARE_DENYNO);
    ASSERT_NE(open, nullptr);
    FILE* alongside = FILENAME::fsopen(name.Buffer, "r", PLATFORM::SHARE_DENYNO);
    EXPECT_NE(alongside, nullptr);
    if (alongside)
        fclose(alongside);
    fclose(open);
}

TEST_F(TreeTest, CreateDirectoryPathNeverCreatesTheServerOfAUncPath)
{
    // Wine finds \\server\share in the prefix's dosdevices\unc folder.
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix || !*prefix)
        GTEST_SKIP() << "needs Wine's UNC folder";
    FILENAME unc;
    unc = (std::string("Z:") + prefix + "\\dosdevices\\unc").c_str();
    FILENAME share(unc, ("ombixsrv\\share" + std::to_string(GetCurrentProcessId())).c_str());
    ASSERT_TRUE(OSYS::CreateDirectoryPath(share));
    STRING target = STRING("\\\\ombixsrv\\share") + STRING(int(GetCurrentProcessId())) + "\\new";
    bool ok = OSYS::CreateDirectoryPath(target);
    bool madeNew = FILENAME(share, "new").IsDirectory();
    OSYS::DeleteTree(FILENAME(unc, "ombixsrv"), "*", true);
    if (!ok)
        GTEST_SKIP() << "this Wine does not reach UNC paths through dosdevices";
    EXPECT_TRUE(madeNew);
}

}  // namespace

namespace {

TEST(TreeGuard, OnlyAPathThatNamesOnePlaceIsFullyQualified)
{
    for (const char* full : {"C:\\x", "c:/x", "\\\\server\\share", "\\\\server\\share\\x",
                             "\\\\?\\C:\\x", "\\\\.\\C:\\x", "\\\\?\\UNC\\server\\share\\x"})
        EXPECT_TRUE(FILESYS::IsFullyQualified(full)) << full;
    for (const char* partial : {"", "x", "..", "C:", "C:..", "C:x", "\\", "\\x", "\\\\server",
                                "\\\\server\\", "\\\\?\\GLOBALROOT\\Device", "\\\\?\\UNC\\server"})
        EXPECT_FALSE(FILESYS::IsFullyQualified(partial)) << partial;
}

TEST_F(TreeTest, TheRealPathOfEverySpellingIsOne)
{
    MakeDir("Long Folder Name\\inner");
    STRING real = FILESYS::RealPath(Path("Long Folder Name\\inner").Buffer);
    ASSERT_TRUE(real.HasBuffer());
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(Path("Long Folder Name\\inner").Buffer, shortName, MAX_PATH);
    for (STRING spelling : {STRING("\\\\?\\") + Path("Long Folder Name\\inner"),
                            STRING("\\\\.\\") + Path("Long Folder Name\\inner"),
                            Path("Long Folder Name\\inner\\..\\inner"),
                            Path("Long Folder Name\\inner\\."), STRING(shortName),
                            Path("LONG FOLDER NAME\\inner\\")}) {
        SCOPED_TRACE(spelling.Text());
        EXPECT_TRUE(FILESYS::RealPath(spelling.Buffer) == real);
    }
}

}  // namespace
