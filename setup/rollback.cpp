#include "setup/rollback.h"

#include <restartmanager.h>

#include <cstdio>

#include "base/filename.h"
#include "log/ombix.h"
#include "setup/registration.h"
#include "setup/setupmain.h"
#include "wizard/configkeys.h"
#include "wizard/uninstallentry.h"

namespace {

// Every record reaches the system before its change, which is what a killed process needs. To
// the disk they go in groups (and before the registry is changed): a flush for every file
// would cost the copy several times its time. A power failure may then leave a change that no
// record names: a new file, or an earlier version under its backup name, never lost data.
constexpr size_t FLUSHGROUP = 256;
constexpr const char* ROOTLM = "HKLM";
constexpr const char* ROOTCR = "HKCR";
constexpr DWORD MAXNAME = 16384;

std::wstring Wide(const std::string& text, UINT codePage)
{
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::string Utf8(const std::wstring& text)
{
    return Narrow(text, CP_UTF8);
}

// Past MAX_PATH the file functions need the "\\?\" form.
std::wstring Long(const std::string& utf8)
{
    std::wstring path = Wide(utf8, CP_UTF8);
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\", 0) == 0)
        return path;
    return L"\\\\?\\" + path;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HKEY RootKey(const std::string& name)
{
    if (name == ROOTLM)
        return HKEY_LOCAL_MACHINE;
    if (name == ROOTCR)
        return HKEY_CLASSES_ROOT;
    return nullptr;
}

const char* RootName(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? ROOTLM : root == HKEY_CLASSES_ROOT ? ROOTCR : nullptr;
}

// Every key below key (itself first) with its values, as journal records.
bool SnapshotTree(HKEY root, const std::wstring& key, std::string& records)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return true;
    SCOPEDKEY handle;
    handle.Set(opened);
    const char* rootName = RootName(root);
    std::string keyName = Utf8(key);
    records += JournalLine(JOURNALOP::KEY, {rootName, keyName});
    std::vector<wchar_t> name(MAXNAME);
    std::vector<BYTE> data;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = MAXNAME, type = 0, size = 0;
        LONG rc =
            RegEnumValueW(opened, i, name.data(), &nameLength, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return false;
        data.resize(size + 2);
        nameLength = MAXNAME;
        DWORD got = size;
        if (RegEnumValueW(opened, i, name.data(), &nameLength, nullptr, &type, data.data(), &got) !=
            ERROR_SUCCESS)
            return false;
        std::string bytes(reinterpret_cast<const char*>(data.data()), got);
        records += JournalLine(JOURNALOP::VALUE,
                               {rootName, keyName, Utf8(std::wstring(name.data(), nameLength)),
                                std::to_string(type), JournalHex(bytes)});
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = MAXNAME;
        LONG rc =
            RegEnumKeyExW(opened, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS ||
            !SnapshotTree(root, key + L"\\" + std::wstring(name.data(), nameLength), records))
            return false;
    }
    return true;
}

void RestoreKey(const UNDOSTEP& step)
{
    HKEY root = RootKey(step.Root);
    std::wstring key = Wide(step.Key, CP_UTF8);
    RegDeleteTreeW(root, key.c_str());
    RegDeleteKeyW(root, key.c_str());
    for (const std::string& name : step.Keys) {
        HKEY made = nullptr;
        if (RegCreateKeyExW(root, Wide(name, CP_UTF8).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &made, nullptr) == ERROR_SUCCESS)
            RegCloseKey(made);
    }
    for (const REGVALUE& value : step.Values) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(root, Wide(value.Key, CP_UTF8).c_str(), 0, KEY_WRITE, &opened) !=
            ERROR_SUCCESS)
            continue;
        SCOPEDKEY handle;
        handle.Set(opened);
        RegSetValueExW(opened, Wide(value.Name, CP_UTF8).c_str(), 0, value.Type,
                       reinterpret_cast<const BYTE*>(value.Data.data()), DWORD(value.Data.size()));
    }
    LOGIT("SETUP::RollBack registry key %s\\%s restored\n", step.Root.c_str(), step.Key.c_str());
}

