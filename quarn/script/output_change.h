#pragma once
// Whether an output file counts as changed, and putting a change on record before it is made.

#include <string>
#include <string_view>
#include <vector>

// The project's resetupload setting: every output counts as changed.
bool ResetUploadSet();

// True when the file `name` relative to the directory `dir` already holds exactly `bytes` and
// resetupload is 0. A link at `name` is not followed and so counts as changed, to be replaced.
// The file is compared first, so a changed file costs no settings read.
bool OutputUnchanged(int dir, const std::string& name, std::string_view bytes);

// One change of an output, put on the project's change list (htmlgen.chg for files, dirgen.chg
// for directories; the current directory is the project directory) before the output is written,
// so that no failure or crash after the write leaves a changed output that no upload sends. A
// name that the list did not hold before goes out of it again when the change is not confirmed
// (the write failed); if that fails too, the name stays and only costs a needless upload.
class CChangeRecord {
public:
    CChangeRecord(std::string_view changeList, std::string_view normalName);
    ~CChangeRecord();
    CChangeRecord(const CChangeRecord&) = delete;
    CChangeRecord& operator=(const CChangeRecord&) = delete;

    // Puts the name on the change list. False, with the message in Message(), when the list
    // cannot be written: the output must then stay as it is.
    bool Record();
    // The output was written: the record stays, and its entry goes into `changed`, the run's
    // own list of changes.
    void Confirm(std::vector<std::string>& changed);
    const std::string& Message() const { return m_strMessage; }

private:
    std::string_view m_list;
    std::string m_strEntry;
    std::string m_strMessage;
    bool m_bAdded = false;  // the name was put on the list by Record and is not confirmed yet
};
