#pragma once
// The keys of setup.cfg that the engine and the terminal product's hooks read: the one table
// that says which keys exist, of which kind, and what their values name.

#include <cstdint>

enum class CONFIGKIND { TEXT, NUMBER, FLAG, LIST, PATH };

// What a key's value (a list: each element's first field) names, for the reference checks.
enum class CONFIGNAMES {
    NOTHING,
    INSTALLED,     // a file of the installation folder: a member of the archives or a CopyToDest file
    ICON,          // INSTALLED, with an optional ",index"
    SETUPMEMBER,   // a member of setup.fil
    SETUPPATTERN,  // a member of setup.fil, or a pattern that matches one
    FOLDERFILE,    // a file of the distribution folder
    SHORTCUTS,     // StartmenuOpts items: name;target;arguments;icon
    FILETYPES,     // FileTypes elements: extension;class=description;command;icon;options
};

constexpr uint32_t CONFIGKEY_REQUIRED = 0x01;
// Without IniKey there is no uninstall entry to record what the key makes, so the uninstaller
// cannot undo it.
constexpr uint32_t CONFIGKEY_NEEDSINIKEY = 0x02;

struct CONFIGKEY {
    const char* Name;
    CONFIGKIND Kind;
    // The ";" fields of each "|" element of a list, or of a text's value; 0: any number.
    int MinFields, MaxFields;
    // The range of a number.
    int Min, Max;
    CONFIGNAMES Names;
    uint32_t Flags;
    // What the fields are, for the maker who has the wrong number of them.
    const char* Form;
};

// The key (compared without regard to case), or null.
const CONFIGKEY* FindConfigKey(const char* name);
// The known key nearest to a mistyped one, or null when none is near enough to be meant.
const CONFIGKEY* NearestConfigKey(const char* name);
// All keys, in the table's order; count gets their number.
const CONFIGKEY* ConfigKeys(int* count);

// The language modules beside setup.exe: the suffix of their keys (their string 2980), and the
// licence file the licence page shows with them.
struct CONFIGLANGUAGE {
    const char* Suffix;
    const char* Name;
    const char* Licence;
};
const CONFIGLANGUAGE* ConfigLanguages(int* count);
