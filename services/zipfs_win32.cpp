#include "services/zipfs.h"

#include "log/win32api.h"

#include <cstring>
#include <vector>

#include "base/scopedhandle_win32.h"

namespace {

constexpr UINT CODEPAGE_DOS = 437;  // member names without the UTF-8 flag

std::wstring Widen(const std::string& text, UINT codePage)
{
    if (text.empty()) return {};
    int length =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::wstring Plain(const ZIPPATH& path)
{
    std::wstring folder = Widen(path.Folder, CP_ACP);
    std::wstring relative = Widen(path.Relative, path.Utf8 ? CP_UTF8 : CODEPAGE_DOS);
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    if (relative.empty()) return folder;
    if (folder.empty()) return relative;
    wchar_t last = folder.back();
    if (last != L'\\' && last != L'/') folder += L'\\';
    return folder + relative;
}

// Past MAX_PATH the Win32 file functions need the "\\?\" form of the full path; a target folder
// deep below Program Files and a member name of up to 259 bytes easily get there.
std::wstring Extended(const std::wstring& path)
{
    constexpr size_t ROOM = MAX_PATH - 12;  // CreateDirectoryW leaves room for an 8.3 name
    if (path.size() < ROOM || path.rfind(L"\\\\?\\", 0) == 0) return path;
    DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return path;
    full.resize(got);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring Join(const ZIPPATH& path)
{
    return Extended(Plain(path));
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

thread_local ZIPOUTFAIL gLastFailure = ZIPOUTFAIL::NONE;
thread_local std::wstring gLastFailurePath;

// Records why an output operation on name failed, from the system's last error; false.
bool Failed(const std::wstring& name, DWORD error)
{
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            gLastFailure = ZIPOUTFAIL::DISKFULL;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            gLastFailure = ZIPOUTFAIL::INUSE;
            break;
        default:
            gLastFailure = ZIPOUTFAIL::OTHER;
    }
    gLastFailurePath = name;
    SetLastError(error);
    return false;
}

// Why the guard refused: its journal's write on a full disk is a full disk too.
DWORD GuardError()
{
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

bool IsFolderW(const std::wstring& name)
{
    DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Climbs from the folder to the first one that exists, then creates downwards: the folders above
// the target are not looked at again for every member. from is where the first folder that may
// be created ends (after a drive or a UNC share).
// With a guard, each folder is announced before it is made and withdrawn when it was not.
bool MakeFolder(const std::wstring& folder, ZIPGUARD* guard)
{
    if (!guard) return CreateDirectoryW(folder.c_str(), nullptr) != 0;
    if (IsFolderW(folder)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (!guard->CreatingFolder(Narrow(folder))) return Failed(folder, GuardError());
    if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
    DWORD error = GetLastError();
    guard->Withdrawn();
    SetLastError(error);
    return false;
}

bool MakeTree(const std::wstring& plain, size_t from, ZIPGUARD* guard)
{
    std::wstring folder = Extended(plain);
    if (folder.empty() || MakeFolder(folder, guard)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return IsFolderW(folder);
    size_t slash = plain.find_last_of(L"\\/");
    bool parentMissing = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    if (!parentMissing || slash == std::wstring::npos || slash < from) {
        if (IsFolderW(folder)) return true;
        return Failed(folder, error);
    }
    return MakeTree(plain.substr(0, slash), from, guard) &&
           (MakeFolder(folder, guard) || IsFolderW(folder) || Failed(folder, GetLastError()));
}

// A temporary file is opened for deleting too: it is renamed through its handle.
HANDLE OpenForWriting(const std::wstring& name, DWORD disposition = CREATE_ALWAYS,
                      DWORD access = GENERIC_WRITE)
{
    return CreateFileW(name.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::wstring Widened(const std::string& utf8)
{
    return Widen(utf8, CP_UTF8);
}

// Through SYSTEMTIME rather than LocalFileTimeToFileTime, which applies today's daylight saving
// bias instead of the one in force on the member's date. The members of an archive often share
// their date: the last conversion is kept.
bool DosToUtc(uint16_t dosDate, uint16_t dosTime, FILETIME& utc)
{
    thread_local uint32_t lastKey = 0;  // 0 is no valid date
    thread_local FILETIME lastUtc{};
    uint32_t key = (static_cast<uint32_t>(dosDate) << 16) | dosTime;
    if (key == lastKey) {
        utc = lastUtc;
        return true;
    }
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(1980 + (dosDate >> 9));
    local.wMonth = static_cast<WORD>((dosDate >> 5) & 15);
    local.wDay = static_cast<WORD>(dosDate & 31);
    local.wHour = static_cast<WORD>(dosTime >> 11);
    local.wMinute = static_cast<WORD>((dosTime >> 5) & 63);
    local.wSecond = static_cast<WORD>((dosTime & 31) * 2);
    FILETIME check{};
    SYSTEMTIME universal{};
    if (!SystemTimeToFileTime(&local, &check) ||
        !TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
        !SystemTimeToFileTime(&universal, &utc)) {
        return false;
    }
    lastKey = key;
    lastUtc = utc;
    return true;
}

HANDLE AsHandle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

ZIPFILEIN::~ZIPFILEIN()
{
    if (AsHandle(Handle) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(Handle));
}

bool ZIPFILEIN::Open(const std::string& path)
{
    SCOPEDFILE file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!GetFileSizeEx(file.Get(), &size) ||
        !GetFileTime(file.Get(), nullptr, nullptr, &written))
        return false;
    Handle = reinterpret_cast<intptr_t>(file.Take());
    FileSize = static_cast<uint64_t>(size.QuadPart);
    Modified = static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) |
                                    written.dwLowDateTime);
    return true;
}

bool ZIPFILEIN::ReadAt(uint64_t offset, void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD got = 0;
        if (!ReadFile(AsHandle(Handle), bytes, chunk, &got, &at) || got == 0) return false;
        bytes += got;
        size -= got;
        offset += got;
    }
    return true;
}

ZIPFILEOUT::~ZIPFILEOUT()
{
    Remove();
}

bool ZIPFILEOUT::Create(const ZIPPATH& path, ZIPGUARD* guard)
{
    Path = path;
    Guard = guard;
    Target = Join(path);
    Temporary.clear();
    AtRestart = false;
    gLastFailure = ZIPOUTFAIL::NONE;
    if (guard) return CreateGuarded();
    HANDLE file = OpenForWriting(Target);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
        SetFileAttributesW(Target.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        file = OpenForWriting(Target);
    }
    // CREATE_ALWAYS tells an existing file by ERROR_ALREADY_EXISTS, also on success.
    Made = file != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
    Handle = reinterpret_cast<intptr_t>(file);
    if (file == INVALID_HANDLE_VALUE) return Failed(Target, GetLastError());
    return true;
}

// A new target is written in place (a failure removes it); an existing one gets a temporary
// file beside it, in its folder and so on its volume, which Commit moves over it. Whether the
// target exists is learnt by trying to create it, or, while the targets met last existed (a
// reinstallation), by looking first: either way one look at the target for most members.
bool ZIPFILEOUT::CreateGuarded()
{
    thread_local bool lastExisted = false;
    if (!lastExisted) {
        if (!Guard->CreatingFile(Narrow(Target))) return Failed(Target, GuardError());
        HANDLE file = OpenForWriting(Target, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE) {
            Made = true;
            Handle = reinterpret_cast<intptr_t>(file);
            return true;
        }
        DWORD error = GetLastError();
        Guard->Withdrawn();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Failed(Target, error);
    }
    DWORD attributes = GetFileAttributesW(Target.c_str());
    lastExisted = attributes != INVALID_FILE_ATTRIBUTES;
    if (!lastExisted) {
        DWORD error = GetLastError();
        // Looked at first and missing: a new target after all.
        return error == ERROR_FILE_NOT_FOUND ? CreateGuarded() : Failed(Target, error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Failed(Target, ERROR_ACCESS_DENIED);
    EarlierAttributes = attributes;
    Temporary = Target + Widened(Guard->Suffix()) + L"n";
    if (!Guard->CreatingFile(Narrow(Temporary))) return Failed(Temporary, GuardError());
    HANDLE file = OpenForWriting(Temporary, CREATE_NEW, GENERIC_WRITE | DELETE);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        Guard->Withdrawn();
        std::wstring name = Temporary;
        Temporary.clear();
        return Failed(name, error);
    }
    Made = true;
    Handle = reinterpret_cast<intptr_t>(file);
    return true;
}

bool ZIPFILEOUT::Write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(AsHandle(Handle), bytes, chunk, &done, nullptr) || done == 0)
            return Failed(Target, GetLastError());
        bytes += done;
        size -= done;
    }
    return true;
}

bool ZIPFILEOUT::SetWriteTime(uint16_t dosDate, uint16_t dosTime)
{
    FILETIME utc{};
    if (!DosToUtc(dosDate, dosTime, utc)) return true;
    return SetFileTime(AsHandle(Handle), nullptr, nullptr, &utc) != 0;
}

bool ZIPFILEOUT::Close()
{
    if (AsHandle(Handle) == INVALID_HANDLE_VALUE) return false;
    if (!Temporary.empty()) return Commit();
    bool closed = CloseHandle(AsHandle(Handle)) != 0;
    DWORD error = GetLastError();
    Handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    if (!closed) {
        DeleteFileW(Target.c_str());
        return Failed(Target, error);
    }
    return true;
}

// The temporary file takes the target's name through its own handle: the system need not find
// and open it again. False leaves the name as it was.
static bool RenameOpenFile(HANDLE file, const std::wstring& target)
{
    std::wstring name = target;
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) name = L"\\??\\UNC\\" + name.substr(8);
    else if (name.rfind(L"\\\\?\\", 0) == 0) name = L"\\??\\" + name.substr(4);
    else if (name.rfind(L"\\\\", 0) == 0) name = L"\\??\\UNC\\" + name.substr(2);
    else name = L"\\??\\" + name;
    size_t bytes = name.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    memcpy(info->FileName, name.data(), bytes);
    return SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// The earlier version keeps its data under the backup name (a second link to it, or renamed
// where the volume has no links) before the temporary file takes the target's name in one step.
bool ZIPFILEOUT::Commit()
{
    HANDLE file = AsHandle(Handle);
    Handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    std::wstring backup = Target + Widened(Guard->Suffix()) + L"o";
    if (!Guard->Replacing(Narrow(Target), Narrow(backup), EarlierAttributes)) {
        DWORD error = GuardError();
        CloseHandle(file);
        DeleteFileW(Temporary.c_str());
        return Failed(Target, error);
    }
    bool linked = CreateHardLinkW(backup.c_str(), Target.c_str(), nullptr) != 0;
    // Left by an attempt of this run that the target's holder kept from being cleaned up.
    if (!linked && GetLastError() == ERROR_ALREADY_EXISTS && DeleteFileW(backup.c_str()))
        linked = CreateHardLinkW(backup.c_str(), Target.c_str(), nullptr) != 0;
    bool moved = !linked && MoveFileExW(Target.c_str(), backup.c_str(), 0) != 0;
    DWORD error = GetLastError();
    if (linked && (EarlierAttributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(Target.c_str(), FILE_ATTRIBUTE_NORMAL);
    bool replaced = (linked || moved) && RenameOpenFile(file, Target);
    bool closed = CloseHandle(file) != 0;
    if (replaced && closed) return true;
    if (!replaced && closed && (linked || moved) &&
        MoveFileExW(Temporary.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    if (linked || moved) error = GetLastError();
    // Nothing changed after all: the earlier version goes back under its name as it was.
    if (moved || (replaced && !closed))
        MoveFileExW(backup.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING);
    bool backupStays = false;
    if (linked && !replaced) {
        SetFileAttributesW(Target.c_str(), EarlierAttributes);
        // The holder of the target may keep its second name from going too: it stays recorded.
        backupStays = !DeleteFileW(backup.c_str()) &&
                      GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    if (!backupStays) Guard->Withdrawn();
    bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                 error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
    if (closed && inUse && Guard->ReplaceAtRestart(Narrow(Temporary), Narrow(Target)) &&
        MoveFileExW(Temporary.c_str(), Target.c_str(),
                    MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        AtRestart = true;
        return true;
    }
    DeleteFileW(Temporary.c_str());
    return Failed(Target, inUse ? ERROR_SHARING_VIOLATION : error);
}

bool ZIPFILEOUT::SetAttributes(uint8_t attributes)
{
    constexpr DWORD DOSBITS = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    DWORD bits = attributes & DOSBITS;
    // A new file has the archive bit alone already; most members ask for just that.
    if (Made && bits == FILE_ATTRIBUTE_ARCHIVE) return true;
    const std::wstring& name = AtRestart ? Temporary : Target;
    return SetFileAttributesW(name.c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL) != 0;
}

void ZIPFILEOUT::Remove()
{
    if (AsHandle(Handle) == INVALID_HANDLE_VALUE) return;
    CloseHandle(AsHandle(Handle));
    Handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    // Never the target when a temporary file stands for it: that is the earlier version.
    DeleteFileW((Temporary.empty() ? Target : Temporary).c_str());
}

ZIPOUTFAIL ZipLastOutputFailure(std::string* path)
{
    if (path) *path = Narrow(gLastFailurePath);
    return gLastFailure;
}

bool ZipMakeFolders(const ZIPPATH& path, ZIPGUARD* guard)
{
    std::wstring full = Plain(path);
    // Never create the drive ("C:\") or the server and share of a UNC name.
    size_t from = 1;
    if (full.size() > 2 && full[1] == L':') from = 3;
    if (full.rfind(L"\\\\", 0) == 0) {
        from = full.find(L'\\', 2);
        from = from == std::wstring::npos ? full.size() : full.find(L'\\', from + 1);
    }
    return MakeTree(full, from, guard);
}

bool ZipIsFile(const ZIPPATH& path)
{
    DWORD attributes = GetFileAttributesW(Join(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ZipIsFolder(const ZIPPATH& path)
{
    return IsFolderW(Join(path));
}
