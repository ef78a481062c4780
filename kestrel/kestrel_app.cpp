#include "kestrel/kestrel_app.h"

#include "kestrel/escaped_answers.h"
#include "kestrel/generators.h"
#include "kestrel/navigation_pictures.h"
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

// The HTML root `roothtml` as a path: below `directory` (the current one when empty) unless
// absolute; an empty key stands for that directory itself.
std::string HtmlRoot(const std::string& directory, const std::string& roothtml) {
    if (roothtml.starts_with('/')) return roothtml;
    const std::string base = directory.empty() ? "." : directory;
    return roothtml.empty() ? base : base + "/" + roothtml;
}

// Whether the pages of `answers` link their neighbours through the navigation pictures.
bool UsesNavigationPictures(const WizardAnswers& answers) {
    switch (answers.m_nScriptType) {
        case 2:
        case 3:
            return answers.m_bDataNavLinks;
        case 4:
            return answers.m_bDataNavLinks || answers.m_bCategoryNavLinks;
        default:
            return false;
    }
}

}  // namespace

int CKestrelApp::WriteScripts() {
    COutputFiles files(m_strDirectory);
    if (!Generate(m_nScriptType, EscapedAnswers(*this), files)) {
        m_strMessage = files.m_strMessage;
        return 0;
    }
    if (!UsesNavigationPictures(*this)) return 1;
    return SupplyNavigationPictures(HtmlRoot(m_strDirectory, m_strHtmlRoot), &m_strMessage);
}

std::optional<LaunchCommand> CKestrelApp::OpenOnExitCommand(const std::string& programDir,
                                                            const std::string& texted) const {
    if (!m_bOpenOnExit) return std::nullopt;
    if (m_nScriptType == 6)
        return SettingCommandIn(programDir, "notepad", {m_strProject + ".txt"}, m_strDirectory);
    return SettingCommandIn(programDir, texted, {m_strScriptFile}, m_strDirectory);
}
