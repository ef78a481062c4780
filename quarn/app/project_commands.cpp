/*
 * Creates and deletes projects, each one a directory under g_strProgramDir/projects with an html
 * subdirectory, listed in numbered global settings entries. It also resets a project's upload
 * status. CheckNewName validates a typed name before Create, and CheckDelete guards Delete, whose
 * confirmation text DeleteQuestion supplies. Every failure leaves its text in m_strMessage and
 * returns 0. After a successful Create the new project becomes defprofile and the current project;
 * after Delete the project "default" does.
 */
#include "quarn/app/project_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ascii.h"
#include "quarn/app/project_name.h"
#include "quarn/app/project_paths.h"
#include "quarn/app/project_switch.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/name_list.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

// Also the answer for a reserved name, so reserved and taken names look alike to the user.
constexpr const char* kExists =
    "A project of this name already exists. Please choose another name.";
constexpr const char* kDefault = "default";

std::string ProjectPath(const std::string& name) {
    return g_strProgramDir + "/projects/" + name;
}

// Writing "" blanks the entry, which is how entries are removed.
void SetListEntry(size_t index, std::string_view name) {
    const std::string key = ProjectListKey(static_cast<int>(index));
    g_settings.Set(kGlobalSection, StringKey{key, ""}, name);
}

// Each write rewrites the settings file, so only the entries that change are written; the list
// stays whole for other readers in between.
void WriteProjectList(const std::vector<std::string>& old, const std::vector<std::string>& kept) {
    // Only the old indices are visited: old {a, b, c} and kept {a, c} write index 1 as "c" and
    // index 2 as "", and leave index 0 alone.
    for (size_t i = 0; i < old.size(); ++i) {
        const std::string_view now = i < kept.size() ? std::string_view(kept[i]) : "";
        if (now != old[i]) SetListEntry(i, now);
    }
}

// Removes every entry of `dir` that is not a directory (links as links: lstat), then `dir`
// itself when that left it empty.
void RemoveFilesAndDir(const std::string& dir) {
    std::error_code error;
    // The error_code form never throws; a directory that cannot be read yields no entries.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            ::unlink(entry.path().c_str());
    }
    ::rmdir(dir.c_str());
}

}  // namespace

int CProjectCommands::CheckNewName(std::string_view typed, std::string* name) {
    const std::vector<std::string> listed = g_settings.ReadProjectList();
    const auto exists = [&](std::string_view candidate) {
        return std::any_of(listed.begin(), listed.end(), [&](const std::string& project) {
            return platform::EqualsIgnoringAsciiCase(project, candidate);
        });
    };
    // Only leading white space is cut; a trailing blank is left for CheckProjectName to report as
    // kEndsInBlank.
    const size_t start = typed.find_first_not_of(" \t\r\n\v\f");
    const std::string_view trimmed =
        start == std::string_view::npos ? std::string_view() : typed.substr(start);
    switch (CheckProjectName(trimmed)) {
        case ProjectNameFault::kEmpty:
            m_strMessage = "You cannot create a new project without giving it a name.";
            return 0;
        case ProjectNameFault::kReserved:
            m_strMessage = kExists;
            return 0;
        case ProjectNameFault::kIllegalCharacter:
            m_strMessage =
                "The following characters are illegal in project names.\n"
                "\\ / : * ? \" < > | [ ] and control characters";
            return 0;
        case ProjectNameFault::kEndsInBlank:
            m_strMessage = "Project names cannot end with a blank.";
            return 0;
        case ProjectNameFault::kNone:
            break;
    }
    // The name as typed and as it will be stored: " shop" would otherwise list "shop" twice.
    if (exists(typed) || exists(trimmed)) {
        m_strMessage = kExists;
        return 0;
    }
    *name = std::string(trimmed);
    return 1;
}

int CProjectCommands::Create(const std::string& name) {
    // The new entry takes the index just after the listed ones: with three projects listed, entry
    // 3.
    const size_t slot = g_settings.ReadProjectList().size();
    SetListEntry(slot, name);
    std::error_code error;
    std::filesystem::create_directories(ProjectPath(name) + "/html", error);
    // On failure the entry is blanked again, so the list is as it was before.
    if (error || !EnterListedProject(name)) {
        SetListEntry(slot, "");
        m_strMessage = "The directory of project \"" + name + "\" could not be created.";
        return 0;
    }
    // The project becomes defprofile only after its directory was made and entered; an existing
    // Script1.scp is kept.
    g_settings.Set(kGlobalSection, global_key::defprofile, name);
    MakeFirstScript(ProjectPath(name));
    return 1;
}

int CProjectCommands::CheckDelete(const std::string& name) {
    if (name == kDefault) {
        m_strMessage = "You cannot delete the default project.";
        return 0;
    }
    return 1;
}

std::string CProjectCommands::DeleteQuestion(const std::string& name) {
    return "This action will permanently remove all files and settings stored under project \"" +
           name + "\". Are you sure you want to continue?";
}

int CProjectCommands::Delete(const std::string& name) {
    // Delete checks again itself, so a caller cannot remove the default project by skipping
    // CheckDelete.
    if (!CheckDelete(name)) return 0;
    // The settings section goes even when the name fails the check below and no files are touched.
    g_settings.File().DeleteSection(name);
    // A valid name is one plain component, so the path is a direct child of "projects".
    if (CheckProjectName(name) == ProjectNameFault::kNone) {
        const std::string dir = ProjectPath(name);
        struct stat info {};
        if (::lstat(dir.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                // html is emptied and removed first, so that dir can be empty when its own rmdir
                // runs; any other subdirectory keeps it.
                RemoveFilesAndDir(dir + "/html");
                RemoveFilesAndDir(dir);
            } else {
                ::unlink(dir.c_str());
            }
        }
    }
    const std::vector<std::string> old = g_settings.ReadProjectList();
    std::vector<std::string> kept;
    // Matches with exact case, unlike CheckNewName's duplicate test.
    std::copy_if(old.begin(), old.end(), std::back_inserter(kept),
                 [&](const std::string& project) { return project != name; });
    WriteProjectList(old, kept);
    // The default project's directory is recreated if it is missing, so that it can be entered.
    g_settings.Set(kGlobalSection, global_key::defprofile, kDefault);
    std::error_code error;
    std::filesystem::create_directories(ProjectPath(kDefault) + "/html", error);
    if (!EnterListedProject(kDefault)) {
        m_strMessage = "Unable to change to project \"default\".";
        return 0;
    }
    return 1;
}

// Sets resetupload, then copies the list in htmlgen.log into htmlgen.chg; with no log the flag
// alone counts as success.
int CProjectCommands::ResetUploadStatus() {
    std::string error;
    if (!g_settings.Set(g_strProject.Get(), project_key::resetupload, 1, &error)) {
        m_strMessage = error;
        return 0;
    }
    std::string files;
    const std::string log = ProjectFile("htmlgen.log");
    const std::string changed = ProjectFile("htmlgen.chg");
    switch (ReadListFile(log, files)) {
        case ListFileRead::kMissing:
            return 1;
        case ListFileRead::kFailed:
            m_strMessage = "Unable to read " + log + ": " + std::strerror(errno);
            return 0;
        case ListFileRead::kRead:
            break;
    }
    if (!CFileReplacement::ReplaceWith(changed, files)) {
        m_strMessage = "Unable to write " + changed + ": " + std::strerror(errno);
        return 0;
    }
    return 1;
}
