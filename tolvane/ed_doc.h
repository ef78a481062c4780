#pragma once
// One open script: where it lives and its file form (CScriptFile). Opening reads the whole file;
// saving writes a temporary file beside the target and renames it over the target, so a failed
// save leaves the old file whole. Not thread-safe; owned by the window that shows it.

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "tolvane/script_file.h"

class CEdDoc {
public:
    // Reads `path`. 1 on success; 0 with the reason in m_strMessage (the document unchanged).
    int Open(const std::string& path);
    // Writes `text` (UTF-8, "\n" line breaks) to `path`, which becomes the document's path. 1 on
    // success; 0 with the reason in m_strMessage, the file at `path` untouched.
    int Save(const std::string& path, std::string_view text);

    const std::string& Path() const { return m_path; }
    // The file name without its directory; "" for a document never saved.
    std::string FileName() const;
    const CScriptFile& File() const { return m_file; }

    // True when the file at Path() no longer holds the bytes this document last read or wrote:
    // another program changed or replaced it. A file that is gone has not changed
    // (DeletedOnDisk tells of that).
    bool ChangedOnDisk() const;
    // True when nothing stands at Path() any more: another program deleted the file.
    bool DeletedOnDisk() const;
    // ChangedOnDisk, reported once for each change: false again until the file changes anew.
    bool NewChangeOnDisk();

    std::string m_strMessage;

private:
    // What stat() tells of the file, which tells one change from the next.
    struct DiskStamp {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, mtimeSeconds = 0, mtimeNanoseconds = 0;
        bool operator==(const DiskStamp&) const = default;
    };
    static DiskStamp StampOf(const struct stat& info);
    void Remember(const std::string& path, std::string bytes, const DiskStamp& stamp);

    std::string m_path;
    CScriptFile m_file;
    // The bytes last read or written, and the file's stamp when a change was last reported (or
    // when it was read or written).
    std::string m_diskBytes;
    DiskStamp m_reported;
};
