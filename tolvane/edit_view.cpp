#include "tolvane/edit_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

#include "tolvane/ed_prompts.h"
#include "tolvane/ed_settings.h"
#include "tolvane/edit_rules.h"
#include "tolvane/goto_line_dlg.h"
#include "tolvane/insert_commands.h"

namespace {

// 400 twips: 1440 twips make an inch.
constexpr double kTabStopInches = 400.0 / 1440.0;

// QString::toStdString encodes as UTF-8, the encoding in which the rule functions count offsets.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

// `text` taken from the document, with the line ends that the rest of the editor expects.
QString WithLineFeeds(QString text) {
    // QTextCursor::selectedText marks line breaks with U+2029; without this replace, the rules
    // would see one long line.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

CEdView::CEdView(platform::ProfileFile& settings, IEdPrompts& prompts, QWidget* parent)
    : QPlainTextEdit(parent), m_settings(settings), m_prompts(prompts) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    font.setBold(false);
    setFont(font);
    // Converts the tab stop to pixels for this screen: at 96 logical DPI, 400 / 1440 x 96 is about
    // 26.7 pixels.
    setTabStopDistance(kTabStopInches * logicalDpiX());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
}

void CEdView::ShowDocument() {
    // setPlainText clears the undo history. The document is then marked unmodified so that the
    // loaded text does not count as an edit.
    setPlainText(QString::fromStdString(m_doc.File().Text()));
    document()->setModified(false);
}

std::string CEdView::WholeText() const {
    return Utf8(WithLineFeeds(document()->toRawText()));
}

QString CEdView::Title() const {
    return m_doc.Path().empty() ? m_untitled : QString::fromStdString(m_doc.FileName());
}

void CEdView::CollectStatements(const std::string& keyword) {
    m_statements = ::CollectStatements(WholeText(), keyword);
}

QString CEdView::CaretLine() const {
    return textCursor().block().text();
}

int CEdView::CaretLineNumber() const {
    return textCursor().blockNumber();
}

InsertContext CEdView::MakeInsertContext() {
    InsertContext ctx;
    ctx.indent = GetIndentLevel();
    ctx.todo = EdSetting(m_settings, "todo", 1) != 0;
    ctx.selection = Utf8(WithLineFeeds(textCursor().selectedText()));
    // The collector rescans the whole current text on each call and returns the refreshed
    // m_statements. It captures this, so the context must not outlive the view.
    ctx.collect = [this](std::string_view keyword) {
        CollectStatements(std::string(keyword));
        return m_statements;
    };
    return ctx;
}

void CEdView::ApplyInsert(const InsertResult& result) {
    QTextCursor cursor = textCursor();
    // The start is taken before Replace removes the selection; the inserted text begins here.
    const int start = cursor.selectionStart();
    Replace(cursor, QString::fromStdString(result.text));
    // The offset counts bytes of UTF-8 with CR LF line ends; the document counts UTF-16 units and
    // one unit per line break.
    QString before = QString::fromStdString(result.text.substr(0, result.caret));
    // Example: text "<B>\r\n</B>" with caret 5 gives before "<B>\r\n", which becomes "<B>\n" of 4
    // units, so the caret lands 4 past the start.
    before.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.setPosition(start + before.size());
    setTextCursor(cursor);
    ensureCursorVisible();
}

int CEdView::GetIndentLevel() const {
    return IndentLevel(Utf8(CaretLine()));
}

int CEdView::UpdateLineIndicator() {
    // blockNumber is 0-based; the indicator and the return value are 1-based.
    const int line = CaretLineNumber() + 1;
    emit LineTextChanged(QStringLiteral("Ln %1").arg(line));
    return line;
}

void CEdView::Replace(QTextCursor& cursor, const QString& text) {
    // The edit block makes the whole replacement a single undo step.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

bool CEdView::HandleBlockIndent(bool shift) {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return false;
    // Widens the selection to whole lines: from the start of its first block to the end of its
    // last block, minus one so that the last block's line break stays out.
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const int start = first.position();
    const int end = last.position() + last.length() - 1;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    int change = 0;
    const QString result = QString::fromStdString(
        IndentBlock(Utf8(WithLineFeeds(cursor.selectedText())), shift, change));
    Replace(cursor, result);
    cursor.setPosition(start);
    // The same lines are reselected, with the end moved by the length change that IndentBlock
    // reports, so a repeated Tab acts on them again.
    cursor.setPosition(end + change, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    return true;
}

bool CEdView::HandleAutoTab(QKeyEvent* event) {
    // With autotab at 0, nothing here handles the key and the base editor types it.
    if (EdSetting(m_settings, "autotab", 1) == 0) return false;
    QTextCursor cursor = textCursor();
    if (event->text() == QLatin1String("}")) {
        const QString line = CaretLine();
        const int column = cursor.positionInBlock();
        // The column becomes a UTF-8 byte count because BraceReplacesTab indexes the UTF-8 line.
        if (!BraceReplacesTab(Utf8(line), static_cast<std::size_t>(Utf8(line.left(column)).size())))
            return false;
        // Selects the character before the caret, so that the brace takes its place instead of
        // being added after it.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        Replace(cursor, QStringLiteral("}"));
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter inserts whatever line break and indentation AutoTabBreak derives from the caret
        // line.
        Replace(cursor, QString::fromStdString(AutoTabBreak(Utf8(CaretLine()))));
        ensureCursorVisible();
        return true;
    }
    return false;
}

void CEdView::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    bool handled = false;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Shift+Tab usually arrives as Backtab; either one counts as outdent.
        const bool outdent = shift || event->key() == Qt::Key_Backtab;
        handled = HandleBlockIndent(outdent);
        // Without a selection, outdent removes one TAB directly before the caret, if there is one,
        // and consumes the key either way. A plain Tab falls through to HandleAutoTab and then to
        // the base editor, which types it.
        if (!handled && outdent) {
            QTextCursor cursor = textCursor();
            if (cursor.positionInBlock() > 0 &&
                document()->characterAt(cursor.position() - 1) == QLatin1Char('\t')) {
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                Replace(cursor, QString());
            }
            handled = true;
        }
    }
    if (!handled) handled = HandleAutoTab(event);
    if (!handled) QPlainTextEdit::keyPressEvent(event);
    // Runs after every key, handled or not, so the indicator also follows moves made with the
    // arrow keys.
    UpdateLineIndicator();
}

void CEdView::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    UpdateLineIndicator();
}

