// The file operations the ZIP reader needs, one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A path below the reader's target folder. Folder is in the system's code page; Relative uses
// "/" between components and is in the archive's encoding: UTF-8 when Utf8, else code page 437.
struct ZIPPATH {
    std::string Folder;
    std::string Relative;
    bool Utf8 = false;
};

// An archive, read at absolute offsets.
class ZIPSOURCE {
public:
    virtual ~ZIPSOURCE() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly size bytes at offset; false on a short read or a failure.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
};

// An archive file.
class ZIPFILEIN : public ZIPSOURCE {
public:
    ZIPFILEIN() = default;
    ZIPFILEIN(const ZIPFILEIN&) = delete;
    ZIPFILEIN& operator=(const ZIPFILEIN&) = delete;
    ~ZIPFILEIN() override;

    [[nodiscard]] bool Open(const std::string& path);
    uint64_t Size() const override { return FileSize; }
    int64_t ModifiedTime() const { return Modified; }
    bool ReadAt(uint64_t offset, void* buffer, size_t size) override;

private:
    intptr_t Handle = -1;  // a file descriptor or a HANDLE
    uint64_t FileSize = 0;
    int64_t Modified = 0;
};

// Told of each change an extraction is about to make below its folder, before it makes it, so
// that every change can be recorded and undone; a false answer stops the member as an output
// failure with nothing changed. Paths are full paths in UTF-8. Without a guard, files are written
// in place (CREATE_ALWAYS) and nothing is kept.
class ZIPGUARD {
public:
    virtual ~ZIPGUARD() = default;
    // A folder that does not exist is about to be created.
    [[nodiscard]] virtual bool CreatingFolder(const std::string& path) = 0;
    // A file that does not exist is about to be created: a new target written in place, or the
    // temporary file a member is written to before it replaces an earlier version.
    [[nodiscard]] virtual bool CreatingFile(const std::string& path) = 0;
    // The finished temporary file is about to replace target; the earlier version is kept as
    // backup, with its attributes, until the guard lets it go.
    [[nodiscard]] virtual bool Replacing(const std::string& target, const std::string& backup,
                                         uint32_t attributes) = 0;
    // The change announced last did not happen.
    virtual void Withdrawn() = 0;
    // The target is held open by another program: true when the finished temporary file is to
    // replace it at the next restart instead (it then stays where it is until then).
    [[nodiscard]] virtual bool ReplaceAtRestart(const std::string& temporary,
                                                const std::string& target) = 0;
    // Added to a target's name for its temporary file ("n" follows) and its backup ("o").
    virtual const std::string& Suffix() const = 0;
};

// Why the last output of this thread failed, and the file concerned.
enum class ZIPOUTFAIL { NONE, DISKFULL, INUSE, OTHER };
ZIPOUTFAIL ZipLastOutputFailure(std::string* path = nullptr);

// A member's output file. Dropping an unfinished file (Remove) leaves nothing behind. With a
// guard, an existing target is never opened for writing: the member goes to a temporary file
// beside it, which Close moves over the target in one step once the data is complete.
class ZIPFILEOUT {
public:
    ZIPFILEOUT() = default;
    ZIPFILEOUT(const ZIPFILEOUT&) = delete;
    ZIPFILEOUT& operator=(const ZIPFILEOUT&) = delete;
    ~ZIPFILEOUT();

    // Creates or truncates the file; an existing read-only file is made writable first. A
    // missing folder is not created: the caller makes it and tries again.
    [[nodiscard]] bool Create(const ZIPPATH& path, ZIPGUARD* guard = nullptr);
    bool Write(const void* data, size_t size);
    // Gives the open file the DOS date and time (local time) as its last-write time, through the
    // handle, so that the name is not looked up again. Invalid dates are left alone.
    bool SetWriteTime(uint16_t dosDate, uint16_t dosTime);
    // A file that cannot be closed may not have all its data: it is removed. A temporary file
    // replaces its target here.
    bool Close();
    // After Close: the DOS attribute bits read-only, hidden, system and archive.
    bool SetAttributes(uint8_t attributes);
    void Remove();

private:
    intptr_t Handle = -1;  // a file descriptor or a HANDLE
    bool CreateGuarded();
    bool Commit();

    ZIPPATH Path;
    bool Made = false;  // Create made a new file (where the platform tells)
    ZIPGUARD* Guard = nullptr;
    std::wstring Target, Temporary;  // the temporary file's name while one is used
    uint32_t EarlierAttributes = 0;
    bool AtRestart = false;  // the temporary file replaces the target at the next restart
};

// Creates the folder Folder/Relative and every missing folder above it, each told to the guard.
bool ZipMakeFolders(const ZIPPATH& path, ZIPGUARD* guard = nullptr);
bool ZipIsFolder(const ZIPPATH& path);
bool ZipIsFile(const ZIPPATH& path);
