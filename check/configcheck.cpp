#include "check/configcheck.h"

#include <cstring>

#include "base/binary.h"
#include "check/configtable.h"
#include "check/distfolder.h"
#include "wizard/configkeys.h"

namespace {

const char* const PLACEHOLDERS[] = {"$PROGRAM", "$PROG", "$FILE", "$DIR"};
constexpr int LASTCONTINUATION = 23;

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    size_t n = strlen(suffix);
    return text.size() >= n && ombix_stricmp(text.c_str() + text.size() - n, suffix) == 0;
}

// The module whose suffix the key ends in, or null.
const CONFIGLANGUAGE* LanguageOf(const std::string& key)
{
    int count = 0;
    const CONFIGLANGUAGE* languages = ConfigLanguages(&count);
    for (int i = 0; i < count; ++i)
        if (EndsWithNoCase(key, languages[i].Suffix))
            return &languages[i];
    return nullptr;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int CONFIGCHECK::FOLDED::LineOf(const char* key) const
{
    for (const auto& [name, line] : Lines)
        if (ombix_stricmp(name.c_str(), key) == 0)
            return line;
    return 0;
}

bool CONFIGCHECK::Read(const std::string& path)
{
    // Read as bytes: Windows' text mode would turn CR LF into LF before the lines are split, and
    // the lines lose their trailing CRs anyway, so both platforms see the same lines.
    BINARY content;
    if (!content.Load(path.c_str(), "rb"))
        return false;
    const char* p = content.Buffer ? content.Buffer : "";
    size_t left = size_t(content.Length());
    for (int number = 1;; ++number) {
        const char* lf = static_cast<const char*>(memchr(p, '\n', left));
        size_t length = lf ? size_t(lf - p) : left;
        ReadLine(number, p, length);
        if (!lf)
            break;
        p = lf + 1;
        left -= length + 1;
    }
    for (LINE& line : lines) {
        CheckKeyName(line);
        CheckRepeated(line);
        CheckPlaceholders(line);
    }
    return true;
}

void CONFIGCHECK::ReadLine(int number, const char* text, size_t length)
{
    while (length > 0 && text[length - 1] == '\r')
        --length;
    std::string line(text, length);
    // Comments, and "#Handle=" and "#Key=", which belong to the text format, not to the
    // installation's keys.
    if (line.empty() || line.compare(0, 2, "//") == 0 || line[0] == '#')
        return;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        Error(number, "no \"=\" in the line: a key and its value are written Key=Value");
        return;
    }
    LINE entry;
    entry.Number = number;
    entry.Key = line.substr(0, equals);
    const char* raw = line.c_str() + equals + 1;
    STRING_SIZE_T rawLength = STRING_SIZE_T(length - equals - 1);
    // Asked before decoding: the decoding's report would write assert.log into the folder.
    if (!IsBase64HashValue(raw, rawLength) && STRING(raw, rawLength, 0).HasBadEscape()) {
        Error(number, CheckFormat("\"%s\": a backslash that starts no escape (\\n, \\t, \\\\, "
                                  "\\xHH): write a backslash as \\\\",
                                  entry.Key.c_str()));
        entry.Used = false;
    } else {
        entry.Value = DecodeHashValue(raw, rawLength);
    }
    lines.push_back(std::move(entry));
}

void CONFIGCHECK::CheckKeyName(LINE& line)
{
    line.Base = line.Key;
    if (line.Key.find('.') != std::string::npos) {
        const CONFIGLANGUAGE* language = LanguageOf(line.Key);
        if (!language) {
            Warning(line.Number,
                    CheckFormat("\"%s\": no language module has the suffix \"%s\", so every "
                                "module drops the key",
                                line.Key.c_str(), line.Key.substr(line.Key.rfind('.')).c_str()));
            line.Used = false;
            return;
        }
        line.Language = language->Suffix;
        line.Base.resize(line.Key.size() - strlen(language->Suffix));
    }
    size_t underscore = line.Base.rfind('_');
    std::string stem = line.Base.substr(0, underscore);
    if (underscore != std::string::npos && AllDigits(line.Base.substr(underscore + 1)) &&
        stem.find('_') == std::string::npos && FindConfigKey(stem.c_str())) {
        std::string index = line.Base.substr(underscore + 1);
        if (index.size() > 2 || std::stoi(index) > LASTCONTINUATION ||
            std::to_string(std::stoi(index)) != index)
            Warning(line.Number,
                    CheckFormat("\"%s\": only \"%s_0\" to \"%s_%d\" continue \"%s\"",
                                line.Key.c_str(), stem.c_str(), stem.c_str(), LASTCONTINUATION,
                                stem.c_str()));
        else if (!Given(stem))
            Warning(line.Number, CheckFormat("\"%s\" continues \"%s\", which is not given",
                                             line.Key.c_str(), stem.c_str()));
        line.Base = stem;
        return;
    }
    if (FindConfigKey(line.Base.c_str()))
        return;
    const CONFIGKEY* nearest = NearestConfigKey(line.Base.c_str());
    if (nearest)
        Warning(line.Number, CheckFormat("unknown key \"%s\" (did you mean \"%s\"?)",
                                         line.Key.c_str(), nearest->Name));
    else
        Warning(line.Number,
                CheckFormat("unknown key \"%s\": the installation ignores it", line.Key.c_str()));
}

