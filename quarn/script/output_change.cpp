#include "quarn/script/output_change.h"

#include "quarn/script/name_list.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/read_only_file.h"

bool ResetUploadSet() {
    return g_settings.Get(g_strProject.Get(), project_key::resetupload) != 0;
}

bool OutputUnchanged(int dir, const std::string& name, std::string_view bytes) {
    return FileHoldsBytes(CReadOnlyFile(dir, name), bytes) && !ResetUploadSet();
}

CChangeRecord::CChangeRecord(std::string_view changeList, std::string_view normalName)
    : m_list(changeList), m_strEntry(ListEntry(normalName)) {}

CChangeRecord::~CChangeRecord() {
    if (m_bAdded) COutputTracker(".").RemoveFromList(m_strEntry, m_list);
}

bool CChangeRecord::Record() {
    COutputTracker tracker(".");
    const std::string entries[] = {m_strEntry};
    if (tracker.MergeList(entries, m_list, &m_bAdded)) return true;
    m_strMessage = tracker.Message();
    return false;
}

void CChangeRecord::Confirm(std::vector<std::string>& changed) {
    m_bAdded = false;
    changed.push_back(m_strEntry);
}
