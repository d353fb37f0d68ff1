#include "tests/e2e/uninstallrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "lang/langids.h"
#include "tests/e2e/wizardrun.h"

namespace fs = std::filesystem;

namespace UNINSTALLRUN {

namespace {

constexpr int REMOVALMS = 120000;
constexpr int POLLMS = 50;
constexpr const char* SESSIONMANAGER = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* PENDING = "PendingFileRenameOperations";
constexpr const char* NTPREFIX = "\\??\\";

bool WaitFor(int timeoutMs, const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLLMS));
    }
    return true;
}

// The page the wizard shows once it takes input again (after a box, or after a program that it
// waited for) and has handled what it was sent: then it waits in the loop of its next page.
HWND SettledPage(HWND wizard)
{
    if (!WaitFor(REMOVALMS, [&] { return !IsWindow(wizard) || IsWindowEnabled(wizard); }))
        return nullptr;
    ROBOT::WaitIdle(wizard);
    return WIZARDRUN::CurrentPage(wizard);
}

// Chooses on the options page and answers the confirmations; the page that follows.
HWND Choose(DWORD process, HWND wizard, HWND options, const CHOICE& choice, WIZARDSEEN* seen)
{
    for (size_t answered = 0;; ++answered) {
        ROBOT::Click(GetDlgItem(options, choice.button));
        ROBOT::WaitIdle(wizard);
        if (HWND next = WIZARDRUN::ClickAndWait(wizard, IDC_NEXT))
            return next;
        if (answered >= choice.confirmations.size()) {
            ADD_FAILURE() << "no page after the options page, and no confirmation left to give";
            return nullptr;
        }
        ROBOT::BOX box;
        if (!ROBOT::AnswerBox(process, choice.confirmations[answered], &box)) {
            ADD_FAILURE() << "the options page showed neither a page nor a confirmation";
            return nullptr;
        }
        seen->confirmations.push_back(box);
        HWND page = SettledPage(wizard);
        if (page != options)
            return page;
        seen->pages.push_back(GetDlgCtrlID(page));
    }
}

void WaitForTheEnd(HWND wizard, HWND page, WIZARDSEEN* seen)
{
    HWND finish = GetDlgItem(wizard, IDC_CANCEL);
    if (!WaitFor(REMOVALMS, [&] { return ROBOT::IsEnabled(finish); })) {
        ADD_FAILURE() << "the removal did not end";
        return;
    }
    ROBOT::WaitIdle(wizard);
    seen->doneTitle = ROBOT::GetText(GetDlgItem(wizard, IDC_BANNER_TITLE));
    seen->doneSubtitle = ROBOT::GetText(GetDlgItem(wizard, IDC_BANNER_SUBTITLE));
    seen->allTextShown = ROBOT::IsVisible(GetDlgItem(page, IDC_REMOVE_TEXTALL));
    seen->keepTextShown = ROBOT::IsVisible(GetDlgItem(page, IDC_REMOVE_TEXT));
    ROBOT::Click(finish);
    seen->finished = ROBOT::WaitGone(wizard, ROBOT::DEFAULTWAIT);
}

// The list as pairs of source and target; a deletion has an empty target.
std::vector<std::pair<std::string, std::string>> PendingPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SESSIONMANAGER, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return pairs;
    DWORD size = 0;
    std::vector<char> data;
    if (RegQueryValueExA(key, PENDING, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size + 2, '\0');
        RegQueryValueExA(key, PENDING, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size);
    }
    RegCloseKey(key);
    std::vector<std::string> strings;
    for (size_t at = 0; at < size;) {
        std::string s(data.data() + at);
        at += s.size() + 1;
        strings.push_back(s);
    }
    for (size_t i = 0; i + 1 < strings.size(); i += 2)
        pairs.emplace_back(strings[i], strings[i + 1]);
    return pairs;
}

std::string WithoutPrefix(const std::string& name)
{
    return name.rfind(NTPREFIX, 0) == 0 ? name.substr(strlen(NTPREFIX)) : name;
}

} // namespace

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(tolower(c)); });
    return text;
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

WIZARDSEEN DriveWizard(DWORD process, const CHOICE& choice)
{
    WIZARDSEEN seen;
    HWND wizard = WIZARDRUN::WaitForWizard(process);
    if (!wizard) {
        ADD_FAILURE() << "no uninstallation wizard";
        return seen;
    }
    ROBOT::WaitIdle(wizard);
    seen.caption = ROBOT::GetText(wizard);
    HWND welcome = WIZARDRUN::CurrentPage(wizard);
    seen.pages.push_back(GetDlgCtrlID(welcome));
    HWND page = WIZARDRUN::ClickAndWait(wizard, IDC_NEXT);
    // The handheld device's manager keeps the wizard disabled while it runs.
    if (!page)
        page = SettledPage(wizard);
    if (page == welcome)
        page = nullptr;
    if (page && GetDlgCtrlID(page) == IDD_UNINST_OPTIONS) {
        seen.pages.push_back(IDD_UNINST_OPTIONS);
        page = Choose(process, wizard, page, choice, &seen);
    }
    if (!page) {
        ADD_FAILURE() << "the wizard did not reach the removal page";
        return seen;
    }
    seen.pages.push_back(GetDlgCtrlID(page));
    WaitForTheEnd(wizard, page, &seen);
    return seen;
}

