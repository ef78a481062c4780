// Every window and menu of tolvane can be worked with Alt and a letter: each labelled control and
// menu entry has an access key, and no two shown together share one. Wizards are walked page by
// page.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <functional>
#include <memory>

#include "shared/widgets/driver_dlg.h"
#include "tests/fixtures/access_keys.h"
#include "tests/fixtures/qt_test_registry.h"
#include "tolvane/datacon_wiz.h"
#include "tolvane/decision_wiz.h"
#include "tolvane/edit_view.h"
#include "tolvane/encode_script_dlg.h"
#include "tolvane/find_replace_dlg.h"
#include "tolvane/goto_line_dlg.h"
#include "tolvane/html_tag_dlgs.h"
#include "tolvane/insert_data_dlgs.h"
#include "tolvane/insert_other_dlgs.h"
#include "tolvane/insert_var_dlg.h"
#include "tolvane/onetomany_wiz.h"
#include "tolvane/settings_dlg.h"
#include "tolvane/tool_windows.h"
#include "tolvane/wizard_test_support.h"

// The problems of the editing view's context menu, which is made when the right button asks.
QStringList ContextMenuProblems(CEdView& view) {
    // The list starts with a failure, so it stands unless the timer below finds an open popup menu
    // and replaces it with that menu's own problems.
    QStringList problems{"the context menu did not open"};
    // The zero-delay timer is queued before the event is sent, so it runs at the first event-loop
    // pass after that; it finds the menu only if one is then the active popup, and hiding the menu
    // closes it again.
    QTimer::singleShot(0, [&problems] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            problems = fixtures::AccessKeyProblems(*menu);
            menu->hide();
        }
    });
    // A right click is mimicked at (5, 5) in the viewport, with the global position mapped from
    // it, as the mouse would report.
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    // The lambda wrote through a reference, so after sendEvent returns this holds the menu's
    // problems or the placeholder failure.
    return problems;
}

class UiTolvaneAccessKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Problems from every window, menu and wizard are gathered into one list and checked once at
    // the end, so a single run lists all of them.
    void EveryWindowAndMenuHasItsOwnKeys() {
        TolvaneFixture f;
        CMainFrame& frame = f.Frame();
        // The menus differ without a document and with one.
        QStringList problems = fixtures::AccessKeyProblems(frame);
        // With a document open, the frame's menus are checked again and the active view exists for
        // its context menu.
        frame.NewDocument();
        problems << fixtures::AccessKeyProblems(frame) << ContextMenuProblems(*frame.ActiveView());
        // Fakes stand in for the catalog, prompts, pickers and data memory that the data dialogs
        // and wizards take; the context comes from an empty collector.
        FakeCatalog catalog;
        RecordingPrompts prompts;
        QueuedPickers pickers;
        DataMemory memory;
        InsertServices services{memory, catalog, prompts};
        const InsertContext ctx = ContextOf(CollectorOf({}));
        using Mode = CFindReplaceDlg::Mode;
        using Make = std::function<std::unique_ptr<QWidget>()>;
        // Factories rather than objects, so each window is made, checked and destroyed in turn:
        // the temporary unique_ptr dies at the end of its statement in the loop below.
        const Make windows[] = {
            [&] { return std::make_unique<CFindReplaceDlg>(Mode::kFind, &frame); },
            [&] { return std::make_unique<CFindReplaceDlg>(Mode::kReplace, &frame); },
            [&] { return std::make_unique<CGotoLineDlg>(1, &frame); },
            [&] { return std::make_unique<CSettingsDlg>(CEdOptions{}, &frame); },
            [&] { return std::make_unique<CEncodeScriptDlg>(CEncodePaths{}, f.prompts, &frame); },
            [&] { return std::make_unique<CFontTagDlg>(&frame); },
            [&] { return std::make_unique<CImageTagDlg>(&frame); },
            [&] { return std::make_unique<CHyperlinkDlg>(&frame, std::vector<std::string>{}); },
            [&] { return std::make_unique<CTableDlg>(&frame); },
            [&] { return std::make_unique<CRecordsetDlg>(&frame, ctx, services); },
            [&] { return std::make_unique<CInsertDataDlg>(&frame, ctx, services, true); },
            [&] { return std::make_unique<CDataFormatDlg>(&frame, DataFormat::kDate); },
            [&] { return std::make_unique<CNewVariableDlg>(&frame); },
            [&] { return std::make_unique<CInsertVarDlg>(&frame, ctx, prompts); },
            [&] { return std::make_unique<CDataAssignDlg>(&frame, ctx, services); },
            [&] { return std::make_unique<CHtmlPageDlg>(&frame, ctx, services); },
            [&] { return std::make_unique<CSubroutineDlg>(&frame); },
            [&] { return std::make_unique<CGosubDlg>(&frame, std::vector<std::string>{}); },
            [&] { return std::make_unique<CEmailDlg>(&frame, ctx, services); },
            [&] { return std::make_unique<CDriverDlg>(&frame, QStringList{"SQLite3"}); },
        };
        // Wizards are kept apart because their access keys are checked page by page, not only on
        // the page shown first.
        const std::function<std::unique_ptr<QWizard>()> wizards[] = {
            [&] { return std::make_unique<CDataconWiz>(&frame, catalog, prompts); },
            [&] { return std::make_unique<CIfWiz>(&frame, ctx, services, pickers); },
            [&] { return std::make_unique<COne2manyrsWiz>(&frame, ctx, services); },
        };
        // The frame's two tool windows are checked as they stand, without being made anew.
        problems << fixtures::AccessKeyProblems(*frame.ScriptFuncWnd())
                 << fixtures::AccessKeyProblems(*frame.HtmlTagsWnd());
        for (const Make& make : windows)
            problems << fixtures::AccessKeyProblems(*make());
        for (const auto& make : wizards)
            problems << fixtures::AccessKeyProblemsOnEveryPage(*make());
        QVERIFY2(fixtures::NoAccessKeyProblems(problems),
                 "the access key problems are listed above");
    }
};

// Registers the test class with the project's Qt test runner.
QUARN_QT_TEST(UiTolvaneAccessKeysTest)
#include "access_keys_test.moc"
