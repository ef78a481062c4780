/*
 * Builds the wizard window and the base page that every step derives from. The sheet holds the
 * app, the prompts and the catalog factory that pages reach through it. Each CKestrelPage
 * registers itself under its dialog id when constructed, lays out optional text above a column of
 * controls, and asks NextPage for the following id. cleanupPage and initializePage track whether
 * the user arrived by Back. On each page change the sheet sets the title from the page's caption
 * and calls OnReturn when the page was reached that way.
 */
#include "kestrel/kestrel_sheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_pages.h"
#include "kestrel/page_flow.h"
#include "shared/widgets/buddy_label.h"
#include "shared/widgets/ui_text.h"
#include "shared/widgets/wizard_prompts.h"

namespace {

// The watermark's size in pixels; the height also spans the gradient, and the width is used for
// the title.
constexpr int kPictureWidth = 170;
constexpr int kPictureHeight = 330;

// The picture at the left of every page.
QPixmap WizardPicture() {
    QPixmap picture(kPictureWidth, kPictureHeight);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x9f, 0xc8, 0xec));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xa6, 0x3a));
    // A bird in flight: two swept wings and a body.
    QPolygonF bird;
    bird << QPointF(20, 120) << QPointF(85, 140) << QPointF(150, 105) << QPointF(95, 150)
         << QPointF(85, 175) << QPointF(75, 150);
    painter.drawPolygon(bird);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(18);
    title.setBold(true);
    painter.setFont(title);
    // The title is centred across the full width in a band from y 220 to 260, below the bird,
    // whose lowest point is y 175.
    painter.drawText(QRect(0, 220, kPictureWidth, 40), Qt::AlignCenter, "Kestrel");
    return picture;
}

}  // namespace

CKestrelSheet::CKestrelSheet(CKestrelApp& app, IWizardPrompts& prompts, CatalogMaker catalogs,
                             QWidget* parent)
    : QWizard(parent), m_app(app), m_prompts(prompts), m_catalogs(std::move(catalogs)) {
    setObjectName("kestrel");
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    // The pages refer to Help, which this build does not have: the button shows, disabled.
    setOption(QWizard::HaveHelpButton);
    button(QWizard::HelpButton)->setEnabled(false);
    setPixmap(QWizard::WatermarkPixmap, WizardPicture());
    // Pages are added before setStartId, so the start id names a page that is already registered.
    AddKestrelPages(*this);
    setStartId(kestrel_page::kWelcome);
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        // page(id) can be null, for example for id -1, or can be another kind of page; the handler
        // ignores both.
        auto* shown = qobject_cast<CKestrelPage*>(page(id));
        if (shown == nullptr) return;
        setWindowTitle(shown->Caption());
        // The flag is cleared after each change, so OnReturn runs only for a page reached by Back.
        if (m_bReturning) shown->OnReturn();
        m_bReturning = false;
    });
}

// Back cleans up the page it leaves and initializes none; a restart cleans up every page and
// then initializes the first.
void CKestrelSheet::cleanupPage(int id) {
    // The flag is set before the base call, so the currentIdChanged that follows a Back sees it.
    m_bReturning = true;
    QWizard::cleanupPage(id);
}

void CKestrelSheet::initializePage(int id) {
    // The flag is cleared here because a restart cleans up every page and then initializes the
    // first. Without this, the first page would be treated as a return.
    m_bReturning = false;
    QWizard::initializePage(id);
}

CKestrelPage::CKestrelPage(CKestrelSheet& sheet, int dialogId, const char* caption,
                           const char* text)
    : QWizardPage(&sheet),
      m_sheet(sheet),
      m_nDialogId(dialogId),
      m_szCaption(caption),
      m_controls(new QVBoxLayout) {
    // The page's object name is its dialog id as text, the same naming the controls get from their
    // ids.
    setObjectName(QString::number(dialogId));
    setTitle(caption);
    auto* layout = new QVBoxLayout(this);
    if (text != nullptr) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addLayout(m_controls);
    layout->addStretch();
    // The page is registered under its dialog id, which nextId and setStartId refer to.
    sheet.setPage(dialogId, this);
}

int CKestrelPage::nextId() const {
    // The next page comes from the current id and the answers already stored in the app, so the
    // branching follows earlier pages' choices.
    return NextPage(m_nDialogId, App());
}

// Always returns false, so a validatePage can end with return Refuse(...) and stay on its page.
bool CKestrelPage::Refuse(const QString& message) {
    Prompts().StopMessage(this, message);
    return false;
}

std::unique_ptr<IOdbcCatalog> CKestrelPage::ColumnsOf(const std::string& table) {
    std::unique_ptr<IOdbcCatalog> catalog = Catalog();
    // The statement is "SELECT * FROM " followed by the table text as given, so a name that needs
    // quoting must arrive already quoted.
    if (!catalog->ListColumns(App().m_strConnect, "SELECT * FROM " + table))
        Refuse(FromBytes(catalog->Message()));
    // The catalog is returned even after a failure, once its message has been shown.
    return catalog;
}

QLineEdit* CKestrelPage::AddEdit(int id, const char* label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    // With a null label the edit is added alone, and the page's text serves as its caption.
    if (label != nullptr) m_controls->addWidget(BuddyLabel(label, edit));
    m_controls->addWidget(edit);
    return edit;
}

QCheckBox* CKestrelPage::AddCheck(int id, const char* text) {
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(id));
    m_controls->addWidget(check);
    return check;
}

QRadioButton* CKestrelPage::AddRadio(int id, const char* text) {
    auto* radio = new QRadioButton(text, this);
    radio->setObjectName(QString::number(id));
    m_controls->addWidget(radio);
    return radio;
}

QListWidget* CKestrelPage::AddList(int id) {
    auto* list = new QListWidget(this);
    list->setObjectName(QString::number(id));
    m_controls->addWidget(list);
    return list;
}
