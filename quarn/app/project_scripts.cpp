/*
 * Resolves the project's script directory from the project key pscriptdir, lists and deletes the
 * ".scp" files in it, and reads and writes the scripts window's placement in global keys.
 * ListProjectScripts, ProjectScriptPath and DeleteProjectScript each call ProjectScriptDirectory
 * again, so a changed key takes effect on the next call. The placement keys are read with defaults
 * that put an unsaved window just left of the main window.
 */
#include "quarn/app/project_scripts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "quarn/app/project_paths.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScriptExtension = ".scp";
// Between the window and the main window when none was saved.
constexpr int kDefaultGap = 4;

// ASCII letters only; other bytes compare as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// At least one character must come before the extension, so ".scp" alone is not a script; only the
// name is lowered, because the extension is already lowercase.
bool IsScriptName(std::string_view name) {
    if (name.size() <= kScriptExtension.size()) return false;
    const std::string_view end = name.substr(name.size() - kScriptExtension.size());
    return std::equal(end.begin(), end.end(), kScriptExtension.begin(),
                      [](char a, char b) { return Lower(a) == b; });
}

// Names equal without case are then ordered by plain comparison, so "A.scp" comes before "a.scp"
// and the order stays strict.
bool LessWithoutCase(const std::string& a, const std::string& b) {
    const auto byLower = [](char x, char y) { return Lower(x) < Lower(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byLower)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), byLower)) return false;
    return a < b;
}

}  // namespace

std::string ProjectScriptDirectory() {
    std::string key = g_settings.Get(g_strProject.Get(), project_key::pscriptdir);
    // Only leading white space is cut; trailing characters stay in the path.
    key.erase(0, key.find_first_not_of(" \t\r\n\v\f"));
    std::replace(key.begin(), key.end(), '\\', '/');
    fs::path dir(key);
    // An empty key gives the project directory with a trailing "/"; "scripts\sub\" becomes
    // PROJECT/scripts/sub/ before the trim below.
    if (dir.is_relative()) dir = fs::path(ProjectDirectory()) / dir;
    std::string normal = dir.lexically_normal().string();
    // size > 1 keeps the root "/" whole.
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::vector<std::string> ListProjectScripts() {
    std::vector<std::string> names;
    std::error_code error;
    // The first error ends the loop, so a missing or unreadable directory lists nothing.
    for (fs::directory_iterator it(ProjectScriptDirectory(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // is_directory follows links: a link to a file is listed, a link to a directory is not,
        // and an entry whose type cannot be read counts as a file.
        if (IsScriptName(name) && !it->is_directory(ignored)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessWithoutCase);
    return names;
}

std::string ProjectScriptPath(std::string_view name) {
    std::string path = ProjectScriptDirectory();
    if (!name.empty()) path.append("/").append(name);
    return path;
}

bool DeleteProjectScript(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return false;
    const fs::path path = ProjectScriptPath(name);
    std::error_code error;
    // symlink_status does not follow links, so a link to a directory passes and is removed as a
    // link; a real directory is refused.
    if (fs::symlink_status(path, error).type() == fs::file_type::directory) return false;
    // False when nothing was there to remove or removal failed.
    return fs::remove(path, error);
}

ScriptsWindowPlacement ReadScriptsPlacement(int frameLeft, int frameTop, int minimumWidth) {
    using namespace global_key;
    // The width is raised to the minimum before the default left is computed, so a wider window
    // still ends 4 pixels short of the main window: 300 - 190 - 4 = 106.
    const int width = std::max(g_settings.GetGlobal(pswindowx1), minimumWidth);
    return {g_settings.GetGlobal(WithDefault(pswindowx2, frameLeft - width - kDefaultGap)),
            g_settings.GetGlobal(WithDefault(pswindowy2, frameTop)), width,
            g_settings.GetGlobal(pswindowy1), g_settings.GetGlobal(pswindowvis)};
}

void WriteScriptsPlacement(const ScriptsWindowPlacement& placement) {
    using namespace global_key;
    g_settings.Set(kGlobalSection, pswindowx1, placement.width);
    g_settings.Set(kGlobalSection, pswindowx2, placement.left);
    g_settings.Set(kGlobalSection, pswindowy1, placement.height);
    g_settings.Set(kGlobalSection, pswindowy2, placement.top);
    g_settings.Set(kGlobalSection, pswindowvis, placement.show);
}