void CONFIGCHECK::CheckRepeated(LINE& line)
{
    for (const LINE& earlier : lines) {
        if (&earlier == &line)
            return;
        if (ombix_stricmp(earlier.Key.c_str(), line.Key.c_str()) == 0) {
            Warning(line.Number, CheckFormat("\"%s\" is given again: the value of line %d counts",
                                             line.Key.c_str(), earlier.Number));
            line.Used = false;
            return;
        }
    }
}

void CONFIGCHECK::CheckPlaceholders(const LINE& line)
{
    if (!line.Value.Buffer || (line.Value.Flags & STRINGFLAG_DECODED))
        return;
    std::string value(line.Value.Buffer, size_t(line.Value.StrLen));
    for (const char* placeholder : PLACEHOLDERS) {
        size_t at = value.find(placeholder);
        if (at == std::string::npos)
            continue;
        Warning(line.Number,
                CheckFormat("\"%s\": \"%s\" stays as written: the installation replaces no "
                            "placeholder in its keys' values",
                            line.Key.c_str(), placeholder));
        // "$PROG" is the start of "$PROGRAM": one placeholder, one report.
        value.erase(at, strlen(placeholder));
    }
}

std::string CONFIGCHECK::DefaultFolder(const std::string& programFiles) const
{
    FOLDED folded = Fold(".en");
    STRING installPath = ConfigText(folded.Table, "InstallPath");
    installPath.MakeNonNull();
    STRING folder = DefaultInstallDir(STRING(), false, installPath, STRING(programFiles.c_str()));
    return folder.Text();
}

CONFIGCHECK::FOLDED CONFIGCHECK::Fold(const char* language) const
{
    FOLDED folded;
    for (const LINE& line : lines) {
        if (!line.Used)
            continue;
        folded.Table[line.Key.c_str()] = line.Value;
        bool own = ombix_stricmp(line.Language.c_str(), language) == 0;
        if (line.Language.empty() && folded.LineOf(line.Base.c_str()) == 0)
            folded.Lines.emplace_back(line.Base, line.Number);
        else if (own)
            folded.Lines.emplace(folded.Lines.begin(), line.Base, line.Number);
    }
    FoldLanguageKeys(folded.Table, language);
    return folded;
}

int CONFIGCHECK::FirstLineOf(const char* language) const
{
    for (const LINE& line : lines)
        if (line.Used && ombix_stricmp(line.Language.c_str(), language) == 0)
            return line.Number;
    return 0;
}

bool CONFIGCHECK::Given(const std::string& base) const
{
    for (const LINE& line : lines) {
        const CONFIGLANGUAGE* language = LanguageOf(line.Key);
        std::string key = language ? line.Key.substr(0, line.Key.size() - strlen(language->Suffix))
                                   : line.Key;
        if (ombix_stricmp(key.c_str(), base.c_str()) == 0)
            return true;
    }
    return false;
}

void CONFIGCHECK::CheckValues(const DISTFOLDER& folder, const ARCHIVECHECK& setup,
                              const ARCHIVECHECK& custom)
{
    int count = 0;
    const CONFIGLANGUAGE* languages = ConfigLanguages(&count);
    for (int i = 0; i < count; ++i) {
        FOLDED folded = Fold(languages[i].Suffix);
        CheckLanguage(folded, folder, setup, custom);
    }
    CheckLicences(folder);
}

// A licence file for one language and none for another: the other language's users see the
// licence built into setup.exe instead of the product's.
void CONFIGCHECK::CheckLicences(const DISTFOLDER& folder)
{
    int count = 0;
    const CONFIGLANGUAGE* languages = ConfigLanguages(&count);
    const CONFIGLANGUAGE* shipped = nullptr;
    for (int i = 0; i < count && !shipped; ++i)
        if (folder.Has(languages[i].Licence))
            shipped = &languages[i];
    if (!shipped)
        return;
    for (int i = 0; i < count; ++i) {
        if (folder.Has(languages[i].Licence))
            continue;
        Warning(FirstLineOf(languages[i].Suffix),
                CheckFormat("%s is missing beside %s: the %s module shows the licence built into "
                            "setup.exe",
                            languages[i].Licence, shipped->Licence, languages[i].Name));
    }
}
