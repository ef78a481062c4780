/*
 * Writes the wizard's output files into one directory, or into the current directory when none is
 * given. Each file is replaced whole. A failed write leaves a message naming the first file that
 * could not be written, and the call returns 0.
 */
#include "kestrel/output_files.h"

#include "kestrel/script_text.h"
#include "platform/replace_file.h"

// An empty directory keeps the bare name, relative to the current directory. "out" with "a.txt"
// gives "out/a.txt".
std::string COutputFiles::OutputPath(const std::string& name) const {
    return m_strDirectory.empty() ? name : m_strDirectory + "/" + name;
}

// Line ends become CR LF before the single file is written with mode 0644.
int COutputFiles::SaveText(const std::string& name, const CScriptText& text) {
    return SaveFiles({{name, WithCrLf(text.Text()), 0644}});
}

// A failure does not stop the loop, so the later files are still tried. `failed` keeps only the
// first name that failed.
int COutputFiles::SaveFiles(const std::vector<OutputFile>& files) {
    const std::string* failed = nullptr;
    for (const OutputFile& file : files) {
        if (!platform::ReplaceFile(OutputPath(file.name), file.bytes, file.mode,
                                   platform::AtLink::kReplace, nullptr) &&
            !failed)
            failed = &file.name;
    }
    if (!failed) return 1;
    m_strMessage = "Unable to write file " + *failed + ".";
    return 0;
}
