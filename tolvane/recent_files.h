#pragma once
// The editor's recent-file list: at most kRecentFiles paths, most recent first, kept as the keys
// File1.. of the section "Recent File List" of the settings file, which is read each time so
// that it is shared with every other editor open on the same settings.

#include <string>
#include <vector>

#include "platform/profile_file.h"

class CRecentFiles {
public:
    static constexpr int kRecentFiles = 4;

    explicit CRecentFiles(platform::ProfileFile& settings) : m_settings(settings) {}

    std::vector<std::string> Files() const;
    // `path` first; an older entry of it and those past kRecentFiles leave the list.
    void Add(const std::string& path);
    void Remove(const std::string& path);

private:
    void Write(const std::vector<std::string>& files);

    platform::ProfileFile& m_settings;
};