void DeleteFileForced(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

void RestoreFile(const UNDOSTEP& step)
{
    std::wstring target = Long(step.Path), backup = Long(step.Backup);
    if (!Exists(backup))
        return;
    if (Exists(target))
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        LOGIT("SETUP::RollBack %s could not be restored (error %lu)\n", step.Path.c_str(),
              GetLastError());
        return;
    }
    // Two links of one file: the rename leaves both names.
    if (Exists(backup))
        DeleteFileW(backup.c_str());
    SetFileAttributesW(target.c_str(), step.Attributes ? step.Attributes : FILE_ATTRIBUTE_NORMAL);
}

void RunStep(const UNDOSTEP& step)
{
    switch (step.Kind) {
    case UNDO::DELETEFILE: {
        std::wstring path = Long(step.Path);
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileForced(path);
        break;
    }
    case UNDO::REMOVEFOLDER:
        RemoveDirectoryW(Long(step.Path).c_str());
        break;
    case UNDO::RESTOREFILE:
        RestoreFile(step);
        break;
    case UNDO::DELETEBACKUP:
        DeleteFileForced(Long(step.Backup));
        break;
    case UNDO::RESTOREKEY:
        RestoreKey(step);
        break;
    }
}

bool ReadWhole(const std::wstring& path, std::string& text)
{
    SCOPEDFILE file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0)
        return false;
    text.resize(size_t(std::min<LONGLONG>(size.QuadPart, LONGLONG(JOURNALMAXBYTES))));
    DWORD got = 0;
    if (!text.empty() && !ReadFile(file.Get(), text.data(), DWORD(text.size()), &got, nullptr))
        return false;
    text.resize(got);
    return true;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(Wide(a, CP_UTF8).c_str(), -1, Wide(b, CP_UTF8).c_str(), -1, TRUE) ==
           CSTR_EQUAL;
}

// Carries out the journal at path within scope, then deletes the journal: before the first
// folder that holds it is removed, else at the end.
void Undo(const std::wstring& path, const JOURNAL& journal, const JOURNALSCOPE& scope)
{
    std::vector<std::string> refused;
    std::vector<UNDOSTEP> steps = JournalUndo(journal, scope, &refused);
    for (const std::string& record : refused)
        LOGIT("SETUP::RollBack record refused: %s\n", record.c_str());
    bool journalGone = false;
    for (const UNDOSTEP& step : steps) {
        bool holdsJournal =
            step.Kind == UNDO::REMOVEFOLDER &&
            (SameFolder(step.Path, scope.Folder) || JournalPathInside(step.Path, scope.Folder));
        if (holdsJournal && !journalGone) {
            DeleteFileForced(path);
            journalGone = true;
        }
        RunStep(step);
    }
    if (!journalGone)
        DeleteFileForced(path);
    LOGIT("SETUP::RollBack %s: %lu steps%s\n", journal.Complete ? "completion finished" : "undone",
          static_cast<unsigned long>(steps.size()), journal.Torn ? ", the last record torn" : "");
}

} // namespace

std::string JournalPath(const STRING& path)
{
    return Utf8(Wide(path.HasBuffer() ? path.Buffer : "", CP_ACP));
}

COPYJOURNAL::COPYJOURNAL()
{
    char suffix[32];
    snprintf(suffix, sizeof suffix, ".~%lx%lx", GetCurrentProcessId(), GetTickCount() & 0xFFFF);
    NameSuffix = suffix;
}

