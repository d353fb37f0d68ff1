#include "tests/support/hostlink_win32.h"

#include "log/win32api.h"

#include <winioctl.h>

#include <cstring>
#include <string>

namespace {

// The mount-point form of the reparse data (the driver kit's REPARSE_DATA_BUFFER).
struct MOUNTPOINTDATA {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    WCHAR PathBuffer[MAX_PATH * 2];
};

std::wstring Wide(const char* text)
{
    wchar_t buffer[MAX_PATH * 2];
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, MAX_PATH * 2);
    return n > 0 ? std::wstring(buffer) : std::wstring();
}

bool MakeJunction(const char* link, const char* target)
{
    if (!CreateDirectoryA(link, nullptr))
        return false;
    HANDLE h = CreateFileA(link, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        RemoveDirectoryA(link);
        return false;
    }
    std::wstring substitute = L"\\??\\" + Wide(target);
    MOUNTPOINTDATA data{};
    data.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    WORD bytes = WORD(substitute.size() * sizeof(WCHAR));
    memcpy(data.PathBuffer, substitute.c_str(), bytes + sizeof(WCHAR));
    data.SubstituteNameLength = bytes;
    data.PrintNameOffset = WORD(bytes + sizeof(WCHAR));
    data.ReparseDataLength = WORD(8 + bytes + 2 * sizeof(WCHAR));
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, data.ReparseDataLength + 8,
                              nullptr, 0, &returned, nullptr);
    CloseHandle(h);
    if (!ok)
        RemoveDirectoryA(link);
    return ok != FALSE;
}

bool IsFollowedLink(const char* link, const char* target)
{
    DWORD attributes = GetFileAttributesA(link);
    bool reparse = attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return reparse && GetFileAttributesA((std::string(link) + "\\" + target).c_str()) !=
                          INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RunHostCommand(const char* program, const char* argument1, const char* argument2)
{
    using UNIXNAME = char*(CDECL*)(LPCWSTR);
    auto unixName = reinterpret_cast<UNIXNAME>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    std::string command = std::string("Z:\\bin\\") + program;
    for (const char* argument : {argument1, argument2}) {
        if (!argument)
            continue;
        char* name = unixName(Wide(argument).c_str());
        if (!name)
            return false;
        command += std::string(" \"") + name + "\"";
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

namespace {

// Wine 8 accepts CreateSymbolicLinkA and junctions without making either, but shows a symbolic
// link of the host as a directory reparse point: make one of those with the host's ln.
bool MakeHostLink(const char* link, const char* target, const char* inside)
{
    if (!RunHostCommand("ln -s", target, link))
        return false;
    // The wait for a host process can return before the process has done its work.
    for (int i = 0; i < 100 && !IsFollowedLink(link, inside); ++i)
        Sleep(50);
    return IsFollowedLink(link, inside);
}

}  // namespace

bool MakeDirectoryLink(const char* link, const char* target, const char* inside)
{
    using CREATELINK = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    auto createLink = reinterpret_cast<CREATELINK>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
    constexpr DWORD DIRECTORY = 0x1, UNPRIVILEGED = 0x2;
    if (createLink && createLink(link, target, DIRECTORY | UNPRIVILEGED) &&
        IsFollowedLink(link, inside))
        return true;
    if (MakeJunction(link, target) && IsFollowedLink(link, inside))
        return true;
    return MakeHostLink(link, target, inside);
}

void RemoveDirectoryLink(const char* link)
{
    if (GetFileAttributesA(link) != INVALID_FILE_ATTRIBUTES && !RemoveDirectoryA(link))
        RunHostCommand("rm", link, nullptr);
}
