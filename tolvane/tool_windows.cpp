/*
 * Shows a list of strings in a small tool dialog. It reports a double-clicked entry through
 * Chosen. Escape and the close box hide the dialog instead of closing it, and both emit Closed.
 * The two subclasses fill the list once from their constructors: one with script and math function
 * names, the other with HTML tag texts.
 */
#include "tolvane/tool_windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shared/widgets/caption_width.h"
#include "tolvane/ed_app.h"

CToolListWnd::CToolListWnd(const QString& title, const QString& tip, QWidget* owner)
    // A close box alone, as a tool window has: no minimise or maximise buttons taking the
    // caption's room.
    : QDialog(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_list(new QListWidget(this)) {
    setWindowTitle(title);
    setMinimumWidth(CaptionWidth(*this, title));
    setSizeGripEnabled(true);
    m_list->setObjectName(QStringLiteral("1002"));
    m_list->setToolTip(tip);
    auto* layout = new QVBoxLayout(this);
    // With zero margins the list fills the whole dialog, so resizing with the size grip resizes
    // the list.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit Chosen(item->text()); });
}

void CToolListWnd::Fill(const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& text : texts)
        items.append(QString::fromStdString(text));
    // The sort is stable and ignores case, so names that differ only in case keep the order they
    // were given in. For example, "abs" given before "ABS" stays first. The items are appended to
    // the list as it stands.
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_list->addItems(items);
}

void CToolListWnd::keyPressEvent(QKeyEvent* event) {
    // Return and Enter stop here, so QDialog's default-button handling never sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Escape hides the dialog instead of letting QDialog reject it, and signals Closed just as the
    // close box does.
    if (event->key() == Qt::Key_Escape) {
        hide();
        emit Closed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CToolListWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog alive, so the same window can be shown again later.
    event->ignore();
    hide();
    emit Closed();
}

CScriptFuncWnd::CScriptFuncWnd(const std::vector<std::string>& scriptFunctions,
                               const std::vector<std::string>& mathFunctions, QWidget* owner)
    : CToolListWnd(QStringLiteral("Script Functions"),
                   QStringLiteral("Double-click to insert function into script"), owner) {
    setObjectName(QStringLiteral("173"));
    // Script functions come first and math functions follow. Fill then sorts the two sets
    // together, so they are mixed in the list.
    std::vector<std::string> names = scriptFunctions;
    names.insert(names.end(), mathFunctions.begin(), mathFunctions.end());
    Fill(names);
}

CHtmlTagsDlg::CHtmlTagsDlg(QWidget* owner)
    : CToolListWnd(QStringLiteral("HTML Tags"),
                   QStringLiteral("Double-click to insert HTML tag into script"), owner) {
    setObjectName(QStringLiteral("174"));
    Fill(HtmlTagTexts());
}
