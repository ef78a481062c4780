#include "kestrel/kestrel_app.h"

#include "kestrel/escaped_answers.h"
#include "kestrel/generators.h"
#include "kestrel/navigation_pictures.h"
#include "kestrel/output_files.h"

namespace {

// Runs the generator of script type `type`, a site's with `links`; 1 for a type without one.
int Generate(int type, const WizardAnswers& answers, const std::vector<FileLink>& links,
             COutputFiles& files) {
    switch (type) {
        case 1:
            return WriteSinglePageScript(answers, files);
        case 2:
            return WriteMultiPageScript(answers, links, files);
        case 3:
            return WriteBasicRelationalScript(answers, links, files);
        case 4:
            return WriteAdvancedRelationalScript(answers, links, files);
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
    // The pictures lie beside the script, and the script copies them into the HTML root on each
    // run, so that every upload sends them with the pages.
    std::vector<FileLink> links;
    if (UsesNavigationPictures(*this)) {
        const std::string directory = m_strDirectory.empty() ? "." : m_strDirectory;
        if (!SupplyNavigationPictures(directory, &m_strMessage)) return 0;
        links = NavigationPictureLinks(directory, HtmlRoot(m_strDirectory, m_strHtmlRoot));
    }
    COutputFiles files(m_strDirectory);
    if (!Generate(m_nScriptType, EscapedAnswers(*this), links, files)) {
        m_strMessage = files.m_strMessage;
        return 0;
    }
    return 1;
}

std::optional<LaunchCommand> CKestrelApp::OpenOnExitCommand(const std::string& programDir,
                                                            const std::string& texted) const {
    if (!m_bOpenOnExit) return std::nullopt;
    if (m_nScriptType == 6)
        return SettingCommandIn(programDir, "notepad", {m_strProject + ".txt"}, m_strDirectory);
    return SettingCommandIn(programDir, texted, {m_strScriptFile}, m_strDirectory);
}
