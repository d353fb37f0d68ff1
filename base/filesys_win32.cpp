#include "base/filesys.h"

#include "log/win32api.h"

#include <io.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/scopedhandle_win32.h"
#include "log/ombix.h"
#include "base/sysinfo.h"

namespace {

STRING WithoutTrailingSlash(STRING folder)
{
    while (folder.Length() > 0 && folder.Buffer[folder.StrLen - 1] == '\\')
        folder.SetLength(folder.StrLen - 1);
    return folder;
}

void AddFolder(STRINGARRAY* folders, const STRING& folder)
{
    STRING f = WithoutTrailingSlash(folder);
    if (f.Length() > 0)
        folders->Add(f);
}

STRING Environment(const char* name)
{
    char value[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n > 0 && n < sizeof(value) ? STRING(value) : STRING();
}

std::wstring Wide(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(size_t(n - 1));
    return wide;
}

// The text in the program's code page; no buffer when a character has no form there, so that a
// name is never changed into another one.
STRING Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return STRING("");
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()),
                                nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return STRING();
    std::string narrow(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()),
                        narrow.data(), n, nullptr, &lossy);
    return lossy ? STRING() : STRING(narrow.c_str());
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// "\\?\UNC\server\share" and "\\?\C:\x" as "\\server\share" and "C:\x".
std::wstring PlainForm(std::wstring path)
{
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\"))
        path = path.substr(4);
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The long form the tree's own opens use, which takes every name as it is written.
std::wstring LongForm(const STRING& plain)
{
    std::wstring path = Wide(plain.Buffer);
    if (StartsWith(path, L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

STRING WindowsFolder()
{
    char folder[MAX_PATH];
    UINT n = GetWindowsDirectoryA(folder, sizeof(folder));
    return n > 0 && n < sizeof(folder) ? STRING(folder) : STRING();
}

// The values of the system's list of profiles, expanded: its folders and every user's profile,
// the users that are not logged on and the one the program runs as (SYSTEM's environment names
// only its own) among them.
void AddRegisteredProfiles(STRINGARRAY* folders)
{
    constexpr const wchar_t* PROFILELIST =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PROFILELIST, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return;
    SCOPEDKEY list(opened);
    auto addValue = [&](HKEY key, const wchar_t* name) {
        wchar_t value[MAX_PATH];
        DWORD bytes = sizeof(value) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return;
        value[bytes / sizeof(wchar_t)] = L'\0';
        wchar_t expanded[MAX_PATH];
        DWORD n = ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
        if (n > 0 && n <= MAX_PATH)
            AddFolder(folders, Narrow(expanded));
    };
    for (const wchar_t* name : {L"ProfilesDirectory", L"Default", L"Public", L"AllUsersProfile"})
        addValue(list.Get(), name);
    wchar_t sid[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list.Get(), i, sid, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY profile = nullptr;
        if (RegOpenKeyExW(list.Get(), sid, 0, KEY_READ, &profile) != ERROR_SUCCESS)
            continue;
        SCOPEDKEY owned(profile);
        addValue(owned.Get(), L"ProfileImagePath");
    }
}

// Every shell folder the system names for the user the program runs as and for all users.
void AddShellFolders(STRINGARRAY* folders)
{
    constexpr int LASTCSIDL = 0x3f;
    for (int csidl = 0; csidl <= LASTCSIDL; ++csidl) {
        wchar_t path[MAX_PATH];
        if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr,
                                       SHGFP_TYPE_CURRENT, path)))
            AddFolder(folders, Narrow(path));
    }
}

struct PROFILES {
    STRING directory;
    STRINGARRAY* folders;
};

// Every user's profile folder, not only the one of the user running the program.
void AddProfile(const FILESYS::ENTRY& entry, void* context)
{
    auto* profiles = static_cast<PROFILES*>(context);
    if (entry.name[0] != '.' && (entry.attributes & FILESYS::ATTR_DIRECTORY))
        profiles->folders->Add(profiles->directory + "\\" + entry.name);
}

}  // namespace

