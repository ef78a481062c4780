#pragma once
// The project's change lists (htmlgen.chg for files, dirgen.chg for directories) as a run adds to
// them: each change goes on its list before it is made, so no failure or crash after it can leave
// a changed output that no upload sends. A name goes on its list in one append, so a change costs
// the same however long the list is; the list is never rewritten or cut short, and a write that
// fails is cut back to the list's old length (a list it made is removed again). The names a list
// holds are read once and kept while its file stays as this object left it (same inode and size);
// a list that someone else changed meanwhile (a child run, the Output Files dialog) is read again.
// Lists are named relative to the current directory, the project directory. One owner, one
// thread.

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

#include "quarn/script/name_list.h"

class CChangeLists {
public:
    // Puts `normalName` (normalised, output_path.h) on the list `listName` unless the list holds
    // the name already; `added` tells whether it was added. 0, with ERROR 67 naming the list and
    // the reason in Message(), when the list cannot be read or written: the change must then not
    // be made.
    int Add(std::string_view listName, std::string_view normalName, bool& added);
    // Takes `normalName` out of the list `listName` again: it was added, but the change was not
    // made. The list is replaced whole; when that fails the name stays, which costs no more than
    // a needless upload.
    void Withdraw(std::string_view listName, std::string_view normalName);

    const std::string& Message() const { return m_strMessage; }

private:
    // The names of one list and the file they were read from, as this object left it.
    struct KnownList {
        bool valid = false;
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        NameSet names;
    };
    // Reads the list again unless `known` still describes its file.
    int Refresh(const std::string& file, KnownList& known);
    int Fail(const std::string& file, std::string_view done, int cause);

    std::map<std::string, KnownList, std::less<>> m_lists;
    std::string m_strMessage;
};

// One change of an output, put on its change list before the output is written. A name that the
// list did not hold before goes out of it again when the change is not confirmed (the write
// failed).
class CChangeRecord {
public:
    CChangeRecord(CChangeLists& lists, std::string_view listName, std::string_view normalName);
    ~CChangeRecord();
    CChangeRecord(const CChangeRecord&) = delete;
    CChangeRecord& operator=(const CChangeRecord&) = delete;

    // Puts the name on the change list. False, with the message in Message(), when the list
    // cannot be written: the output must then stay as it is.
    bool Record();
    // The output was written: the record stays, and its entry goes into `changed`, the run's
    // own list of changes.
    void Confirm(std::vector<std::string>& changed);
    const std::string& Message() const { return m_lists.Message(); }

private:
    CChangeLists& m_lists;
    std::string_view m_list;
    std::string m_strName;
    bool m_bAdded = false;  // the name was put on the list by Record and is not confirmed yet
};
