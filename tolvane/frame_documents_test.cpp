// The editor frame's documents: saved under a name the dialogs complete, asked about before they
// close or when their file was deleted, and the recent-file list's menu.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>

#include "tests/fixtures/qt_test_registry.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/encode_script_dlg.h"
#include "tolvane/tolvane_test_support.h"

class UiFrameDocumentsTest : public QObject {
    Q_OBJECT
private slots:
    // A document whose file another program deleted: saving says so (not that the file changed)
    // and offers to save it again; Cancel writes nothing, and once saved the file is the
    // document's again.
    void SavingADeletedFileOffersToSaveItAgain() {
        TolvaneFixture f;
        f.Put("x.scp", "mine");
        CMainFrame& frame = f.Frame();
        CEdView* view = frame.OpenDocument(QString::fromStdString(f.File("x.scp")));
        QVERIFY(view);
        view->moveCursor(QTextCursor::End);
        view->insertPlainText(QStringLiteral("2"));
        QVERIFY(std::filesystem::remove(f.File("x.scp")));

        QVERIFY(!frame.SaveDocument(view, false));
        QCOMPARE(f.prompts.deletedQuestions, std::vector<QString>{QStringLiteral("x.scp")});
        QVERIFY(!std::filesystem::exists(f.File("x.scp")));
        QVERIFY(view->document()->isModified());

        f.prompts.deletedAnswers = {true};
        QVERIFY(frame.SaveDocument(view, false));
        QCOMPARE(fixtures::ReadTextFile(f.File("x.scp")), std::string("mine2"));
        QVERIFY(frame.SaveDocument(view, false));
        QCOMPARE(f.prompts.deletedQuestions.size(), std::size_t(2));
        QVERIFY(f.prompts.diskQuestions.empty());
    }

    // Save As proposes the document's name; a name typed without an extension under the script
    // filter gets ".scp", so that the filter lists the file afterwards.
    void SaveAsAddsTheExtensionOfTheChosenFilter() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        CEdView* view = frame.NewDocument();
        view->insertPlainText(QStringLiteral("a"));
        f.prompts.files = {QString::fromStdString(f.File("ins"))};
        frame.Command(57604)->trigger();
        QCOMPARE(f.prompts.proposedNames, std::vector<QString>{QStringLiteral("Script1.scp")});
        QCOMPARE(fixtures::ReadTextFile(f.File("ins.scp")), std::string("a"));
        QVERIFY(!std::filesystem::exists(f.File("ins")));
        QCOMPARE(view->Title(), QStringLiteral("ins.scp"));

        // Under "All Files" the name stays as typed; the dialog opened on the document's path.
        f.prompts.files = {QString::fromStdString(f.File("plain"))};
        f.prompts.saveFilter = QStringLiteral("All Files (*)");
        frame.Command(57604)->trigger();
        QCOMPARE(f.prompts.proposedNames.back(), QString::fromStdString(f.File("ins.scp")));
        QCOMPARE(fixtures::ReadTextFile(f.File("plain")), std::string("a"));

        // The encode dialog's output browser: a save dialog, ".sce" added the same way.
        f.prompts.saveFilter.clear();
        f.prompts.files = {QStringLiteral("/chosen/out")};
        CEncodeScriptDlg dialog(CEncodePaths{}, f.prompts);
        Click(&dialog, "1024");
        QCOMPARE(f.prompts.proposedNames.back(), QStringLiteral("script1.sce"));
        QCOMPARE(dialog.Paths().output, std::string("/chosen/out.sce"));
    }

    // The platform's save dialog: it opens on the proposed name and gives a bare name the
    // chosen filter's extension itself (so that it asks before overwriting that file).
    void TheSaveDialogProposesAndAddsTheExtension() {
        TolvaneFixture f;
        CQtEdPrompts prompts;
        std::optional<IEdPrompts::SaveChoice> chosen;
        AnswerModal(
            [&](QWidget* dialog) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                QCOMPARE(name->text(), QStringLiteral("Script1.scp"));
                name->setText(QString::fromStdString(f.File("ins")));
                QMetaObject::invokeMethod(dialog, "accept");
            },
            [&] {
                chosen = prompts.ChooseSaveFile(
                    nullptr, QStringLiteral("Script Files (*.scp);;All Files (*)"),
                    QStringLiteral("Script1.scp"));
            });
        QVERIFY(chosen);
        QCOMPARE(chosen->path, QString::fromStdString(f.File("ins.scp")));
        QCOMPARE(chosen->filter, QStringLiteral("Script Files (*.scp)"));
    }

    void ClosingAskesToSaveModifiedDocuments() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        CEdView* view = frame.NewDocument();
        view->insertPlainText(QStringLiteral("text"));
        f.prompts.saveAnswers = {IEdPrompts::SaveAnswer::kCancel};
        QVERIFY(!frame.close());
        QCOMPARE(frame.MdiArea()->subWindowList().size(), 1);
        f.prompts.saveAnswers = {IEdPrompts::SaveAnswer::kSave};
        f.prompts.files = {QString::fromStdString(f.File("saved.scp"))};
        QVERIFY(frame.close());
        QCOMPARE(fixtures::ReadTextFile(f.File("saved.scp")), std::string("text"));
        QCOMPARE(f.settings.GetString("Recent File List", "File1", ""), f.File("saved.scp"));
    }

    // The caption names the active document; a maximised one names itself in brackets.
    // A recent file that is gone is reported and leaves the list; one that still exists but
    // cannot be opened stays.
    void ARecentFileGoneFromTheDiskLeavesTheList() {
        TolvaneFixture f;
        f.Put("kept.scp", "k");
        std::filesystem::create_directory(f.File("dir.scp"));
        QVERIFY(f.settings.WriteString("Recent File List", "File1", f.File("gone.scp")));
        QVERIFY(f.settings.WriteString("Recent File List", "File2", f.File("dir.scp")));
        QVERIFY(f.settings.WriteString("Recent File List", "File3", f.File("kept.scp")));
        CMainFrame& frame = f.Frame();
        frame.findChild<QAction*>(QStringLiteral("57616"))->trigger();
        QCOMPARE(f.prompts.messages.size(), std::size_t(1));
        QVERIFY(f.prompts.messages[0].text.startsWith(QStringLiteral("Unable to open ") +
                                                      QString::fromStdString(f.File("gone.scp"))));
        QCOMPARE(f.settings.GetString("Recent File List", "File1", ""), f.File("dir.scp"));
        QCOMPARE(f.settings.GetString("Recent File List", "File2", ""), f.File("kept.scp"));
        QCOMPARE(f.settings.GetString("Recent File List", "File3", "none"), std::string("none"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(frame.findChild<QAction*>(QStringLiteral("57616"))->text(),
                 QStringLiteral("&1 ") + QString::fromStdString(f.File("dir.scp")));

        frame.findChild<QAction*>(QStringLiteral("57616"))->trigger();
        QCOMPARE(f.prompts.messages.size(), std::size_t(2));
        QCOMPARE(f.settings.GetString("Recent File List", "File1", ""), f.File("dir.scp"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(frame.findChildren<QAction*>(QStringLiteral("57616")).size(), 1);
    }
};

QUARN_QT_TEST(UiFrameDocumentsTest)
#include "frame_documents_test.moc"
