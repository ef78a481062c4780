// The editor frame's preview: the page selector's list, the preview file written for the selected
// page, the browser started on it, and the refresh by the timer or on the focus loss.
#include <QComboBox>
#include <QStatusBar>
#include <filesystem>

#include "shared/launcher.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/edit_rules.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/editor_frame_ids.h"
#include "tolvane/insert_statements.h"
#include "tolvane/preview_extractor.h"

using namespace editor_frame;

void CMainFrame::FillPreviewSelector() {
    m_previewSelector->clear();
    if (!IsEditorViewActive()) return;
    for (const std::string& statement : CollectStatements(ActiveView()->WholeText(), "&html"))
        m_previewSelector->addItem(FromBytes(TextBetweenQuotes(statement)));
}

CMainFrame::PreviewResult CMainFrame::BuildPreview(bool browser) {
    if (!IsEditorViewActive()) return PreviewResult::kDone;
    if (m_previewSelector->currentIndex() < 0) return PreviewResult::kNoPageSelected;
    CPreviewExtractor extractor;
    if (!extractor.BuildPage(ActiveView()->WholeText(),
                             ToBytes(m_previewSelector->currentText()))) {
        m_previewSelector->clear();
        return PreviewResult::kPageNotFound;
    }
    const std::string project = m_settings.GetString("global", "defprofile", "default");
    std::error_code error;
    const std::string directory =
        PreviewDirectory(std::filesystem::current_path(error).string(), m_programDir, project,
                         m_settings.GetString(project, "roothtml", "html"));
    const bool refreshing = AutoRefreshMode(m_settings) == kRefreshEvery4Seconds;
    const std::string file =
        m_preview.Write(directory, extractor.Output().GetWrittenText(), refreshing);
    if (file.empty() || !browser) return PreviewResult::kDone;
    const LaunchCommand command =
        BrowserCommandIn(m_programDir, m_settings.GetString("global", "webb", ""), file);
    if (m_browserWatch.Launch(m_launcher, command) == 0)
        m_prompts.MessageBox(
            this,
            QStringLiteral("Error- web browser could not be run. Check Quarn program settings."),
            IEdPrompts::Icon::kStop);
    m_bBrowserStarted = true;
    return PreviewResult::kDone;
}

// Nobody asked for this refresh: a box would take the keyboard from what the user is doing (a
// dialog just opened is what deactivated the frame), so the fault goes to the status bar.
void CMainFrame::AutoRefreshPreview() {
    if (BuildPreview(false) == PreviewResult::kPageNotFound)
        statusBar()->showMessage(kPageNotFound);
}

void CMainFrame::OnPreviewTimer() {
    if (AutoRefreshMode(m_settings) == kRefreshEvery4Seconds) AutoRefreshPreview();
}
