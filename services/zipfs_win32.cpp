#include "services/zipfs.h"

#include "log/win32api.h"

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

bool IsFolderW(const std::wstring& name)
{
    DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Climbs from the folder to the first one that exists, then creates downwards: the folders above
// the target are not looked at again for every member. from is where the first folder that may
// be created ends (after a drive or a UNC share).
bool MakeTree(const std::wstring& plain, size_t from)
{
    std::wstring folder = Extended(plain);
    if (folder.empty() || CreateDirectoryW(folder.c_str(), nullptr)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return IsFolderW(folder);
    size_t slash = plain.find_last_of(L"\\/");
    bool parentMissing = error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    if (!parentMissing || slash == std::wstring::npos || slash < from) return IsFolderW(folder);
    return MakeTree(plain.substr(0, slash), from) &&
           (CreateDirectoryW(folder.c_str(), nullptr) || IsFolderW(folder));
}

HANDLE OpenForWriting(const std::wstring& name)
{
    return CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool ZIPFILEOUT::Create(const ZIPPATH& path)
{
    Path = path;
    std::wstring name = Join(path);
    HANDLE file = OpenForWriting(name);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        file = OpenForWriting(name);
    }
    // CREATE_ALWAYS tells an existing file by ERROR_ALREADY_EXISTS, also on success.
    Made = file != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
    Handle = reinterpret_cast<intptr_t>(file);
    return file != INVALID_HANDLE_VALUE;
}

bool ZIPFILEOUT::Write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(AsHandle(Handle), bytes, chunk, &done, nullptr) || done == 0) return false;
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
    bool closed = CloseHandle(AsHandle(Handle)) != 0;
    Handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    if (!closed) DeleteFileW(Join(Path).c_str());
    return closed;
}

bool ZIPFILEOUT::SetAttributes(uint8_t attributes)
{
    constexpr DWORD DOSBITS = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    DWORD bits = attributes & DOSBITS;
    // A new file has the archive bit alone already; most members ask for just that.
    if (Made && bits == FILE_ATTRIBUTE_ARCHIVE) return true;
    return SetFileAttributesW(Join(Path).c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL) != 0;
}

void ZIPFILEOUT::Remove()
{
    if (AsHandle(Handle) == INVALID_HANDLE_VALUE) return;
    CloseHandle(AsHandle(Handle));
    Handle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
    DeleteFileW(Join(Path).c_str());
}

bool ZipMakeFolders(const ZIPPATH& path)
{
    std::wstring full = Plain(path);
    // Never create the drive ("C:\") or the server and share of a UNC name.
    size_t from = 1;
    if (full.size() > 2 && full[1] == L':') from = 3;
    if (full.rfind(L"\\\\", 0) == 0) {
        from = full.find(L'\\', 2);
        from = from == std::wstring::npos ? full.size() : full.find(L'\\', from + 1);
    }
    return MakeTree(full, from);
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
