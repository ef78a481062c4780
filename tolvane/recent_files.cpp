/*
 * Keeps the recent-file list in the settings file. Every call reads all the keys, and every change
 * rewrites all of them, so Add and Remove work on the stored list rather than on a cached copy.
 */
#include "tolvane/recent_files.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kRecentSection = "Recent File List";

std::string RecentKey(int index) {
    // Index 0 maps to File1, so the keys run File1 to File4.
    return "File" + std::to_string(index + 1);
}

}  // namespace

std::vector<std::string> CRecentFiles::Files() const {
    std::vector<std::string> files;
    for (int i = 0; i < kRecentFiles; ++i) {
        std::string file = m_settings.GetString(kRecentSection, RecentKey(i), "");
        if (!file.empty()) files.push_back(std::move(file));
    }
    return files;
}

void CRecentFiles::Add(const std::string& path) {
    std::vector<std::string> files = Files();
    // Example: [a, b, c, d] plus b erases b and puts it first, giving [b, a, c, d]. Adding e then
    // gives five entries, cut back to [e, b, a, c].
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kRecentFiles) files.resize(kRecentFiles);
    Write(files);
}

void CRecentFiles::Remove(const std::string& path) {
    std::vector<std::string> files = Files();
    std::erase(files, path);
    Write(files);
}

void CRecentFiles::Write(const std::vector<std::string>& files) {
    for (int i = 0; i < kRecentFiles; ++i) {
        if (static_cast<std::size_t>(i) < files.size())
            m_settings.WriteString(kRecentSection, RecentKey(i),
                                   files[static_cast<std::size_t>(i)]);
        else
            m_settings.DeleteKey(kRecentSection, RecentKey(i));
    }
}
