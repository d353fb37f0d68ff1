#pragma once
// The checks of setup.cfg: its lines as the text format reads them (with line numbers, which the
// loaded table does not keep), then each language's keys as the installation folds them.

#include <string>
#include <vector>

#include "base/hash.h"
#include "base/strings.h"
#include "check/checkreport.h"

class ARCHIVECHECK;
class DISTFOLDER;

class CONFIGCHECK {
public:
    explicit CONFIGCHECK(CHECKREPORT& report) : report(report) {}

    // Reads the file and checks each line on its own: its form, its escapes, unknown and repeated
    // keys, language suffixes without a module, placeholders. False when it cannot be read.
    bool Read(const std::string& path);
    // The installation's default folder for a new installation, below programFiles.
    std::string DefaultFolder(const std::string& programFiles) const;
    // Each language's folded keys: required keys, the forms of the values, what they name in the
    // folder and the archives, the installation's own rules.
    void CheckValues(const DISTFOLDER& folder, const ARCHIVECHECK& setup,
                     const ARCHIVECHECK& custom);

private:
    struct LINE {
        int Number = 0;
        std::string Key;       // as written
        std::string Base;      // without language suffix and continuation index
        std::string Language;  // the module's suffix, or empty
        STRING Value;
        bool Used = true;  // false for a repeated key, or one no module reads
    };
    // The keys one language's module sees, folded, and the line each of them comes from.
    struct FOLDED {
        HASH Table;
        std::vector<std::pair<std::string, int>> Lines;
        int LineOf(const char* key) const;
    };

    void ReadLine(int number, const char* text, size_t length);
    void CheckKeyName(LINE& line);
    void CheckRepeated(LINE& line);
    void CheckPlaceholders(const LINE& line);
    void CheckLicences(const DISTFOLDER& folder);
    FOLDED Fold(const char* language) const;
    void CheckLanguage(FOLDED& folded, const DISTFOLDER& folder, const ARCHIVECHECK& setup,
                       const ARCHIVECHECK& custom);
    int FirstLineOf(const char* language) const;
    bool Given(const std::string& base) const;

    void Error(int line, const std::string& text) { report.Error("setup.cfg", line, text); }
    void Warning(int line, const std::string& text) { report.Warning("setup.cfg", line, text); }

    CHECKREPORT& report;
    std::vector<LINE> lines;
};
