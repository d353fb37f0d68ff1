#pragma once
// What the tests of the terminal product's hooks share: the product's registry keys, cleared
// before and after each test, and small folder trees.

#include <filesystem>
#include <map>
#include <string>

#include "log/win32api.h"

namespace VOKTEST {

namespace fs = std::filesystem;

// Below HKEY_CURRENT_USER, and the uninstall entries below HKEY_LOCAL_MACHINE.
constexpr const char* OMBIX = "Software\\Ombix\\";
constexpr const char* VERSION3 = "Software\\Vokatel ";
constexpr const char* INTERPRETER = "Software\\Enterprise Alternatives\\REXX\\ExecOptions";
constexpr const char* UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Every key the hooks read or write is gone while it lives, and again when it goes.
class PRODUCTKEYS {
public:
    PRODUCTKEYS() { Clear(); }
    ~PRODUCTKEYS() { Clear(); }
    PRODUCTKEYS(const PRODUCTKEYS&) = delete;
    PRODUCTKEYS& operator=(const PRODUCTKEYS&) = delete;
    static void Clear();
};

void WriteText(HKEY root, const std::string& key, const char* value, const std::string& text);
// The text of a value; "<none>" when the key or the value is missing.
std::string ReadText(HKEY root, const std::string& key, const char* value);
// A number value; -1 when missing.
long ReadNumber(HKEY root, const std::string& key, const char* value);
bool KeyExists(HKEY root, const std::string& key);
void CreateKey(HKEY root, const std::string& key);

// Files (relative path, content) below root, their folders made.
void MakeTree(const fs::path& root, const std::map<std::string, std::string>& files);
// Every file below root, relative, with "/" between the components, and its content.
std::map<std::string, std::string> ReadTree(const fs::path& root);
std::string ReadFile(const fs::path& file);

} // namespace VOKTEST
