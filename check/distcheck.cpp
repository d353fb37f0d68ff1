#include "check/distcheck.h"

#include <cstdio>

#include "check/archivecheck.h"
#include "check/checkoutput.h"
#include "check/configcheck.h"
#include "check/distfolder.h"

namespace {

constexpr const char* CONFIG = "setup.cfg";
constexpr const char* SETUPARCHIVE = "setup.fil";
constexpr const char* CUSTOMARCHIVE = "custom.fil";

}  // namespace

CHECKREPORT CheckDistribution(const std::string& folderPath)
{
    CHECKREPORT report;
    DISTFOLDER folder(folderPath);
    CONFIGCHECK config(report);
    std::string configPath = folder.Find(CONFIG);
    bool configRead = !configPath.empty() && config.Read(configPath);
    if (!configRead)
        report.Error(CONFIG, 0, "the folder has no setup.cfg that can be read");
    std::string installFolder = config.DefaultFolder(CHECKPROGRAMFILES);

    // The reader's own messages would repeat the report's lines on the error stream.
    ZipQuietMessages(true);
    ARCHIVECHECK setup(SETUPARCHIVE, report);
    ARCHIVECHECK custom(CUSTOMARCHIVE, report);
    std::string setupPath = folder.Find(SETUPARCHIVE);
    if (setupPath.empty())
        report.Error(SETUPARCHIVE, 0, "the folder has no setup.fil: every installation needs it");
    else if (setup.Open(setupPath, installFolder) && setup.TotalSize() == 0)
        report.Error(SETUPARCHIVE, 0, "holds no data: the installation's copy stops at it");
    std::string customPath = folder.Find(CUSTOMARCHIVE);
    if (!customPath.empty())
        custom.Open(customPath, installFolder);

    if (configRead)
        config.CheckValues(folder, setup, custom);
    setup.TestData();
    custom.TestData();
    ZipQuietMessages(false);
    return report;
}

int RunCheck(const std::string& folder, const std::string& file)
{
    CHECKREPORT report = CheckDistribution(folder);
    std::string text = report.Text();
    bool written = false;
    if (file.empty()) {
        written = WriteCheckConsole(text);
    } else if (FILE* out = fopen(file.c_str(), "wb")) {
        written = fwrite(text.data(), 1, text.size(), out) == text.size();
        written = fclose(out) == 0 && written;
    }
    return written ? report.ExitCode() : CHECKEXIT_ERRORS;
}
