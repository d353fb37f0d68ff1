#include "tests/setup/pagetest.h"

#include <filesystem>

#include "base/registry.h"
#include "frame/ombix_win32.h"
#include "lang/langids.h"
#include "setup/setupmain.h"
#include "wizard/uninstallentry.h"
#include "tests/robot/robot.h"

using namespace WIZARDSCRIPT;
namespace fs = std::filesystem;

VISIT gVisit;

namespace {

constexpr int ENDSTEP = 99;

int PlayStep(SETUPDIALOGBOX* wizard, DATADIALOG* page)
{
    std::vector<USERACTION> actions = gVisit.actions;
    actions.insert(actions.begin(), [](SETUPDIALOGBOX&, DATADIALOG&) { gVisit.shown = true; });
    gVisit.code = RunStepWith(gVisit.step, *wizard, *page, actions);
    // Whatever the page's code, the walk goes on to the end step, which ends it.
    return gVisit.passCode ? gVisit.code : NAV_NEXT;
}

int EndStep(SETUPDIALOGBOX*, DATADIALOG*)
{
    return NAV_LEAVE;
}

fs::path BinDirectory()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

} // namespace

USERACTION Look(LOOK look)
{
    return [look](SETUPDIALOGBOX& wizard, DATADIALOG& page) { look(wizard, page); };
}

USERACTION ClickOnPage(int id)
{
    return [id](SETUPDIALOGBOX&, DATADIALOG& page) {
        PostMessageA(GetDlgItem(page.hWnd, id), BM_CLICK, 0, 0);
    };
}

std::string ItemText(HWND window, int id)
{
    return ROBOT::GetText(GetDlgItem(window, id));
}

bool Enabled(HWND window, int id)
{
    return IsWindowEnabled(GetDlgItem(window, id)) != FALSE;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

HMODULE PageTest::english = nullptr;
HMODULE PageTest::german = nullptr;
SETUPDIALOGBOX* PageTest::wizard = nullptr;

void PageTest::SetUpTestSuite()
{
    fs::path bin = BinDirectory();
    english = LoadLibraryA((bin / "setupenglish.dll").string().c_str());
    german = LoadLibraryA((bin / "setupgerman.dll").string().c_str());
    gInstance = GetModuleHandleA(nullptr);
    gLanguageModule = english;
    wizard = new SETUPDIALOGBOX(STRING("Notekeeper Setup"), STRING("Leave?"));
}

void PageTest::TearDownTestSuite()
{
    delete wizard;
    wizard = nullptr;
    FreeLibrary(english);
    FreeLibrary(german);
}

void PageTest::SetUp()
{
    ASSERT_NE(english, nullptr);
    ASSERT_NE(german, nullptr);
    ASSERT_NE(wizard, nullptr);
    gLanguageModule = english;
    iniKey = "OmbixPagesTest" + std::to_string(GetCurrentProcessId());
    Configure("");
    gInstallType = STRING();
    gInstallDir = STRING("C:\\Program Files\\Notekeeper");
    GetCurrentDirectoryA(MAX_PATH, savedDirectory);
    SetCurrentDirectoryA(dir.Path().c_str());
}

void PageTest::TearDown()
{
    Uninstall();
    SetCurrentDirectoryA(savedDirectory);
    gSetupConfig = HASH();
    gLanguageModule = english;
}

void PageTest::Configure(const std::string& extra, const char* appVersion)
{
    std::string text = "AppName=Notekeeper\nAppVersion=" + std::string(appVersion) +
                       "\nIniKey=" + iniKey + "\n" + extra;
    gSetupConfig = HASH(STRING(text.c_str()));
    gProductTitle = STRING("Notekeeper ") + appVersion;
}

void PageTest::Install(const char* folder, const char* version)
{
    REGISTRY key(HKEY_LOCAL_MACHINE, UNINSTALLKEY, iniKey.c_str(), REGISTRY_CREATE);
    key.Write("UninstallPath", folder);
    key.Write("DisplayVersion", version);
}

void PageTest::Uninstall()
{
    REGISTRY uninstall(HKEY_LOCAL_MACHINE, UNINSTALLKEY, "", REGISTRY_CREATE);
    uninstall.DeleteKey(iniKey.c_str(), true);
}

int PageTest::Visit(int stepId, std::vector<USERACTION> actions, bool last)
{
    STEP engine[SETUPSTEPCOUNT];
    FillSetupSteps(engine);
    STEP found{};
    for (const STEP& s : engine)
        if (s.idstep == stepId)
            found = s;
    return Visit(found, std::move(actions), last);
}

int PageTest::Visit(const STEP& step, std::vector<USERACTION> actions, bool last)
{
    int stepId = step.idstep;
    gVisit = VISIT{};
    gVisit.actions = std::move(actions);
    gVisit.passCode = last;
    STEP table[3] = {step};
    gVisit.step = table[0].callback;
    table[0].callback = PlayStep;
    if (!last)
        table[1] = {ENDSTEP, IDS_FINISH_TITLE, IDS_FINISH_SUBTITLE, IDD_FINISH, 0, EndStep, 0};
    result = wizard->RunSteps(table, last ? stepId : ENDSTEP);
    return gVisit.code;
}
