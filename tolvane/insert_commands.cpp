/*
 * Lists every command of the Insert menu, its HTML submenu and the Process HTML tool in one table,
 * and uses that table both to build the menus and to run a command by id. AddInsertCommands walks
 * the table in order, hands each entry to the caller's add callback and sets its status tip.
 * RunInsertCommand finds the entry, builds the context and services once, and dispatches to the
 * dialog or wizard for that id. A command yields a tag, handed to the view's tag routine with the
 * shift state, or an InsertResult applied to the view; Process HTML applies its own results
 * through a callback.
 */
#include "tolvane/insert_commands.h"

#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <string>

#include "shared/odbc_info.h"
#include "shared/widgets/ui_text.h"
#include "tolvane/decision_wiz.h"
#include "tolvane/ed_prompts.h"
#include "tolvane/html_tag_dlgs.h"
#include "tolvane/html_tag_text.h"
#include "tolvane/insert_data_dlgs.h"
#include "tolvane/insert_other_dlgs.h"
#include "tolvane/insert_pickers.h"
#include "tolvane/insert_target.h"
#include "tolvane/onetomany_wiz.h"

namespace {

using Menu = InsertCommand::Menu;

// Menu order is table order, and the last field asks for a separator before the entry; HTML
// entries carry no prompt, so their status tip is built from the menu text.
constexpr InsertCommand kCommands[] = {
    {32771, "Database &Connection", "Alt+C", "Insert database connection", Menu::kInsert, false},
    {32772, "Rec&ordset", "Alt+O", "Insert database recordset", Menu::kInsert, false},
    {32834, "\"One To &Many\" Recordset", "Alt+M", "Insert \"one to many\" database recordset",
     Menu::kInsert, false},
    {32773, "Database &Data", "Alt+D", "Insert database data", Menu::kInsert, false},
    {32849, "New &User Variable", "Alt+U", "Insert user variable definition", Menu::kInsert, true},
    {32851, "Data Assig&n", "Alt+N", "Insert data assign", Menu::kInsert, false},
    {32847, "Varia&ble Data", "Alt+B", "Insert variable data", Menu::kInsert, false},
    {32844, "D&ata Decision", "Alt+A", "Insert data decision", Menu::kInsert, false},
    {32806, "Def&sub Function", "Alt+S", "Insert new subroutine", Menu::kInsert, true},
    {32807, "&Gosub Function", "Alt+G", "Insert gosub function", Menu::kInsert, false},
    {32787, "HTML &Page", "Alt+L", "Insert new HTML page", Menu::kInsert, true},
    {32798, "E-Ma&il", "Alt+Q", "Insert e-mail", Menu::kInsert, false},
    {32774, "<HT&ML>", "", nullptr, Menu::kHtml, false},
    {32775, "<HEA&D>", "", nullptr, Menu::kHtml, false},
    {32786, "<TITL&E>", "", nullptr, Menu::kHtml, false},
    {32776, "<BOD&Y>", "", nullptr, Menu::kHtml, false},
    {32778, "<&FONT>", "", nullptr, Menu::kHtml, true},
    {32824, "<&B>", "", nullptr, Menu::kHtml, false},
    {32825, "<&I>", "", nullptr, Menu::kHtml, false},
    {32782, "<&P>", "", nullptr, Menu::kHtml, false},
    {32781, "<B&R>", "", nullptr, Menu::kHtml, false},
    {32823, "<&HR>", "", nullptr, Menu::kHtml, false},
    {32819, "<&CENTER>", "", nullptr, Menu::kHtml, false},
    {32784, "<IM&G SRC=\"\">", "", nullptr, Menu::kHtml, true},
    {32785, "<&A HREF=\"\">", "", nullptr, Menu::kHtml, false},
    {32777, "<&TABLE>", "", nullptr, Menu::kHtml, true},
    {32820, "<&OL>", "", nullptr, Menu::kHtml, false},
    {32821, "<&UL>", "", nullptr, Menu::kHtml, false},
    {32822, "<&LI>", "", nullptr, Menu::kHtml, false},
    {32797, "Process &HTML", "", "Process selected text as HTML", Menu::kTools, true},
};

// The tag an HTML command's menu text names: the text without its access key mark.
std::string TagOf(const InsertCommand& command) {
    // Removes every '&', so "<HT&ML>" becomes "<HTML>" and <IM&G SRC=""> becomes <IMG SRC="">.
    std::string tag = command.text;
    std::erase(tag, '&');
    return tag;
}

// The status-bar prompt of `command`.
QString InsertCommandPrompt(const InsertCommand& command) {
    // For example, "<&B>" with no prompt gives "Insert <B> tag. Press shift to insert closing
    // tag."
    return QString::fromUtf8(command.prompt != nullptr ? command.prompt
                                                       : HtmlTagPrompt(TagOf(command)).c_str());
}

}  // namespace

