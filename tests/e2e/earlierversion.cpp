#include "tests/e2e/earlierversion.h"

#include <fstream>
#include <sstream>

#include "log/win32api.h"

namespace fs = std::filesystem;

std::map<std::string, std::string> FolderState(const fs::path& folder)
{
    std::map<std::string, std::string> state;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string name = fs::relative(it->path(), folder).generic_string();
        if (it->is_directory()) {
            state[name] = "<folder>";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        WIN32_FILE_ATTRIBUTE_DATA info{};
        GetFileAttributesExW(it->path().wstring().c_str(), GetFileExInfoStandard, &info);
        std::ostringstream described;
        described << data.str() << " | attributes " << info.dwFileAttributes << " | written "
                  << info.ftLastWriteTime.dwHighDateTime << ":"
                  << info.ftLastWriteTime.dwLowDateTime;
        state[name] = described.str();
    }
    return state;
}

void DamageMember(const fs::path& archive, const ZIPMEMBER& member)
{
    std::fstream f(archive, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char lengths[4] = {};
    f.seekg(std::streamoff(member.LocalOffset + 26));
    f.read(reinterpret_cast<char*>(lengths), 4);
    uint64_t data =
        member.LocalOffset + 30 + (lengths[0] | lengths[1] << 8) + (lengths[2] | lengths[3] << 8);
    std::streamoff at = std::streamoff(data + member.CompressedSize / 2);
    char byte = 0;
    f.seekg(at);
    f.get(byte);
    f.seekp(at);
    f.put(char(~byte));
}

ZIPMEMBER DamageMiddleMember(const fs::path& archive)
{
    ZIPDIRECTORY directory;
    {
        // Closed again before the damage: it keeps others from writing.
        ZIPFILEIN file;
        if (!file.Open(archive.string()) || ZipReadDirectory(file, directory) != ZIP_OK)
            return {};
    }
    size_t middle = directory.Members.size() / 2;
    while (middle < directory.Members.size() && directory.Members[middle].CompressedSize < 2)
        ++middle;
    if (middle == directory.Members.size())
        return {};
    DamageMember(archive, directory.Members[middle]);
    return directory.Members[middle];
}

void MakeEarlierVersion(const fs::path& folder)
{
    FILETIME past{};
    SYSTEMTIME when{2019, 3, 0, 14, 9, 26, 52, 0};
    SystemTimeToFileTime(&when, &past);
    bool first = true;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            << "earlier version of " << fs::relative(entry.path(), folder).generic_string();
        HANDLE file = CreateFileW(entry.path().wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &past);
        CloseHandle(file);
        if (first)
            SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_READONLY);
        first = false;
    }
}

void KillProcess(unsigned long processId)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process)
        return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 30000);
    CloseHandle(process);
}
