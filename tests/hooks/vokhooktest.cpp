#include "tests/hooks/vokhooktest.h"

#include <fstream>
#include <sstream>

namespace VOKTEST {

void PRODUCTKEYS::Clear()
{
    for (const char* version : {"VOK4", "VOK5", "VOK6"})
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(OMBIX) + version).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, VERSION3);
    RegDeleteTreeA(HKEY_CURRENT_USER, INTERPRETER);
    for (const char* entry : {"VOK", "VOK4", "VOK5", "VOK6"})
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(UNINSTALL) + entry).c_str());
}

void WriteText(HKEY root, const std::string& key, const char* value, const std::string& text)
{
    HKEY opened;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(opened, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD(text.size() + 1));
    RegCloseKey(opened);
}

std::string ReadText(HKEY root, const std::string& key, const char* value)
{
    char data[1024];
    DWORD size = sizeof(data);
    if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "<none>";
    return data;
}

long ReadNumber(HKEY root, const std::string& key, const char* value)
{
    DWORD data = 0;
    DWORD size = sizeof(data);
    if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS)
        return -1;
    return long(data);
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void CreateKey(HKEY root, const std::string& key)
{
    HKEY opened;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) ==
        ERROR_SUCCESS)
        RegCloseKey(opened);
}

void MakeTree(const fs::path& root, const std::map<std::string, std::string>& files)
{
    for (const auto& [name, content] : files) {
        fs::path file = root / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
}

std::map<std::string, std::string> ReadTree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file())
            files[fs::relative(it->path(), root).generic_string()] = ReadFile(it->path());
    return files;
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "<missing>";
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace VOKTEST