std::span<const InsertCommand> InsertCommands() {
    return kCommands;
}

// Matches only HTML entries, by exact text once the access-key mark is removed, so "<B>" gives
// 32824; any other text gives 0.
int InsertCommandForTag(const QString& tag) {
    for (const InsertCommand& command : kCommands)
        if (command.menu == Menu::kHtml && tag == QString::fromStdString(TagOf(command)))
            return command.id;
    return 0;
}

void AddInsertCommands(QMenu* insert, QMenu* tools,
                       const std::function<QAction*(QMenu*, const InsertCommand&)>& add) {
    QMenu* html = nullptr;
    for (const InsertCommand& command : kCommands) {
        QMenu* menu = command.menu == Menu::kTools ? tools : insert;
        if (command.menu == Menu::kHtml) {
            // The HTML submenu is made at the first HTML entry, after a separator in the Insert
            // menu, so it appears where the HTML entries stand in the table.
            if (html == nullptr) {
                insert->addSeparator();
                html = insert->addMenu(QStringLiteral("&HTML"));
            }
            menu = html;
        }
        // No separator goes into a menu that is still empty, so a menu never starts with one.
        if (command.separatorBefore && !menu->isEmpty()) menu->addSeparator();
        // The callback must return an action, since its status tip is set at once.
        QAction* action = add(menu, command);
        action->setStatusTip(InsertCommandPrompt(command));
    }
}

void RunInsertCommand(int id, IInsertTarget& view, IEdPrompts& edPrompts) {
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [id](const InsertCommand& c) { return c.id == id; });
    // An unknown id does nothing, and returns before any context or service is made.
    if (command == std::end(kCommands)) return;
    // Shift is read from the keyboard when the command runs.
    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    QWidget* const parent = view.Widget();
    const InsertContext ctx = view.MakeInsertContext();
    // These services live on the stack for this one command and are made even for plain tags.
    CEdWizardPrompts prompts(edPrompts);
    COdbcInfo catalog;
    InsertServices services{view.Memory(), catalog, prompts};
    CDialogPickers pickers(ctx, services);
    std::optional<InsertResult> result;
    std::optional<std::string> tag;
    switch (id) {
        case 32771:
            result = InsertDataSource(parent, ctx, services);
            break;
        case 32772:
            result = InsertRecordset(parent, ctx, services);
            break;
        case 32834:
            result = RunOneToManyWizard(parent, ctx, services);
            break;
        case 32773:
            result = InsertDatabaseData(parent, ctx, services);
            break;
        case 32849:
            result = InsertUserVariable(parent, ctx);
            break;
        case 32851:
            result = InsertDataAssign(parent, ctx, services);
            break;
        case 32847:
            result = InsertVariableData(parent, ctx, prompts);
            break;
        case 32844:
            result = RunDataDecisionWizard(parent, ctx, services, pickers);
            break;
        case 32806:
            result = InsertDefsub(parent, ctx);
            break;
        case 32807:
            result = InsertGosub(parent, ctx, prompts);
            break;
        case 32787:
            result = InsertHtmlPage(parent, ctx, services);
            break;
        case 32798:
            result = InsertEmail(parent, ctx, services);
            break;
        case 32797:
            // Process HTML applies each processed result to the view itself, so neither result nor
            // tag is set here.
            ProcessHtmlSelection(parent, ctx, prompts, [&view](const InsertResult& processed) {
                view.ApplyInsert(processed);
            });
            break;
        case 32778:
            tag = RunFontTagCommand(parent, shift);
            break;
        case 32784:
            tag = RunImageTagCommand(parent);
            break;
        case 32785:
            tag = RunHyperlinkCommand(parent, shift, ctx);
            break;
        case 32777:
            result = RunTableCommand(parent, ctx);
            break;
        default:
            // Any HTML id not handled above is looked up among the plain tags; an id found in
            // neither leaves both tag and result empty.
            for (const HtmlTagCommand& plain : PlainHtmlTagCommands())
                if (plain.id == id) tag = std::string(plain.tag);
            break;
    }
    // The shift state goes along with the tag to the view's tag routine.
    if (tag) view.InsertHtmlTag(FromBytes(*tag), shift);
    if (result) view.ApplyInsert(*result);
    // Focus returns to the view's widget after every command, including after Cancel.
    parent->setFocus();
}
