#include "setup/journal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/strings.h"

namespace {

constexpr char HEADER = 'H';
constexpr size_t CHECKSUMDIGITS = 8;

uint32_t Checksum(const char* data, size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 16777619u;
    }
    return hash;
}

std::string Escape(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (unsigned char c : field) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            char code[4];
            snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(const std::string& field, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return false;
        int high = HexDigitValue(field[i + 1]), low = HexDigitValue(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// One line without its line break; false when it is damaged.
bool ParseLine(const std::string& line, JOURNALRECORD& record)
{
    size_t last = line.rfind('\t');
    if (last == std::string::npos || line.size() - last - 1 != CHECKSUMDIGITS)
        return false;
    char expected[CHECKSUMDIGITS + 1];
    snprintf(expected, sizeof expected, "%08x", Checksum(line.data(), last));
    if (line.compare(last + 1, CHECKSUMDIGITS, expected) != 0)
        return false;
    record = JOURNALRECORD();
    size_t start = 0;
    bool first = true;
    while (start <= last) {
        size_t end = line.find('\t', start);
        std::string raw = line.substr(start, end - start);
        if (first) {
            if (raw.size() != 1)
                return false;
            record.Op = raw[0];
            first = false;
        } else {
            std::string field;
            if (!Unescape(raw, field))
                return false;
            record.Fields.push_back(field);
        }
        start = end + 1;
    }
    return !first;
}

bool Announces(char op)
{
    return op == JOURNALOP::FOLDER || op == JOURNALOP::FILE || op == JOURNALOP::REPLACED;
}

size_t FieldsOf(char op)
{
    switch (op) {
    case HEADER:
    case JOURNALOP::FOLDER:
    case JOURNALOP::FILE:
        return 1;
    case JOURNALOP::KEYBEGIN:
    case JOURNALOP::KEY:
    case JOURNALOP::KEYEND:
        return 2;
    case JOURNALOP::REPLACED:
        return 3;
    case JOURNALOP::VALUE:
        return 5;
    case JOURNALOP::WITHDRAWN:
    case JOURNALOP::COMPLETE:
        return 0;
    default:
        return size_t(-1);
    }
}

char Fold(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// Components that Windows reads as another name, or as a way out of the folder.
bool CleanComponents(const std::string& relative)
{
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part.back() == '.' || part.back() == ' ')
            return false;
        if (part.find_first_of(":/*?\"<>|") != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

// A drive root ("C:\") or a share, or no full path at all: no folder the undo may remove.
bool IsRootOrRelative(const std::string& path)
{
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\')
        return path.find('\\', 3) == std::string::npos && path.size() <= 3;
    if (path.rfind("\\\\", 0) == 0) {
        size_t server = path.find('\\', 2);
        return server == std::string::npos || path.find('\\', server + 1) == std::string::npos;
    }
    return true;
}

bool FullAndClean(const std::string& path)
{
    if (IsRootOrRelative(path) || path.rfind("\\\\?", 0) == 0 || path.rfind("\\\\.", 0) == 0)
        return false;
    size_t from = path.rfind("\\\\", 0) == 0 ? 2 : 3;
    return CleanComponents(path.substr(from));
}

// The folder itself, a folder below it, or a folder above it that the installation made.
bool FolderInScope(const std::string& folder, const std::string& path)
{
    if (!FullAndClean(path))
        return false;
    return SameText(path, folder) || JournalPathInside(folder, path) ||
           StartsWith(folder, path + "\\");
}

bool KeyInScope(const JOURNALSCOPE& scope, const std::string& root, const std::string& key)
{
    if (key.empty() || key.back() == '\\' || key.find("\\\\") != std::string::npos)
        return false;
    std::string full = root + "\\" + key;
    for (const std::string& allowed : scope.Keys)
        if (SameText(full, allowed) || StartsWith(full, allowed + "\\"))
            return true;
    return false;
}

// The records of one key's snapshot, from its begin record to its end record.
bool KeyStep(const std::vector<JOURNALRECORD>& records, size_t& index, const JOURNALSCOPE& scope,
             UNDOSTEP& step, bool& inScope)
{
    const JOURNALRECORD& begin = records[index];
    step = UNDOSTEP();
    step.Kind = UNDO::RESTOREKEY;
    step.Root = begin.Fields[0];
    step.Key = begin.Fields[1];
    inScope = KeyInScope(scope, step.Root, step.Key);
    for (++index; index < records.size(); ++index) {
        const JOURNALRECORD& record = records[index];
        bool same =
            record.Fields.size() >= 2 && record.Fields[0] == step.Root &&
            (SameText(record.Fields[1], step.Key) || StartsWith(record.Fields[1], step.Key + "\\"));
        if (record.Op == JOURNALOP::KEYEND)
            return SameText(record.Fields[1], step.Key) && same;
        if (!same)
            inScope = false;
        if (record.Op == JOURNALOP::KEY) {
            step.Keys.push_back(record.Fields[1]);
        } else if (record.Op == JOURNALOP::VALUE) {
            REGVALUE value;
            value.Key = record.Fields[1];
            value.Name = record.Fields[2];
            value.Type = static_cast<uint32_t>(strtoul(record.Fields[3].c_str(), nullptr, 10));
            if (!JournalUnhex(record.Fields[4], value.Data))
                inScope = false;
            step.Values.push_back(value);
        } else {
            return false;
        }
    }
    return false;
}

std::string Describe(const JOURNALRECORD& record)
{
    std::string text(1, record.Op);
    for (const std::string& field : record.Fields)
        text += " " + field;
    return text;
}

} // namespace

std::string JournalHeader(const std::string& folder)
{
    return std::string(JOURNALMAGIC) + "\n" + JournalLine(HEADER, {folder});
}

std::string JournalLine(char op, std::initializer_list<std::string> fields)
{
    std::string line(1, op);
    for (const std::string& field : fields)
        line += "\t" + Escape(field);
    char checksum[CHECKSUMDIGITS + 2];
    snprintf(checksum, sizeof checksum, "\t%08x", Checksum(line.data(), line.size()));
    return line + checksum + "\n";
}

bool JournalRead(const std::string& text, JOURNAL& journal)
{
    journal = JOURNAL();
    std::string magic = std::string(JOURNALMAGIC) + "\n";
    if (text.compare(0, magic.size(), magic) != 0)
        return false;
    size_t start = magic.size();
    bool header = false;
    while (start < text.size() && start < JOURNALMAXBYTES) {
        size_t end = text.find('\n', start);
        JOURNALRECORD record;
        if (end == std::string::npos || !ParseLine(text.substr(start, end - start), record) ||
            record.Fields.size() != FieldsOf(record.Op) || (record.Op == HEADER) == header) {
            journal.Torn = true;
            break;
        }
        start = end + 1;
        if (record.Op == HEADER) {
            journal.Folder = record.Fields[0];
            header = true;
        } else if (record.Op == JOURNALOP::WITHDRAWN) {
            if (!journal.Records.empty() && Announces(journal.Records.back().Op))
                journal.Records.pop_back();
        } else if (record.Op == JOURNALOP::COMPLETE) {
            journal.Complete = true;
        } else {
            journal.Records.push_back(record);
        }
    }
    return header;
}

std::vector<UNDOSTEP> JournalUndo(const JOURNAL& journal, const JOURNALSCOPE& scope,
                                  std::vector<std::string>* refused)
{
    std::string folder = WithoutTrailingSlash(scope.Folder);
    std::vector<UNDOSTEP> steps;
    auto refuse = [&](const JOURNALRECORD& record) {
        if (refused)
            refused->push_back(Describe(record));
    };
    const std::vector<JOURNALRECORD>& records = journal.Records;
    for (size_t i = 0; i < records.size(); ++i) {
        const JOURNALRECORD& record = records[i];
        UNDOSTEP step;
        bool inScope = false;
        switch (record.Op) {
        case JOURNALOP::FOLDER:
            step.Kind = UNDO::REMOVEFOLDER;
            step.Path = WithoutTrailingSlash(record.Fields[0]);
            inScope = FolderInScope(folder, step.Path);
            break;
        case JOURNALOP::FILE:
            step.Kind = UNDO::DELETEFILE;
            step.Path = record.Fields[0];
            inScope = JournalPathInside(folder, step.Path);
            break;
        case JOURNALOP::REPLACED:
            step.Kind = journal.Complete ? UNDO::DELETEBACKUP : UNDO::RESTOREFILE;
            step.Path = record.Fields[0];
            step.Backup = record.Fields[1];
            step.Attributes = static_cast<uint32_t>(strtoul(record.Fields[2].c_str(), nullptr, 10));
            // The backup lies beside its target, named after it.
            inScope = JournalPathInside(folder, step.Path) &&
                      JournalPathInside(folder, step.Backup) &&
                      step.Backup.size() > step.Path.size() && StartsWith(step.Backup, step.Path) &&
                      step.Backup.find('\\', step.Path.size()) == std::string::npos;
            break;
        case JOURNALOP::KEYBEGIN: {
            size_t first = i;
            if (!KeyStep(records, i, scope, step, inScope)) {
                // The snapshot is not complete: its key was not yet changed.
                if (!inScope)
                    refuse(records[first]);
                continue;
            }
            if (!inScope) {
                refuse(records[first]);
                continue;
            }
            break;
        }
        default:
            refuse(record);
            continue;
        }
        if (!inScope) {
            refuse(record);
            continue;
        }
        if (journal.Complete && step.Kind != UNDO::DELETEBACKUP)
            continue;
        steps.push_back(step);
    }
    if (!journal.Complete)
        return {steps.rbegin(), steps.rend()};
    return steps;
}

bool JournalPathInside(const std::string& folder, const std::string& path)
{
    std::string base = WithoutTrailingSlash(folder);
    if (!FullAndClean(base) || !StartsWith(path, base + "\\"))
        return false;
    std::string relative = path.substr(base.size() + 1);
    return !relative.empty() && CleanComponents(relative);
}

std::string JournalHex(const std::string& bytes)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

bool JournalUnhex(const std::string& hex, std::string& bytes)
{
    bytes.clear();
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}
