#pragma once
// The copy step's journal: what the installation changes, written ahead of each change, so that
// a failed, cancelled or killed installation can be undone in reverse order. This part is the
// format and the plan of the undo, without touching the system; setup/rollback.* carries it out.
//
// The journal is a text file of lines in UTF-8. The first line is the magic with the format's
// version, the second the installation folder. Every further line is one record: an operation
// letter and its fields, separated by tabs, then a checksum of everything before it; bytes below
// 0x20, "%" and 0x7F in a field are written as "%XX". A line without its line break (the process
// died while writing it) or with a wrong checksum ends the journal: nothing after it is read.
//
// The journal lies in a folder that users may write, so reading treats it as hostile: a record
// whose path leaves the installation folder, or whose registry key is not one of the product's
// own, is refused and never acted on.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The journal's file name in the installation folder.
constexpr const char* JOURNALNAME = "~setupjournal.tmp";
constexpr const char* JOURNALMAGIC = "OMBIX-COPY-JOURNAL 1";
// A journal is never larger: what lies beyond is not read.
constexpr size_t JOURNALMAXBYTES = 64u << 20;

namespace JOURNALOP {
constexpr char FOLDER = 'D';    // path: a folder was created
constexpr char FILE = 'F';      // path: a file was created (a new target, or a temporary file)
constexpr char REPLACED = 'R';  // target, backup, attributes: the earlier version kept as backup
constexpr char KEYBEGIN = 'K';  // root, key: the snapshot of a key before it is written
constexpr char KEY = 'S';       // root, key: a key (the snapshot's or one below) that existed
constexpr char VALUE = 'V';     // root, key, name, type, data in hex: a value that existed
constexpr char KEYEND = 'E';    // root, key: the snapshot is complete; changes may follow
constexpr char WITHDRAWN = 'X'; // the change announced last did not happen
constexpr char COMPLETE = 'C';  // the copy completed: only the backups are left to delete
} // namespace JOURNALOP

struct JOURNALRECORD {
    char Op = 0;
    std::vector<std::string> Fields;
};

// The header lines for a journal of that installation folder.
std::string JournalHeader(const std::string& folder);
// One record as a line, its line break included.
std::string JournalLine(char op, std::initializer_list<std::string> fields);

struct JOURNAL {
    std::string Folder;
    // In the order written; a withdrawn record is taken out with its withdrawal.
    std::vector<JOURNALRECORD> Records;
    bool Complete = false;
    // The journal ended early: a torn or damaged line.
    bool Torn = false;
};
// False when the text is not a journal of a version this program reads.
[[nodiscard]] bool JournalRead(const std::string& text, JOURNAL& journal);

// What may be undone: the installation folder (where the journal was found, never the folder its
// header claims) and the product's registry keys ("HKLM\..." or "HKCR\...", each with what lies
// below it).
struct JOURNALSCOPE {
    std::string Folder;
    std::vector<std::string> Keys;
};

struct REGVALUE {
    std::string Key, Name;
    uint32_t Type = 0;
    std::string Data;
};

enum class UNDO {
    DELETEFILE,   // Path, when it is there
    REMOVEFOLDER, // Path, when it is there and empty
    RESTOREFILE,  // Backup back to Path, with Attributes
    DELETEBACKUP, // Backup: the copy completed
    RESTOREKEY,   // Root\Key deleted and made again from Keys and Values
};

struct UNDOSTEP {
    UNDO Kind = UNDO::DELETEFILE;
    std::string Path, Backup;
    uint32_t Attributes = 0;
    std::string Root, Key;
    std::vector<std::string> Keys; // below Root, the snapshot's key first when it existed
    std::vector<REGVALUE> Values;
};

// The steps that undo the journal, latest change first; a completed journal gives only the
// deletion of its backups. Records outside the scope are left out and named in refused.
std::vector<UNDOSTEP> JournalUndo(const JOURNAL& journal, const JOURNALSCOPE& scope,
                                  std::vector<std::string>* refused = nullptr);

// Whether path lies strictly below folder (both full Windows paths, compared without regard to
// case), with no component that Windows would read as another one ("..", ".", "a.", a stream).
bool JournalPathInside(const std::string& folder, const std::string& path);

// Hex text of bytes and back (false on a character that is no hex digit or an odd length).
std::string JournalHex(const std::string& bytes);
[[nodiscard]] bool JournalUnhex(const std::string& hex, std::string& bytes);