bool COPYJOURNAL::Begin(const STRING& folder)
{
    std::string full = JournalPath(WithoutTrailingSeparators(folder));
    // The folders above it are made before the journal can be: they are its first records.
    std::vector<std::string> made;
    std::wstring wide = Wide(full, CP_UTF8);
    std::vector<std::wstring> missing;
    for (std::wstring at = wide; !at.empty() && !Exists(at);) {
        missing.push_back(at);
        size_t slash = at.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash < 3)
            break;
        at.resize(slash);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!CreateDirectoryW(it->c_str(), nullptr))
            break;
        made.push_back(Utf8(*it));
    }
    Path = Long(full + "\\" + JOURNALNAME);
    // A journal left there by a run that the start did not see is undone first.
    if (Exists(Path))
        RollBackUnfinishedCopy(folder);
    File.Set(CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!File.IsValid()) {
        LOGIT("SETUP::ActualCopy journal %s cannot be made (error %lu)\n", Utf8(Path).c_str(),
              GetLastError());
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RemoveDirectoryW(Wide(*it, CP_UTF8).c_str());
        return false;
    }
    std::string start = JournalHeader(full);
    for (const std::string& folderMade : made)
        start += JournalLine(JOURNALOP::FOLDER, {folderMade});
    return Append(start, true);
}

bool COPYJOURNAL::Append(const std::string& line, bool flush)
{
    DWORD written = 0;
    if (!File.IsValid() ||
        !WriteFile(File.Get(), line.data(), DWORD(line.size()), &written, nullptr) ||
        written != line.size())
        return false;
    if (++Unflushed < FLUSHGROUP && !flush)
        return true;
    Unflushed = 0;
    return FlushFileBuffers(File.Get()) != 0;
}

bool COPYJOURNAL::CreatingFolder(const std::string& path)
{
    return Append(JournalLine(JOURNALOP::FOLDER, {path}), false);
}

bool COPYJOURNAL::CreatingFile(const std::string& path)
{
    return Append(JournalLine(JOURNALOP::FILE, {path}), false);
}

bool COPYJOURNAL::Replacing(const std::string& target, const std::string& backup,
                            uint32_t attributes)
{
    if (!Append(JournalLine(JOURNALOP::REPLACED, {target, backup, std::to_string(attributes)}),
                false))
        return false;
    Backups.push_back(backup);
    return true;
}

void COPYJOURNAL::Withdrawn()
{
    if (Append(JournalLine(JOURNALOP::WITHDRAWN, {}), false))
        return;
    LOGIT("SETUP::ActualCopy journal cannot be written\n");
}

bool COPYJOURNAL::ReplaceAtRestart(const std::string& temporary, const std::string& target)
{
    if (!RestartAllowed)
        return false;
    LOGIT("SETUP::ActualCopy %s is in use: replaced at the next restart by %s\n", target.c_str(),
          temporary.c_str());
    AtRestart.push_back(target);
    return true;
}

bool COPYJOURNAL::SnapshotKey(HKEY root, const STRING& key)
{
    const char* rootName = RootName(root);
    std::string name = JournalPath(key);
    std::string records = JournalLine(JOURNALOP::KEYBEGIN, {rootName, name});
    if (!SnapshotTree(root, Wide(name, CP_UTF8), records))
        return false;
    records += JournalLine(JOURNALOP::KEYEND, {rootName, name});
    return Append(records, true);
}

