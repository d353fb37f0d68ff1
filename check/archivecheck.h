#pragma once
// The checks of one archive of a distribution folder ("setup.fil", "custom.fil"): its directory
// at once, its members' data in one pass over the file.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "check/checkreport.h"
#include "services/zipreader.h"

class ARCHIVECHECK {
public:
    // label: the archive's name in the report.
    ARCHIVECHECK(std::string label, CHECKREPORT& report) : label(std::move(label)), report(report) {}

    // Opens the archive (path empty: the folder has none) and checks what its directory tells:
    // names the reader refuses, names Windows cannot tell apart, methods it cannot decode,
    // installed paths longer than 259 characters below installFolder.
    bool Open(const std::string& path, const std::string& installFolder);
    // Reads every member's data and compares its CRC: the one pass over the archive's data.
    void TestData();

    bool IsOpen() const { return directory != nullptr; }
    // The sum of the members' sizes, which the copy's progress needs above 0.
    uint64_t TotalSize() const;
    // A file member (a name as ComparableName gives it).
    bool HasFile(const std::string& comparable) const;
    // Whether a member's name matches the list entry of ProtectedFiles: a name, or a pattern.
    bool Matches(const std::string& entry) const;

private:
    // False when the member's name or method was reported: the data pass leaves it alone.
    bool CheckMember(const ZIPMEMBER& member, const std::string& installFolder);
    void CheckSameFile(const ZIPMEMBER& member);
    void Error(const std::string& text) { report.Error(label, 0, text); }

    std::string label;
    CHECKREPORT& report;
    ZIPFILEIN file;
    std::shared_ptr<const ZIPDIRECTORY> directory;
    // The members that the data pass skips: their names or methods were reported already.
    std::unordered_set<size_t> refused;
    // Each file member's comparable name, with the name of the first member that had it.
    std::unordered_map<std::string, std::string> files;
};
