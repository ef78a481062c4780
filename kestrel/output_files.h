#pragma once
// Where the script wizard's generators write their files: each replaced whole, in one directory.

#include <string>
#include <utility>
#include <vector>

class CScriptText;

class COutputFiles {
public:
    struct OutputFile {
        std::string name;
        std::string bytes;
        unsigned mode;
    };

    // `directory`: where the files go; empty for the current directory.
    explicit COutputFiles(std::string directory) : m_strDirectory(std::move(directory)) {}

    // Writes `text` as the text file `name` (CR LF line ends), replacing it whole. 1, or 0 with
    // m_strMessage "Unable to write file <name>.".
    int SaveText(const std::string& name, const CScriptText& text);
    // Writes the files in order, each replaced whole, trying every one; 0 with m_strMessage naming
    // the first that could not be written.
    int SaveFiles(const std::vector<OutputFile>& files);

    std::string m_strMessage;

private:
    std::string OutputPath(const std::string& name) const;

    const std::string m_strDirectory;
};
