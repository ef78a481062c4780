// The wizard's first step: the welcome, the kind of script, and the names of the script and of
// its top-level HTML file.
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_sheet.h"
#include "kestrel/page_flow.h"
#include "shared/widgets/radio_arrows.h"
#include "shared/widgets/ui_text.h"

using namespace kestrel_page;

namespace {

// 129: the welcome text, painted beside the picture.
class CPage1 : public CKestrelPage {
public:
    // No explanatory text is passed, since the welcome is painted by paintEvent. The minimum size
    // keeps room for the seven painted lines.
    explicit CPage1(CKestrelSheet& sheet) : CKestrelPage(sheet, kWelcome, "Kestrel", nullptr) {
        setMinimumSize(380, 220);
    }

protected:
    // Each line takes a band h pixels high, h being the height of 20-pixel Arial. The bands start
    // 10 pixels down and begin kX from the left. With h = 23, the first line sits at y = 10, and
    // the fifth text, pushed to slot 5 by the blank line, sits at y = 125.
    void paintEvent(QPaintEvent*) override {
        constexpr const char* kLines[] = {"Quarn Kestrel can create the",
                                          "script file needed to build your",
                                          "database/spreadsheet driven",
                                          "web site quickly and simply. ",
                                          "Click Help at any time for more",
                                          "detailed information on each",
                                          "Kestrel dialog."};
        QPainter painter(this);
        QFont font("Arial");
        font.setPixelSize(20);
        painter.setFont(font);
        const int h = QFontMetrics(font).height();
        // The picture stands left of the page here; the text keeps its distance from it.
        constexpr int kX = 185 - 170;
        int line = 0;
        for (const char* text : kLines) {
            if (line == 4) ++line;  // a blank line before the fifth
            painter.drawText(QRect(kX, line * h + 10, width() - kX, h), Qt::AlignLeft, text);
            ++line;
        }
    }
};

// 137: the kind of script; a click stores it at once.
class CPage9 : public CKestrelPage {
public:
    // `type` is captured by value, so each radio keeps its own number, counted from 1 in the order
    // of kinds. The single page site stores 1, the CSV export 5 and the web form 6.
    explicit CPage9(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kScriptType, "Choose script type",
                       "Please click help for a full description of what each different script "
                       "will do.") {
        const std::pair<int, const char*> kinds[] = {
            {1012, "&Single page web site"},
            {1013, "&Multiple page web site"},
            {1014, "Basic &relational database web site"},
            {1015, "&Advanced relational database web site"},
            {1021, "&CSV file database table export"},
            {1022, "&Web form data retrieval"}};
        int type = 1;
        auto* group = new QButtonGroup(this);
        for (const auto& [id, text] : kinds) {
            QRadioButton* radio = AddRadio(id, text);
            connect(radio, &QRadioButton::clicked, this,
                    [this, type] { App().m_nScriptType = type; });
            group->addButton(radio);
            m_radios.push_back(radio);
            ++type;
        }
        CheckRadioOnArrowKeys(*group);
    }
    // Passes whenever a type is stored. Refuse's result is returned only when the stored type is
    // 0.
    bool validatePage() override {
        return App().m_nScriptType != 0 || Refuse("Please select a script type.");
    }

protected:
    // Re-checks the radio of the stored type on each visit. setChecked does not emit clicked, so
    // the stored type is not rewritten. A value outside 1 to 6 leaves the radios as they are.
    void OnSetActive() override {
        const int type = App().m_nScriptType;
        if (type >= 1 && type <= 6) m_radios[static_cast<std::size_t>(type - 1)]->setChecked(true);
    }

private:
    // Indexed by type minus 1, in the order the radios were made.
    std::vector<QRadioButton*> m_radios;
};

// 130, 131: a file name that may not be empty; Back keeps a name that is not empty.
class CFileNamePage : public CKestrelPage {
public:
    // `answer` names the string of CKestrelApp that the page reads and writes. Only the pointer
    // `emptyMessage` is kept, so it must outlive the page, as the literals passed by CPage2 and
    // CPage3 do.
    CFileNamePage(CKestrelSheet& sheet, int id, const char* caption, const char* text,
                  std::string CKestrelApp::*answer, const char* emptyMessage)
        : CKestrelPage(sheet, id, caption, text),
          m_answer(answer),
          m_szEmpty(emptyMessage),
          m_edit(AddEdit(1000, nullptr)) {}
    bool validatePage() override {
        if (m_edit->text().isEmpty()) return Refuse(m_szEmpty);
        App().*m_answer = ToBytes(m_edit->text());
        return true;
    }
    // Back saves a typed name without checking it. An empty edit leaves the earlier answer in
    // place.
    void cleanupPage() override {
        if (!m_edit->text().isEmpty()) App().*m_answer = ToBytes(m_edit->text());
    }

protected:
    // Refills the edit from the app on every visit, so a name saved by Back or Next shows again.
    void OnSetActive() override { m_edit->setText(FromBytes(App().*m_answer)); }

private:
    std::string CKestrelApp::*m_answer;
    const char* m_szEmpty;
    QLineEdit* m_edit;
};

// Its name goes into m_strScriptFile.
class CPage2 : public CFileNamePage {
public:
    explicit CPage2(CKestrelSheet& sheet)
        : CFileNamePage(sheet, kScriptFile, "Choose script filename",
                        "Enter the filename to be used for this script file. Any existing file of "
                        "the same name will be overwritten.",
                        &CKestrelApp::m_strScriptFile, "You must give the script file a name.") {}
};

// Its name goes into m_strHtmlFile.
class CPage3 : public CFileNamePage {
public:
    explicit CPage3(CKestrelSheet& sheet)
        : CFileNamePage(sheet, kHtmlFile, "Choose HTML filename",
                        "Enter the filename to be used for the top-level HTML document generated "
                        "by this script.",
                        &CKestrelApp::m_strHtmlFile,
                        "You must give the top-level HTML file a name.") {}
};

}  // namespace

void AddStartPages(CKestrelSheet& sheet) {
    new CPage1(sheet);
    new CPage9(sheet);
    new CPage2(sheet);
    new CPage3(sheet);
}