REMOVAL RemoveWithCopy(const fs::path& folder, const std::string& key, const CHOICE& choice)
{
    REMOVAL removal;
    SETUPPROCESS first(folder, "-remove \"" + key + "\"");
    EXPECT_TRUE(ROBOT::AnswerBox(first.Id(), IDYES, &removal.question, 30000)) << "no question";
    DWORD copyId = WaitForChildProcess(first.Id());
    removal.first = first.Finish();
    if (!copyId) {
        ADD_FAILURE() << "the uninstaller started no copy of itself";
        return removal;
    }
    SETUPPROCESS copy(copyId);
    removal.copyFolder = copy.Folder();
    removal.wizard = DriveWizard(copyId, choice);
    removal.copy = copy.Finish();
    return removal;
}

std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).generic_string();
        names.push_back(entry.is_directory() ? name + "/" : name);
    }
    return names;
}

std::vector<std::string> PendingDeletes()
{
    std::vector<std::string> files;
    for (const auto& [source, target] : PendingPairs())
        if (target.empty())
            files.push_back(WithoutPrefix(source));
    return files;
}

PRIVATETEMP::PRIVATETEMP(const fs::path& folder) : folder(folder)
{
    fs::create_directories(folder);
    const char* old = getenv("TEMP");
    saved = old ? old : "";
    _putenv(("TEMP=" + folder.string()).c_str());
}

PRIVATETEMP::~PRIVATETEMP()
{
    _putenv(("TEMP=" + saved).c_str());
    ForgetPendingDeletes(folder);
}

void ForgetPendingDeletes(const fs::path& folder)
{
    std::string below = Lower(folder.string());
    std::string kept;
    for (const auto& [source, target] : PendingPairs())
        if (Lower(WithoutPrefix(source)).rfind(below, 0) != 0)
            kept += source + '\0' + target + '\0';
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SESSIONMANAGER, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (kept.empty())
        RegDeleteValueA(key, PENDING);
    else
        RegSetValueExA(key, PENDING, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                       DWORD(kept.size() + 1));
    RegCloseKey(key);
}

namespace {

void ExportKey(HKEY key, const std::string& path, std::vector<std::string>* lines)
{
    lines->push_back("[" + path + "]");
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameSize = sizeof(name), type = 0, dataSize = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS)
            break;
        std::string data(dataSize, '\0');
        nameSize = sizeof(name);
        RegEnumValueA(key, i, name, &nameSize, nullptr, &type,
                      reinterpret_cast<BYTE*>(data.data()), &dataSize);
        lines->push_back("\"" + std::string(name) + "\" " + std::to_string(type) + " " +
                         data.substr(0, dataSize));
    }
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        ExportKey(sub, path + "\\" + name, lines);
        RegCloseKey(sub);
    }
}

bool IsTemporaryFolder(const fs::path& folder)
{
    std::string name = Lower(folder.filename().string());
    return name == "temp" || name == "tmp";
}

// Wine links the profile's Desktop, Documents and the like to the Unix home folder, which every
// prefix on the machine shares: a link is listed, never entered.
bool IsLink(const fs::path& entry)
{
    DWORD attributes = GetFileAttributesW(entry.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void ListBelow(const fs::path& folder, std::vector<std::string>* files)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        files->push_back(entry.path().string());
        bool enter = entry.is_directory(ec) && !IsLink(entry.path()) &&
                     !IsTemporaryFolder(entry.path());
        if (enter)
            ListBelow(entry.path(), files);
    }
}

} // namespace

PREFIXSNAPSHOT TakeSnapshot(const std::vector<std::string>& registryKeys)
{
    PREFIXSNAPSHOT snapshot;
    ListBelow("C:\\", &snapshot.files);
    std::sort(snapshot.files.begin(), snapshot.files.end());
    for (const std::string& name : registryKeys) {
        HKEY root = name.rfind("HKCU\\", 0) == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        std::string path = name.substr(5);
        HKEY key;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            snapshot.registry.push_back("[" + name + "] missing");
            continue;
        }
        ExportKey(key, name, &snapshot.registry);
        RegCloseKey(key);
    }
    return snapshot;
}

} // namespace UNINSTALLRUN