namespace FILESYS {

int Attributes(const char* path)
{
    DWORD a = GetFileAttributesA(path);
    return a == INVALID_FILE_ATTRIBUTES ? ATTR_NONE : int(a);
}

bool SetAttributes(const char* path, int attributes)
{
    return SetFileAttributesA(path, DWORD(attributes)) != FALSE;
}

bool Access(const char* path) { return _access(path, 0) == 0; }
bool DeleteFile(const char* path) { return DeleteFileA(path) != FALSE; }
bool MakeDir(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
// RemoveDirectoryA takes a junction or directory symbolic link away without entering it.
bool RemoveDir(const char* path) { return RemoveDirectoryA(path) != FALSE; }
bool MoveFile(const char* from, const char* to) { return MoveFileA(from, to) != FALSE; }

bool SameFile(const char* a, const char* b)
{
    auto open = [](const char* path) {
        return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    SCOPEDFILE ha(open(a));
    SCOPEDFILE hb(open(b));
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return ha.IsValid() && hb.IsValid() && GetFileInformationByHandle(ha.Get(), &ia) &&
           GetFileInformationByHandle(hb.Get(), &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool ListDirectory(const char* directory, const char* pattern, ENTRYVISITOR visit, void* context)
{
    STRING search = STRING(directory) + "\\" + pattern;
    WIN32_FIND_DATAA data;
    SCOPEDFIND find(FindFirstFileA(search.Buffer, &data));
    if (!find.IsValid())
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do
        visit({data.cFileName, int(data.dwFileAttributes)}, context);
    while (FindNextFileA(find.Get(), &data));
    return true;
}

STRING FullPath(const char* path)
{
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof(full), full, nullptr);
    return n > 0 && n < sizeof(full) ? STRING(full) : STRING();
}

void ProtectedFolders(STRINGARRAY* folders)
{
    char folder[MAX_PATH];
    UINT n = GetWindowsDirectoryA(folder, sizeof(folder));
    if (n > 0 && n < sizeof(folder))
        AddFolder(folders, folder);
    n = GetSystemDirectoryA(folder, sizeof(folder));
    if (n > 0 && n < sizeof(folder))
        AddFolder(folders, folder);
    static const char* const variables[] = {
        "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
        "CommonProgramFiles(x86)", "CommonProgramW6432", "USERPROFILE", "PUBLIC",
        "ALLUSERSPROFILE", "ProgramData", "APPDATA", "LOCALAPPDATA", "SystemRoot", "TEMP", "TMP"};
    for (const char* name : variables)
        AddFolder(folders, Environment(name));
    AddFolder(folders, DefaultTempFolder());
    AddShellFolders(folders);
    AddRegisteredProfiles(folders);
    // The folder that holds every user's profile.
    STRING profile = WithoutTrailingSlash(Environment("USERPROFILE"));
    STRING_SIZE_T cut = -1;
    for (STRING_SIZE_T i = 0; i < profile.Length(); ++i)
        if (profile.Buffer[i] == '\\')
            cut = i;
    if (cut <= 2)
        return;
    PROFILES profiles{profile.Left(cut), folders};
    AddFolder(folders, profiles.directory);
    ListDirectory(profiles.directory.Buffer, "*", &AddProfile, &profiles);
}

void SystemTrees(STRINGARRAY* folders)
{
    AddFolder(folders, WindowsFolder());
    char folder[MAX_PATH];
    UINT n = GetSystemWindowsDirectoryA(folder, sizeof(folder));
    if (n > 0 && n < sizeof(folder))
        AddFolder(folders, folder);
    AddFolder(folders, Environment("SystemRoot"));
    AddFolder(folders, Environment("windir"));
}

bool IsFullyQualified(const char* path)
{
    if (!path)
        return false;
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    auto drive = [&](const char* p) {
        return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
               isSeparator(p[2]);
    };
    // "\\server\share": both names present.
    auto unc = [&](const char* p) {
        const char* server = p;
        while (*p && !isSeparator(*p))
            ++p;
        if (p == server || !*p)
            return false;
        const char* share = ++p;
        while (*p && !isSeparator(*p))
            ++p;
        return p > share;
    };
    if (isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == '?' || path[2] == '.') &&
        isSeparator(path[3])) {
        const char* rest = path + 4;
        if (ombix_strnicmp(rest, "UNC", 3) == 0 && isSeparator(rest[3]))
            return unc(rest + 4);
        return drive(rest);
    }
    if (isSeparator(path[0]) && isSeparator(path[1]))
        return unc(path + 2);
    return drive(path);
}

STRING RealPath(const char* path)
{
    std::wstring wide = Wide(path);
    if (wide.empty())
        return STRING();
    SCOPEDFILE entry(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
    if (!entry.IsValid())
        return STRING();
    std::vector<wchar_t> name(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD n = GetFinalPathNameByHandleW(entry.Get(), name.data(), DWORD(name.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return STRING();
        if (n < name.size())
            return Narrow(PlainForm(std::wstring(name.data(), n)));
        name.resize(n + 1);
    }
    return STRING();
}

bool IsLocalServer(const STRING& server)
{
    if (server == "localhost" || server == "." || server == "?" || server == "::1" ||
        server == "[::1]" || server.Left(4) == "127." || server == "0:0:0:0:0:0:0:1")
        return true;
    for (COMPUTER_NAME_FORMAT format :
         {ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified}) {
        char name[256];
        DWORD n = sizeof(name);
        if (GetComputerNameExA(format, name, &n) && n > 0 && server == name)
            return true;
    }
    return false;
}

STRING DefaultTempFolder()
{
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof(folder), folder);
    return n > 0 && n < sizeof(folder) ? WithoutTrailingSlash(folder) : STRING();
}

bool UserName(char* buffer, int size)
{
    DWORD n = DWORD(size);
    return GetUserNameA(buffer, &n) != FALSE;
}

bool ComputerName(char* buffer, int size)
{
    DWORD n = DWORD(size);
    return GetComputerNameA(buffer, &n) != FALSE;
}

STRING SystemFolder(int type) { return OSYS::GetSystemPath(type); }

}  // namespace FILESYS

int FILESYS::Descriptor(FILE* stream) { return stream ? _fileno(stream) : -1; }

namespace {

struct LISTED {
    std::wstring name;
    DWORD attributes;
};

bool Matches(const std::wstring& name, const wchar_t* pattern)
{
    if (wcscmp(pattern, L"*") == 0 || wcscmp(pattern, L"*.*") == 0)
        return true;
    return PathMatchSpecW(name.c_str(), pattern) != FALSE;
}

// The entries of a held folder matching the pattern, "." and ".." left out, read through the
// folder's own handle (a search by name would need the folder opened once more) and gathered
// before any of them is touched.
std::vector<LISTED> ListFolder(HANDLE folder, const wchar_t* pattern)
{
    std::vector<LISTED> entries;
    alignas(8) static thread_local BYTE block[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, kind, block, sizeof(block))) {
        kind = FileIdBothDirectoryInfo;
        for (BYTE* at = block;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
            if (name != L"." && name != L".." && Matches(name, pattern))
                entries.push_back({name, info->FileAttributes});
            if (!info->NextEntryOffset)
                break;
            at += info->NextEntryOffset;
        }
    }
    return entries;
}

bool IsRealFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring KeyOf(std::wstring relative)
{
    if (!relative.empty())
        CharLowerBuffW(relative.data(), DWORD(relative.size()));
    return relative;
}

}  // namespace

// The held folders by their lower-case path relative to the root ("" for the root). A folder is
// held by a handle that does not share deletion: while it is open nobody can rename, delete or
// replace the folder, so a path through held folders reaches what was checked.
struct FILESYS::HELDTREE::STATE {
    std::wstring root;
    struct HOLD {
        HANDLE handle;
        bool canDelete;
    };
    std::map<std::wstring, HOLD> held;

    ~STATE()
    {
        for (auto& [key, hold] : held)
            CloseHandle(hold.handle);
    }

    std::wstring PathOf(const std::wstring& relative) const
    {
        return relative.empty() ? root : root + L"\\" + relative;
    }

    // Holds the folder when it is a real folder, not a link; false otherwise.
    bool Hold(const std::wstring& relative)
    {
        std::wstring key = KeyOf(relative);
        if (held.count(key))
            return true;
        std::wstring path = PathOf(relative);
        constexpr DWORD ACCESS = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        constexpr DWORD FLAGS = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
        bool canDelete = true;
        HANDLE handle = CreateFileW(path.c_str(), ACCESS | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FLAGS, nullptr);
        // Another program's open (a current directory) keeps the folder from being deleted, not
        // from being held.
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
            canDelete = false;
            handle = CreateFileW(path.c_str(), ACCESS, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FLAGS, nullptr);
        }
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info{};
        // The name's own attributes as well: a system that opens what a link points to shows
        // the link only there.
        if (!GetFileInformationByHandle(handle, &info) || !IsRealFolder(info.dwFileAttributes) ||
            !IsRealFolder(GetFileAttributesW(path.c_str()))) {
            CloseHandle(handle);
            return false;
        }
        held[key] = {handle, canDelete};
        return true;
    }

    // Lets the folder go, deleting it when it is empty; a folder in use stays.
    void RemoveHeld(const std::wstring& relative)
    {
        auto found = held.find(KeyOf(relative));
        if (found == held.end())
            return;
        HOLD hold = found->second;
        held.erase(found);
        if (hold.canDelete) {
            FILE_DISPOSITION_INFO disposition{TRUE};
            SetFileInformationByHandle(hold.handle, FileDispositionInfo, &disposition,
                                       sizeof(disposition));
            CloseHandle(hold.handle);
            return;
        }
        CloseHandle(hold.handle);
        RemoveDirectoryW(PathOf(relative).c_str());
    }

    // A name that was a folder when listed but is a link now, or a link from the start: the
    // link goes, what it points to stays.
    void RemoveLink(const std::wstring& relative)
    {
        LOGIT("FILESYS::HELDTREE link %s removed, not entered\n", Narrow(relative).Text());
        std::wstring path = PathOf(relative);
        if (!RemoveDirectoryW(path.c_str()))
            ::DeleteFileW(path.c_str());
    }

    int DeleteBelow(const std::wstring& relative, const wchar_t* pattern, bool recursive)
    {
        int tried = 0;
        std::wstring folder = PathOf(relative);
        for (const LISTED& entry : ListFolder(held[KeyOf(relative)].handle, pattern)) {
            std::wstring child = relative.empty() ? entry.name : relative + L"\\" + entry.name;
            if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // Deleting a name never follows a link at its end.
                ::DeleteFileW((folder + L"\\" + entry.name).c_str());
                continue;
            }
            if (entry.name[0] == L'.' || !recursive)
                continue;
            ++tried;
            if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !Hold(child)) {
                RemoveLink(child);
                continue;
            }
            tried += DeleteBelow(child, pattern, recursive);
            RemoveHeld(child);
        }
        return tried;
    }