void CEdView::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    UpdateLineIndicator();
}

void CEdView::InsertHtmlTag(const QString& tag, bool shift) {
    const TagInsertion insertion =
        HtmlTagInsertion(Utf8(tag), EdSetting(m_settings, "openclosehtml", 1) != 0, shift);
    // The caret offset goes through ApplyInsert, which converts it into document units.
    ApplyInsert({insertion.text, insertion.caret});
}

void CEdView::InsertFunctionName(const QString& name) {
    QTextCursor cursor = textCursor();
    Replace(cursor, name);
    // Example: "int()" leaves the caret between the parentheses.
    if (cursor.position() > 0 && document()->characterAt(cursor.position() - 1) == QLatin1Char(')'))
        cursor.movePosition(QTextCursor::PreviousCharacter);
    setTextCursor(cursor);
    setFocus();
}

void CEdView::GotoLine(int line) {
    // Stores the 1-based line being left; OnGoBack subtracts 1 to give GotoLine its 0-based line.
    m_nBackLine = CaretLineNumber() + 1;
    const QTextBlock block = document()->findBlockByNumber(ClampLine(line, blockCount()));
    QTextCursor cursor(block);
    // The anchor stays at the block start and the position moves to its end, so the line is
    // selected.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
    UpdateLineIndicator();
}

void CEdView::OnGotoLine() {
    CGotoLineDlg dialog(m_nGotoNumber, this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_nGotoNumber = dialog.Number();
    // The dialog takes and returns 1-based numbers, and the number is remembered for its next
    // opening.
    GotoLine(m_nGotoNumber - 1);
}

void CEdView::OnGotoError() {
    // The stored line is 1-based; -1, which is also the default when the key is absent, means the
    // last run had no error.
    const int line = m_settings.GetInt("global", "lasterrorline", -1);
    if (line == -1) {
        m_prompts.MessageBox(this, QStringLiteral("Previous script terminated without errors"),
                             IEdPrompts::Icon::kInformation);
        return;
    }
    GotoLine(line - 1);
}

void CEdView::OnBookmarkLine() {
    // Kept 0-based and shown 1-based.
    m_nBookmark = CaretLineNumber();
    emit StatusMessage(QStringLiteral("Bookmark set to line %1").arg(m_nBookmark + 1));
}

void CEdView::OnGotoBookmark() {
    if (m_nBookmark < 0) {
        m_prompts.MessageBox(this, QStringLiteral("The bookmark is empty"),
                             IEdPrompts::Icon::kInformation);
        return;
    }
    GotoLine(m_nBookmark);
}

void CEdView::OnGoBack() {
    if (m_nBackLine < 0) {
        m_prompts.MessageBox(this, QStringLiteral("The \"Back\" memory is empty"),
                             IEdPrompts::Icon::kInformation);
        return;
    }
    GotoLine(m_nBackLine - 1);
}

void CEdView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Undo"), this, &QPlainTextEdit::undo)
        ->setEnabled(document()->isUndoAvailable());
    menu.addSeparator();
    const bool selected = textCursor().hasSelection();
    menu.addAction(QStringLiteral("Cu&t"), this, &QPlainTextEdit::cut)->setEnabled(selected);
    menu.addAction(QStringLiteral("&Copy"), this, &QPlainTextEdit::copy)->setEnabled(selected);
    menu.addAction(QStringLiteral("&Paste"), this, &QPlainTextEdit::paste)->setEnabled(canPaste());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select &All"), this, &QPlainTextEdit::selectAll);
    menu.addSeparator();
    // Each action is named after its command id, which RunInsertCommand also receives.
    const std::pair<int, const char*> inserts[] = {{32773, "Insert &Database Data"},
                                                   {32847, "Insert User &Variable"}};
    for (const auto& [id, text] : inserts) {
        menu.addAction(QString::fromLatin1(text), this,
                       [this, id = id] { RunInsertCommand(id, *this, m_prompts); })
            ->setObjectName(QString::number(id));
    }
    menu.exec(event->globalPos());
}

QMimeData* CEdView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    // Copies and drags carry only plain text, with line feeds.
    data->setText(WithLineFeeds(textCursor().selectedText()));
    return data;
}

bool CEdView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void CEdView::insertFromMimeData(const QMimeData* source) {
    // Only the text of a paste or drop is inserted; other formats are ignored, and
    // canInsertFromMimeData refuses data with no text.
    if (source->hasText()) insertPlainText(source->text());
}
