#include "kestrel/kestrel_app.h"

#include "kestrel/escaped_answers.h"
#include "kestrel/generators.h"
#include "kestrel/output_files.h"

namespace {

// Runs the generator of script type `type`; 1 for a type without one.
int Generate(int type, const WizardAnswers& answers, COutputFiles& files) {
    switch (type) {
        case 1:
            return WriteSinglePageScript(answers, files);
        case 2:
            return WriteMultiPageScript(answers, files);
        case 3:
            return WriteBasicRelationalScript(answers, files);
        case 4:
            return WriteAdvancedRelationalScript(answers, files);
        case 5:
            return WriteCsvExportScript(answers, files);
        case 6:
            return WriteWebFormProject(answers, files);
        default:
            return 1;
    }
}

}  // namespace

int CKestrelApp::WriteScripts() {
    COutputFiles files(m_strDirectory);
    if (Generate(m_nScriptType, EscapedAnswers(*this), files)) return 1;
    m_strMessage = files.m_strMessage;
    return 0;
}

std::optional<LaunchCommand> CKestrelApp::OpenOnExitCommand(const std::string& programDir,
                                                            const std::string& texted) const {
    if (!m_bOpenOnExit) return std::nullopt;
    if (m_nScriptType == 6)
        return SettingCommandIn(programDir, "notepad", {m_strProject + ".txt"}, m_strDirectory);
    return SettingCommandIn(programDir, texted, {m_strScriptFile}, m_strDirectory);
}
