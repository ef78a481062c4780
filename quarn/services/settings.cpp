/*
 * Reads and writes the program's settings through a platform profile file, and turns a failed
 * write into a message for the user. Each Set writes through m_file and passes the result to
 * Written, which reads errno before anything else runs. Written builds the fault text, and on the
 * first refusal that carries an errno it also stores a "not being saved" notice under
 * m_noticeMutex. TakeUnsavedNotice hands that notice out once. SetPath clears the refusal state
 * for the new file. The two list readers stop at the first empty name, or after a clamped count.
 */
#include "quarn/services/settings.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "quarn/services/file_fault.h"

CSettings g_settings;

namespace {

constexpr std::string_view kUnsavedSettings = "Settings are not being saved. ";

}  // namespace

void CSettings::SetPath(std::string path) {
    m_file.SetPath(std::move(path));
    const std::lock_guard lock(m_noticeMutex);
    m_bRefused = false;
    m_strUnsavedNotice.clear();
}

int CSettings::Written(bool ok, std::string_view platformError, std::string* error) {
    // Taken first, before FileFaultText or any string allocation can overwrite errno with an
    // unrelated value.
    const int cause = errno;
    if (ok) return 1;
    const std::string fault = FileFaultText("settings file", Path(), "written",
                                            ReasonOfPlatformError(cause, platformError));
    if (error != nullptr) *error = fault;
    // A refused name is the caller's fault; only the file's own refusal means nothing is saved.
    if (cause != 0) {
        const std::lock_guard lock(m_noticeMutex);
        // Only the first refusal builds the notice, and m_bRefused stays true until SetPath, so a
        // notice that has been taken is not rebuilt by later failures.
        if (!m_bRefused) m_strUnsavedNotice = std::string(kUnsavedSettings) + fault;
        m_bRefused = true;
    }
    return 0;
}

std::string CSettings::Get(std::string_view section, const StringKey& key) const {
    return m_file.GetString(section, key.name, key.defaultValue);
}

int CSettings::Get(std::string_view section, const IntKey& key) const {
    return m_file.GetInt(section, key.name, key.defaultValue);
}

int CSettings::Set(std::string_view section, const StringKey& key, std::string_view value,
                   std::string* error) {
    std::string platformError;
    const bool ok = m_file.WriteString(section, key.name, value, &platformError);
    return Written(ok, platformError, error);
}

int CSettings::Set(std::string_view section, const IntKey& key, int value, std::string* error) {
    std::string platformError;
    const bool ok = m_file.WriteInt(section, key.name, value, &platformError);
    return Written(ok, platformError, error);
}

std::string CSettings::TakeUnsavedNotice() {
    const std::lock_guard lock(m_noticeMutex);
    return std::exchange(m_strUnsavedNotice, {});
}

std::vector<std::string> CSettings::ReadProjectList() const {
    std::vector<std::string> projects;
    // A missing key and an empty value both end the list. For example, profile0=a and profile2=b
    // give {"a"}.
    for (int index = 0;; ++index) {
        std::string name = m_file.GetString(kGlobalSection, ProjectListKey(index), "");
        if (name.empty()) return projects;
        projects.push_back(std::move(name));
    }
}

std::vector<std::string> CSettings::ReadScheduleTimes() const {
    // Example: numberoftimes=2000000000 gives 1440 reads, and -2 gives none.
    const int count = std::clamp(GetGlobal(global_key::numberoftimes), 0, kMaxScheduleTimes);
    std::vector<std::string> times;
    times.reserve(count);
    for (int index = 0; index < count; ++index)
        times.push_back(m_file.GetString(kGlobalSection, ScheduleTimeKey(index), ""));
    return times;
}
