/*
 * Writes the selected &html page of the active text to the preview file and can open the browser
 * on it, both for the menu commands and for automatic refreshes. FillSelector fills the combo from
 * the text. Build reads the selection, extracts the page with CPreviewExtractor, writes it through
 * m_file into the project's preview directory and may launch the browser. RunCommand wraps Build
 * with a wait cursor and message boxes, while AutoRefresh sends faults to the status bar instead.
 * m_bBrowserStarted links Build to FrameDeactivated, so the focus loss caused by the browser's own
 * window is skipped once.
 */
#include "tolvane/preview_controller.h"

#include <QApplication>
#include <QComboBox>
#include <filesystem>

#include "shared/launcher.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/ed_settings.h"
#include "tolvane/edit_rules.h"
#include "tolvane/editor_frame_ids.h"
#include "tolvane/insert_statements.h"
#include "tolvane/preview_extractor.h"

namespace {

// The timer ticks all the time. OnTimer checks the mode on each tick, so a changed `autrefresh`
// setting takes effect without a restart.
constexpr int kRefreshMs = 4000;

// The selector, which refills its list as the list opens.
class CPreviewSelector : public QComboBox {
public:
    explicit CPreviewSelector(std::function<void()> refill) : m_refill(std::move(refill)) {}
    void showPopup() override {
        // Refilled just before the list drops down, so it matches the current text rather than the
        // text at the last refill.
        m_refill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refill;
};

}  // namespace

CPreviewController::CPreviewController(Frame frame, platform::ProfileFile& settings,
                                       IEdPrompts& prompts, ILauncher& launcher,
                                       std::string programDir)
    : m_frame(std::move(frame)),
      m_settings(settings),
      m_prompts(prompts),
      m_launcher(launcher),
      m_programDir(std::move(programDir)),
      m_selector(new CPreviewSelector([this] { FillSelector(); })),
      m_browserWatch([this](const QString& message) {
          m_prompts.MessageBox(m_frame.owner, message, IEdPrompts::Icon::kStop);
      }) {
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(&m_timer, &QTimer::timeout, this, &CPreviewController::OnTimer);
    m_timer.start(kRefreshMs);
}

void CPreviewController::FillSelector() {
    m_selector->clear();
    const std::optional<std::string> text = m_frame.activeText();
    if (!text) return;
    // Each entry is the text between the statement's quotes, and Build later passes it back to the
    // extractor as the page name.
    for (const std::string& statement : CollectStatements(*text, "&html"))
        m_selector->addItem(FromBytes(TextBetweenQuotes(statement)));
}

CPreviewController::Result CPreviewController::Build(bool browser) {
    const std::optional<std::string> text = m_frame.activeText();
    if (!text) return Result::kDone;
    // The index is -1 after a clear or an explicit unset, and Build then refuses before extracting
    // anything.
    if (m_selector->currentIndex() < 0) return Result::kNoPageSelected;
    CPreviewExtractor extractor;
    if (!extractor.BuildPage(*text, ToBytes(m_selector->currentText()))) {
        // Clearing means the next Build reports kNoPageSelected until the list is opened and
        // refilled.
        m_selector->clear();
        return Result::kPageNotFound;
    }
    const std::string project = m_settings.GetString("global", "defprofile", "default");
    std::error_code error;
    // The error_code overload does not throw. On failure it yields an empty path, and that is what
    // gets passed on.
    const std::string directory =
        PreviewDirectory(std::filesystem::current_path(error).string(), m_programDir, project,
                         m_settings.GetString(project, "roothtml", "html"));
    const bool refreshing = AutoRefreshMode(m_settings) == kRefreshEvery4Seconds;
    const std::string file =
        m_file.Write(directory, extractor.Output().GetWrittenText(), refreshing);
    // An empty name means nothing was written, so there is no file for the browser to open.
    if (file.empty() || !browser) return Result::kDone;
    const LaunchCommand command =
        BrowserCommandIn(m_programDir, m_settings.GetString("global", "webb", ""), file);
    if (m_browserWatch.Launch(m_launcher, command) == 0)
        m_prompts.MessageBox(
            m_frame.owner,
            QStringLiteral("Error- web browser could not be run. Check Quarn program settings."),
            IEdPrompts::Icon::kStop);
    // This is set whenever a launch was tried, so the deactivation that follows refreshes nothing.
    m_bBrowserStarted = true;
    return Result::kDone;
}

void CPreviewController::RunCommand(bool browser) {
    // The cursor is restored before any box appears, so a box never shows the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result result = Build(browser);
    QApplication::restoreOverrideCursor();
    if (result == Result::kNoPageSelected)
        m_prompts.MessageBox(m_frame.owner,
                             QStringLiteral("Error- no HTML page selected in preview list box."),
                             IEdPrompts::Icon::kExclamation);
    else if (result == Result::kPageNotFound)
        m_prompts.MessageBox(m_frame.owner, editor_frame::kPageNotFound,
                             IEdPrompts::Icon::kExclamation);
}

void CPreviewController::FrameDeactivated() {
    if (AutoRefreshMode(m_settings) == kRefreshOnFocusLoss && !m_bBrowserStarted) AutoRefresh();
    // This is cleared on every deactivation, so only the first one after a launch is skipped.
    m_bBrowserStarted = false;
}

void CPreviewController::OnTimer() {
    if (AutoRefreshMode(m_settings) == kRefreshEvery4Seconds) AutoRefresh();
}

void CPreviewController::AutoRefresh() {
    // Only a missing page is reported. With no selection, the automatic refresh stays silent.
    if (Build(false) == Result::kPageNotFound) m_frame.statusMessage(editor_frame::kPageNotFound);
}
