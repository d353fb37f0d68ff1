#include "services/firewall_win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/osys.h"
#include "log/win32api.h"

#include <netfw.h>
#include "tests/support/fakefirewall_win32.h"
#include "tests/support/testsupport.h"

namespace {

constexpr const char* PROGRAM = "C:\\Program Files\\Notes\\notes.exe";
constexpr const wchar_t* WPROGRAM = L"C:\\Program Files\\Notes\\notes.exe";
// "Notes €" in code page 1252: the euro sign tells 1252 from Latin-1.
constexpr const char* NAME = "Notes \x80";
constexpr const wchar_t* WNAME = L"Notes \u20ac";

const FAKEFIREWALLENTRY ENABLED{WPROGRAM, L"Old name", true};
const FAKEFIREWALLENTRY DISABLED{WPROGRAM, L"Old name", false};
const FAKEFIREWALLENTRY ADDED{WPROGRAM, WNAME, true};

class FirewallTest : public testing::Test {
protected:
    void TearDown() override { OMBIXAPP::LogOption("/LOGITCLOSE"); }
    void OpenLog() { ASSERT_TRUE(OMBIXAPP::LogOption(("/LOGIT:" + dir.File("log.txt")).c_str())); }
    std::string ReadLog()
    {
        OMBIXAPP::LogOption("/LOGITCLOSE");
        std::string log = dir.Read("log.txt");
        std::erase(log, '\r');
        return log;
    }
    // Each line after the one before it.
    static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
    {
        size_t at = 0;
        for (const auto& line : lines) {
            size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing, in this order: " << line << "\n"
                                                << log;
            at = found + line.size();
        }
    }
    SCRATCHDIR dir;
};

enum OPERATION { CONSTRUCT, ADD, REMOVE };

bool Operate(FIREWALL& firewall, OPERATION operation, const char* name = NAME)
{
    if (operation == ADD)
        return firewall.AddApplication(PROGRAM, name);
    if (operation == REMOVE)
        return firewall.RemoveApplication(PROGRAM);
    return firewall.boolUpAndRunning != 0;
}

TEST_F(FirewallTest, AddAndRemoveDependOnWhetherTheProgramIsListedAndEnabled)
{
    struct {
        const char* what;
        OPERATION operation;
        std::vector<FAKEFIREWALLENTRY> before, after;
        std::vector<std::string> lines;
    } cases[] = {
        // clang-format off
        {"add absent", ADD, {}, {ADDED},
         {"FIREWALL::AddApplication() appname=C:\\Program Files\\Notes\\notes.exe\n",
          "FIREWALL::IsAppEnabled() Application is not in exception list\n",
          "FIREWALL::~IsAppEnabled(), isenabled=0",
          "Application C:\\Program Files\\Notes\\notes.exe is now added to the firewall\n",
          "FIREWALL::~AddApplication()\n"}},
        {"add listed and enabled", ADD, {ENABLED}, {ENABLED},
         {"FIREWALL::IsAppEnabled() Application is in exception list\n",
          "FIREWALL::IsAppEnabled() Application is enabled\n",
          "FIREWALL::~IsAppEnabled(), isenabled=1",
          "FIREWALL::AddApplication() Application is already added\n"}},
        {"add listed but disabled: a new entry", ADD, {DISABLED}, {ADDED},
         {"FIREWALL::IsAppEnabled() Application is disabled\n",
          "FIREWALL::~IsAppEnabled(), isenabled=0", "is now added to the firewall\n"}},
        {"remove enabled", REMOVE, {ENABLED}, {},
         {"FIREWALL::RemoveApplication() appname=C:\\Program Files\\Notes\\notes.exe\n",
          "FIREWALL::IsAppEnabled() Application is enabled\n",
          "Application C:\\Program Files\\Notes\\notes.exe is now removed from the firewall\n",
          "FIREWALL::~RemoveApplication()\n"}},
        {"remove absent", REMOVE, {}, {},
         {"FIREWALL::IsAppEnabled() Application is not in exception list\n",
          "was not found, so it was not removed\n"}},
        {"remove disabled: left", REMOVE, {DISABLED}, {DISABLED},
         {"FIREWALL::IsAppEnabled() Application is disabled\n",
          "was not found, so it was not removed\n"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FAKEFIREWALL fake;
        fake.entries = c.before;
        OpenLog();
        {
            FIREWALL firewall;
            ASSERT_EQ(firewall.boolUpAndRunning, 1);
            EXPECT_TRUE(Operate(firewall, c.operation));
        }
        EXPECT_EQ(fake.entries, c.after);
        EXPECT_EQ(fake.liveObjects, 0) << "objects not released";
        ExpectInOrder(ReadLog(), c.lines);
    }
}

TEST_F(FirewallTest, EveryFailingCallIsLoggedWithItsCodeAndFails)
{
    struct {
        FWCALL call;
        int after;
        HRESULT code;
        OPERATION operation;
        bool listed;
        std::vector<std::string> lines;
        const char* name = NAME;
    } cases[] = {
        // clang-format off
        {FWCALL::CreateManager, 0, HRESULT(0x800706D9), CONSTRUCT, false,
         {"FIREWALL::Constructor() CoCreateInstance failed: 0x800706d9\n",
          "FIREWALL::~Constructor()\n"}},
        {FWCALL::LocalPolicy, 0, E_ACCESSDENIED, CONSTRUCT, false,
         {"FIREWALL::Constructor() get_LocalPolicy failed: 0x80070005\n"}},
        {FWCALL::CurrentProfile, 0, E_UNEXPECTED, CONSTRUCT, false,
         {"FIREWALL::Constructor() get_CurrentProfile failed: 0x8000ffff\n"}},
        {FWCALL::AuthorizedApplications, 0, E_FAIL, ADD, false,
         {"FIREWALL::IsAppEnabled() get_AuthorizedApplications failed: 0x80004005\n",
          "FIREWALL::AddApplication() failed: 0x80004005\n"}},
        {FWCALL::Enabled, 0, HRESULT(0x80070015), ADD, true,
         {"FIREWALL::IsAppEnabled() get_Enabled failed: 0x80070015\n",
          "FIREWALL::AddApplication() failed: 0x80070015\n"}},
        {FWCALL::AuthorizedApplications, 1, E_FAIL, ADD, false,
         {"FIREWALL::AddApplication() get_AuthorizedApplications failed: 0x80004005\n",
          "FIREWALL::~AddApplication()\n"}},
        {FWCALL::CreateApplication, 0, REGDB_E_CLASSNOTREG, ADD, false,
         {"FIREWALL::AddApplication() CoCreateInstance failed: 0x80040154\n"}},
        {FWCALL::ProcessImageFileName, 0, E_INVALIDARG, ADD, false,
         {"FIREWALL::AddApplication() put_ProcessImageFileName failed: 0x80070057\n"}},
        {FWCALL::Name, 0, E_INVALIDARG, ADD, false,
         {"FIREWALL::AddApplication() put_Name failed: 0x80070057\n"}},
        {FWCALL::Add, 0, E_ACCESSDENIED, ADD, false,
         {"FIREWALL::AddApplication() Add failed: 0x80070005\n"}},
        // An empty display name.
        {FWCALL::Count, 0, S_OK, ADD, false,
         {"FIREWALL::AddApplication() SysAllocString failed: 0x8007000e\n",
          "FIREWALL::~AddApplication()\n"}, ""},
        {FWCALL::AuthorizedApplications, 0, E_FAIL, REMOVE, true,
         {"FIREWALL::IsAppEnabled() get_AuthorizedApplications failed: 0x80004005\n",
          "FIREWALL::RemoveApplication() failed: 0x80004005\n"}},
        {FWCALL::AuthorizedApplications, 1, E_FAIL, REMOVE, true,
         {"FIREWALL::RemoveApplication() get_AuthorizedApplications failed: 0x80004005\n",
          "FIREWALL::~RemoveApplication()\n"}},
        {FWCALL::Remove, 0, E_ACCESSDENIED, REMOVE, true,
         {"FIREWALL::RemoveApplication() Remove failed: 0x80070005\n"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        FAKEFIREWALL fake;
        if (c.call != FWCALL::Count)
            fake.Fail(c.call, c.code, c.after);
        if (c.listed)
            fake.entries = {ENABLED};
        const auto before = fake.entries;
        OpenLog();
        {
            FIREWALL firewall;
            EXPECT_EQ(firewall.boolUpAndRunning, c.operation == CONSTRUCT ? 0 : 1);
            if (c.operation != CONSTRUCT) {
                EXPECT_FALSE(Operate(firewall, c.operation, c.name));
            }
        }
        EXPECT_EQ(fake.entries, before);
        EXPECT_EQ(fake.liveObjects, 0) << "objects not released";
        ExpectInOrder(ReadLog(), c.lines);
    }
}

TEST_F(FirewallTest, BeforeWindowsXpThereIsNoFirewallToAsk)
{
    FAKEFIREWALL fake;
    fake.entries = {ENABLED};
    ASSERTCATCHER asserts;
    OpenLog();
    {
        FIREWALL firewall(2);
        EXPECT_EQ(firewall.boolUpAndRunning, 0);
        EXPECT_EQ(firewall.profile.Get(), nullptr);
        int enabled = 7;
        EXPECT_EQ(firewall.IsAppEnabled(PROGRAM, &enabled), 1);
        EXPECT_EQ(enabled, 7);
        EXPECT_FALSE(firewall.AddApplication(PROGRAM, NAME));
        EXPECT_FALSE(firewall.RemoveApplication(PROGRAM));
    }
    std::string log = ReadLog();
    ExpectInOrder(log, {"FIREWALL::Constructor()\n",
                        "FIREWALL::Constructor() WinOS < WinXP detected, constructor aborted\n",
                        "FIREWALL::~Constructor()\n", "FIREWALL::Destructor()\n",
                        "FIREWALL::~Destructor()\n"});
    EXPECT_EQ(log.find("CoCreateInstance"), std::string::npos) << log;
    EXPECT_EQ(asserts.Count(), 3u);
    for (const auto& report : asserts.Reports()) {
        EXPECT_EQ(report.condition, "this->boolUpAndRunning");
        EXPECT_EQ(report.source, "firewall");
    }
    EXPECT_EQ(fake.entries, std::vector<FAKEFIREWALLENTRY>{ENABLED});
    EXPECT_EQ(FIREWALL(3).boolUpAndRunning, 1) << "Windows XP has the firewall";
}

TEST_F(FirewallTest, MissingArgumentsAreReportedAndFail)
{
    FAKEFIREWALL fake;
    ASSERTCATCHER asserts;
    {
        FIREWALL firewall;
        EXPECT_FALSE(firewall.AddApplication(nullptr, NAME));
        EXPECT_FALSE(firewall.AddApplication(PROGRAM, nullptr));
        EXPECT_FALSE(firewall.RemoveApplication(nullptr));
        EXPECT_EQ(firewall.IsAppEnabled(PROGRAM, nullptr), S_OK);
    }
    EXPECT_TRUE(asserts.Saw("appname"));
    EXPECT_TRUE(asserts.Saw("friendlyname"));
    EXPECT_FALSE(asserts.Saw("this->boolUpAndRunning"));
    EXPECT_TRUE(fake.entries.empty());
    EXPECT_EQ(fake.liveObjects, 0);
}

// Wine's own classes answer every call with success and keep nothing; getting through them
// shows that the class ids and interfaces are the system's.
TEST_F(FirewallTest, TheSystemsFirewallIsReached)
{
    FIREWALL firewall;
    ASSERT_EQ(firewall.boolUpAndRunning, 1);
    int enabled = -1;
    EXPECT_EQ(firewall.IsAppEnabled(PROGRAM, &enabled), S_OK);
    EXPECT_NE(enabled, -1);
    EXPECT_TRUE(firewall.AddApplication(PROGRAM, NAME));
}

// As end-to-end tests use the fake with setup.exe: FIREWALL in processes of their own and on a
// thread that did not register anything.
TEST(FakeFirewallServerTest, ProcessesOfThePrefixShareTheListTheTestReadsBack)
{
    const FAKEFIREWALLENTRY kept{L"C:\\Old\\kept.exe", L"Kept", false};
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program =
        (std::filesystem::path(self).parent_path() / "firewallprogram.exe").string();
    auto run = [&](const std::string& arguments) {
        return StartProgramExitCode(program.c_str(), arguments.c_str(), nullptr, nullptr);
    };
    {
        FAKEFIREWALLSERVER fake;
        fake.SetEntries({kept});
        EXPECT_EQ(run("add \"C:\\Program Files\\Notes\\notes.exe\" Notes"), 1);
        EXPECT_EQ(run("add \"C:\\Program Files\\Notes\\sync.exe\" \"Notes Sync\""), 1);
        // The uninstaller removes from a worker thread.
        std::thread([] {
            FIREWALL firewall;
            EXPECT_TRUE(firewall.RemoveApplication("C:\\Program Files\\Notes\\sync.exe"));
        }).join();
        EXPECT_EQ(run("remove C:\\Old\\kept.exe"), 1);
        EXPECT_THAT(fake.Entries(),
                    testing::UnorderedElementsAre(
                        kept, FAKEFIREWALLENTRY{L"C:\\Program Files\\Notes\\notes.exe", L"Notes"}));
    }
    CLSID replacement;
    EXPECT_EQ(CoGetTreatAsClass(__uuidof(NetFwMgr), &replacement), S_FALSE)
        << "the system's firewall is back";
}

}  // namespace