    void RemoveEmptyBelow(const std::wstring& relative)
    {
        for (const LISTED& entry : ListFolder(held[KeyOf(relative)].handle, L"*")) {
            if (!IsRealFolder(entry.attributes))
                continue;
            std::wstring child = relative.empty() ? entry.name : relative + L"\\" + entry.name;
            if (!Hold(child))
                continue;
            RemoveEmptyBelow(child);
            RemoveHeld(child);
        }
    }
};

FILESYS::HELDTREE::HELDTREE(const STRING& folder) : State(new STATE)
{
    State->root = LongForm(WithoutTrailingSlash(folder));
    if (!State->Hold(L""))
        LOGIT("FILESYS::HELDTREE %s is no folder or a link\n", folder.Text());
}

FILESYS::HELDTREE::~HELDTREE() { delete State; }

bool FILESYS::HELDTREE::IsHeld() const { return State->held.count(L"") > 0; }

bool FILESYS::HELDTREE::DeleteFile(const STRING& relative)
{
    if (!IsHeld())
        return false;
    std::wstring name = Wide(relative.Buffer);
    std::wstring folder, part;
    std::vector<std::wstring> parts;
    for (wchar_t c : name + L"\\") {
        if (c != L'\\' && c != L'/') {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    if (parts.empty())
        return false;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder = folder.empty() ? parts[i] : folder + L"\\" + parts[i];
        if (!State->Hold(folder)) {
            LOGIT("FILESYS::HELDTREE %s: a folder on its way is a link or missing\n",
                  relative.Text());
            return false;
        }
    }
    std::wstring file = folder.empty() ? parts.back() : folder + L"\\" + parts.back();
    return ::DeleteFileW(State->PathOf(file).c_str()) != FALSE;
}

int FILESYS::HELDTREE::DeleteAll(const char* pattern, bool recursive)
{
    if (!IsHeld())
        return 0;
    std::wstring wide = Wide(pattern && *pattern ? pattern : "*");
    int tried = State->DeleteBelow(L"", wide.c_str(), recursive);
    // Deepest first: every folder the walk still holds below the root goes before it.
    while (State->held.size() > 1)
        State->RemoveHeld(std::prev(State->held.end())->first);
    State->RemoveHeld(L"");
    return tried + 1;
}

void FILESYS::HELDTREE::RemoveEmptyFolders()
{
    if (!IsHeld())
        return;
    State->RemoveEmptyBelow(L"");
    while (State->held.size() > 1)
        State->RemoveHeld(std::prev(State->held.end())->first);
    State->RemoveHeld(L"");
}