void COPYJOURNAL::Complete()
{
    if (!Active())
        return;
    if (!Append(JournalLine(JOURNALOP::COMPLETE, {}), true))
        LOGIT("SETUP::ActualCopy journal cannot be completed\n");
    File.Close();
    for (const std::string& backup : Backups) {
        std::wstring name = Long(backup);
        DeleteFileForced(name);
        // A backup that is a second name of a file still held open goes at the next restart.
        if (Exists(name))
            MoveFileExW(name.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    DeleteFileForced(Path);
    LOGIT("SETUP::ActualCopy completed, %lu earlier versions let go\n",
          static_cast<unsigned long>(Backups.size()));
}

void COPYJOURNAL::RollBack(const JOURNALSCOPE& scope)
{
    if (!Active())
        return;
    FlushFileBuffers(File.Get());
    File.Close();
    std::string text;
    JOURNAL journal;
    if (!ReadWhole(Path, text) || !JournalRead(text, journal)) {
        LOGIT("SETUP::RollBack the journal cannot be read back\n");
        return;
    }
    Undo(Path, journal, scope);
}

JOURNALSCOPE ProductJournalScope(const STRING& folder)
{
    JOURNALSCOPE scope;
    scope.Folder = JournalPath(WithoutTrailingSeparators(folder));
    STRING iniKey = ConfigText(gSetupConfig, "IniKey", "");
    if (!iniKey.IsEmpty() && !iniKey.Find("\\"))
        scope.Keys.push_back(std::string(ROOTLM) + "\\" +
                             JournalPath(STRING(UNINSTALLKEY) + iniKey));
    STRING types = FileTypeKeys();
    for (int i = 0;; ++i) {
        STRING key = types.Token(i, "|");
        if (!key.HasBuffer())
            break;
        if (!key.IsEmpty() && !key.Find("\\"))
            scope.Keys.push_back(std::string(ROOTCR) + "\\" + JournalPath(key));
    }
    return scope;
}

bool RollBackUnfinishedCopy(const STRING& folder)
{
    if (folder.IsEmpty())
        return false;
    JOURNALSCOPE scope = ProductJournalScope(folder);
    std::wstring path = Long(scope.Folder + "\\" + JOURNALNAME);
    std::string text;
    if (!Exists(path) || !ReadWhole(path, text))
        return false;
    JOURNAL journal;
    if (!JournalRead(text, journal) || !SameFolder(journal.Folder, scope.Folder)) {
        LOGIT("SETUP::RollBack %s is no journal of this folder: left alone\n", Utf8(path).c_str());
        return false;
    }
    LOGIT("SETUP::RollBack an unfinished installation in %s is undone\n", scope.Folder.c_str());
    Undo(path, journal, scope);
    return true;
}

namespace {
bool gUndoneAtStart = false;
} // namespace

void RollBackAtStart(const STRING& entryFolder, const STRING& defaultFolder)
{
    gUndoneAtStart = RollBackUnfinishedCopy(entryFolder);
    bool same = entryFolder.HasBuffer() && defaultFolder.HasBuffer() &&
                SameFolder(JournalPath(WithoutTrailingSeparators(entryFolder)),
                           JournalPath(WithoutTrailingSeparators(defaultFolder)));
    if (!same && RollBackUnfinishedCopy(defaultFolder))
        gUndoneAtStart = true;
}

bool UnfinishedCopyUndone()
{
    return gUndoneAtStart;
}

std::string ProgramsHolding(const std::string& path)
{
    // Looked up at run time: older systems and Wine may lack the Restart Manager.
    SCOPEDMODULE library(LoadLibraryW(L"rstrtmgr.dll"));
    if (!library.IsValid())
        return {};
    using START = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
    using REGISTER =
        DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
    using GETLIST = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);
    using END = DWORD(WINAPI*)(DWORD);
    auto start = reinterpret_cast<START>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmStartSession")));
    auto add = reinterpret_cast<REGISTER>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmRegisterResources")));
    auto list = reinterpret_cast<GETLIST>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmGetList")));
    auto end = reinterpret_cast<END>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "RmEndSession")));
    if (!start || !add || !list || !end)
        return {};
    DWORD session = 0;
    WCHAR sessionKey[CCH_RM_SESSION_KEY + 1] = {};
    if (start(&session, 0, sessionKey) != ERROR_SUCCESS)
        return {};
    std::wstring file = Wide(path, CP_UTF8);
    LPCWSTR files[] = {file.c_str()};
    std::string names;
    RM_PROCESS_INFO found[8];
    UINT needed = 0, count = 8;
    DWORD reasons = 0;
    if (add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
        list(session, &needed, &count, found, &reasons) == ERROR_SUCCESS) {
        for (UINT i = 0; i < count; ++i)
            names += (names.empty() ? "" : ", ") + Narrow(found[i].strAppName, CP_ACP);
    }
    end(session);
    return names;
}
