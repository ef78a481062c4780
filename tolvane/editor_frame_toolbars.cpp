// The editor frame's three toolbars: the main one with the preview-page selector, the HTML tags
// and the script functions, each button inserting into the active view.
#include <QAction>
#include <QApplication>
#include <QComboBox>

#include "shared/widgets/toolbar_ex.h"
#include "tolvane/edit_view.h"
#include "tolvane/editor_frame.h"
#include "tolvane/editor_frame_ids.h"
#include "tolvane/insert_commands.h"
#include "tolvane/toolbar_icons.h"

using namespace editor_frame;

namespace {

constexpr int kHtmlToolBar = 59397;
constexpr int kScriptToolBar = 59398;

// Buttons of the HTML and script function toolbars: what each inserts.
constexpr const char* kHtmlButtons[] = {
    "<B>",     "<I>",  "<U>",  "<P>", "<BR>", "<A HREF=\"\">", "<IMG SRC=\"\">",
    "<TABLE>", "<TR>", "<TD>", "<H>"};
constexpr const char* kScriptButtons[] = {"&html()",   "&if()",     "&else",  "&foreachrow()",
                                          "&defvar()", "&assign()", "&sql()", "&include()"};

}  // namespace

void CMainFrame::CreateToolBars() {
    const auto addBar = [this](int id, const QString& title, Qt::ToolBarArea area) {
        // Each bar is kept in m_toolBars under its id, which the toggle loop at the end looks up.
        auto* bar = new CToolBarEx(title, QString::number(id), this);
        addToolBar(area, bar);
        m_toolBars[id] = bar;
        return bar;
    };
    CToolBarEx* main = addBar(kMainToolBar, QStringLiteral("Main Toolbar"), Qt::TopToolBarArea);
    // All nine commands get their icons before any of them is added as a button.
    for (int id : {57600, 57601, 57603, 57635, 57634, 57637, 32857, 32858, 57664})
        Command(id)->setIcon(ToolBarIcon(id));
    for (int id : {57600, 57601, 57603})
        main->AddButton(Command(id));
    main->addSeparator();
    for (int id : {57635, 57634, 57637})
        main->AddButton(Command(id));
    main->addSeparator();
    // This adds an action under kPreviewSelector, the id that InsertControl below is given
    // together with the preview selector.
    main->AddButton(AddCommand(nullptr, kPreviewSelector, QStringLiteral("Preview page")));
    main->AddButton(Command(32857));
    main->AddButton(Command(32858));
    main->addSeparator();
    main->AddButton(Command(57664));
    main->InsertControl(m_preview.Selector(), kPreviewSelector, 145, 200);

    // The break puts the HTML bar on a new row below the main bar.
    addToolBarBreak(Qt::TopToolBarArea);
    CToolBarEx* html =
        addBar(kHtmlToolBar, QStringLiteral("HTML Tags Toolbar"), Qt::TopToolBarArea);
    for (const char* tag : kHtmlButtons) {
        const QString text = QString::fromLatin1(tag);
        // The label is the tag's first word closed with '>'. For example, '<A HREF="">' gives
        // '<A>' and '<IMG SRC="">' gives '<IMG>', while '<B>' loses its '>' and gets it back as
        // '<B>'.
        auto* action = new QAction(
            text.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('>')) + QLatin1Char('>'), this);
        // The object name and the tooltip keep the full tag.
        action->setObjectName(text);
        action->setToolTip(text);
        // A tag with an Insert command runs it (FONT, IMG, A HREF and TABLE ask in a dialog).
        connect(action, &QAction::triggered, this, [this, text, id = InsertCommandForTag(text)] {
            InsertIntoActiveView([&](CEdView& view) {
                // The insert command is looked up once, when the button is made. An id of 0 means
                // the tag has none and is inserted as text, with whether Shift is held passed
                // along.
                if (id != 0)
                    RunInsertCommand(id, view, m_prompts);
                else
                    view.InsertHtmlTag(text, QApplication::keyboardModifiers() & Qt::ShiftModifier);
            });
        });
        html->AddButton(action);
    }
    CToolBarEx* script =
        addBar(kScriptToolBar, QStringLiteral("Script Functions Toolbar"), Qt::LeftToolBarArea);
    for (const char* name : kScriptButtons) {
        const QString text = QString::fromLatin1(name);
        // "&&" shows the ampersand instead of making a mnemonic of it.
        auto* action =
            new QAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        // The object name and the inserted text keep the single '&' of the name.
        action->setObjectName(text);
        connect(action, &QAction::triggered, this, [this, text] {
            InsertIntoActiveView([&](CEdView& view) { view.InsertFunctionName(text); });
        });
        script->AddButton(action);
    }

    // The main bar's command shares the bar's id; commands 32809 and 32810 switch the HTML and
    // script bars.
    const std::pair<int, int> toggles[] = {
        {kMainToolBar, kMainToolBar}, {32809, kHtmlToolBar}, {32810, kScriptToolBar}};
    for (const auto& [commandId, barId] : toggles) {
        QAction* toggle = m_toolBars[barId]->toggleViewAction();
        QAction* command = Command(commandId);
        command->setCheckable(true);
        command->setChecked(true);
        // Triggering the command triggers the bar's own view toggle. Every change in the bar's
        // visibility sets the check mark back, so a bar hidden by other means also unchecks its
        // command.
        connect(command, &QAction::triggered, toggle, &QAction::trigger);
        connect(m_toolBars[barId], &QToolBar::visibilityChanged, command, &QAction::setChecked);
    }
}
