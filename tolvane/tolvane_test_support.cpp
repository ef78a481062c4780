/*
 * Implements the window-test fixture. A fake prompt object records each message and answers
 * questions from queues the test fills. The fixture owns the settings, the application and the
 * frame. Helpers click a dialog's button by object name, or answer a modal dialog from inside the
 * action that opens it.
 */
#include "tolvane/tolvane_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/fixtures/qt_test_registry.h"

void CRecordingEdPrompts::MessageBox(QWidget*, const QString& text, Icon icon,
                                     const QString& caption) {
    messages.push_back({text, icon, caption});
}

IEdPrompts::SaveAnswer CRecordingEdPrompts::AskSaveChanges(QWidget*, const QString&) {
    // Empty queues give fixed defaults: discard here, cancel for the disk question, false for the
    // deleted file, and no file from the chooser.
    if (saveAnswers.empty()) return SaveAnswer::kDiscard;
    const SaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

IEdPrompts::DiskChangeAnswer CRecordingEdPrompts::AskChangedOnDisk(QWidget*, const QString& title) {
    diskQuestions.push_back(title);
    if (diskAnswers.empty()) return DiskChangeAnswer::kCancel;
    const DiskChangeAnswer answer = diskAnswers.front();
    diskAnswers.pop_front();
    return answer;
}

bool CRecordingEdPrompts::AskSaveDeleted(QWidget*, const QString& title) {
    deletedQuestions.push_back(title);
    if (deletedAnswers.empty()) return false;
    const bool answer = deletedAnswers.front();
    deletedAnswers.pop_front();
    return answer;
}

std::optional<QString> CRecordingEdPrompts::ChooseFile(QWidget*, const QString&, bool) {
    if (files.empty()) return std::nullopt;
    const QString file = files.front();
    files.pop_front();
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<IEdPrompts::SaveChoice> CRecordingEdPrompts::ChooseSaveFile(QWidget* owner,
                                                                          const QString& filter,
                                                                          const QString& proposed) {
    proposedNames.push_back(proposed);
    const std::optional<QString> path = ChooseFile(owner, filter, true);
    if (!path) return std::nullopt;
    // Without saveFilter, the first filter of the list is chosen. For example, section(";;", 0, 0)
    // of "Scripts (*.scp);;All (*)" is "Scripts (*.scp)".
    return SaveChoice{
        *path, saveFilter.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : saveFilter};
}

TolvaneFixture::TolvaneFixture(const std::string& settingsPath)
    : settings(settingsPath.empty() ? m_dir.File("Quarn.ini") : settingsPath) {
    m_app.BuildFunctionLists();
}

CMainFrame& TolvaneFixture::Frame() {
    if (!m_frame) {
        m_frame =
            std::make_unique<CMainFrame>(m_app, settings, prompts, *frameLauncher, m_dir.Path());
        // The frame is made, shown and marked started on the first call only; later calls return
        // the same frame.
        m_frame->show();
        m_frame->SetStarted();
    }
    return *m_frame;
}

CMainFrame& TolvaneFixture::Start(const QStringList& commandLine) {
    // Replaces any frame made before and leaves start-up to CMainFrame::Start, including opening
    // the files of the command line.
    m_frame = std::make_unique<CMainFrame>(m_app, settings, prompts, *frameLauncher, m_dir.Path());
    m_frame->Start(commandLine);
    return *m_frame;
}

void TolvaneFixture::Put(const std::string& name, std::string_view bytes) const {
    QVERIFY(fixtures::WriteTextFile(m_dir.File(name), bytes, nullptr));
}

void Click(QWidget* dialog, const char* id) {
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(id));
    // QVERIFY in a void helper returns from the helper only; the failure is still recorded for the
    // running test.
    QVERIFY(button);
    button->click();
}

void AnswerModal(const std::function<void(QWidget*)>& answer, const std::function<void()>& action) {
    bool answered = false;
    std::function<void()> poll;
    poll = [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answered = true;
            answer(modal);
        } else {
            QTimer::singleShot(10, poll);
        }
    };
    // The poll is queued before action runs, because action blocks in the dialog's event loop. The
    // poll retries every 10 ms until a modal widget is up, then hands it to answer. If action
    // returns before any modal has appeared, answered is still false and the check fails.
    QTimer::singleShot(0, poll);
    action();
    QVERIFY(answered);
}
