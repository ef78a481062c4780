// The web form's steps: the project's name, the table that holds the form's data, the web
// server's and the mail account's details, and the finish.
#include <QLineEdit>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/kestrel_app.h"
#include "kestrel/kestrel_page_groups.h"
#include "kestrel/kestrel_page_kinds.h"
#include "kestrel/page_flow.h"
#include "shared/widgets/ui_text.h"

using namespace kestrel_page;

namespace {

// 156: the web-form project's name, which may be empty.
class CPage21 : public CKestrelPage {
public:
    explicit CPage21(CKestrelSheet& sheet)
        : CKestrelPage(sheet, kProjectName, "Data retrieval project name",
                       "Kestrel will create a Quarn script file, a Perl web server script, and a "
                       "HTML file containing a basic web form. All of these files will be named "
                       "after the above project name and written to the current  project "
                       "directory."),
          m_name(AddEdit(1000, nullptr)) {}
    // Any text is accepted here, including an empty name.
    bool validatePage() override {
        App().m_strProject = ToBytes(m_name->text());
        return true;
    }

protected:
    void OnSetActive() override { m_name->setText(FromBytes(App().m_strProject)); }

private:
    QLineEdit* m_name;
};

// A data source table page whose chosen table is quoted by CTablePage and stored in the app's
// m_strTable.
class CPage22 : public CTablePage {
public:
    explicit CPage22(CKestrelSheet& sheet)
        : CTablePage(sheet, kFormTable, "Select datasource table",
                     "Select the datasource table that will be used to hold your web form data.",
                     &CKestrelApp::m_strTable) {}
};

// 158, 159: answers in edits, stored on Next and on Back alike.
class CEditsPage : public CKestrelPage {
public:
    // One edit: the control id, the label placed before it, and the CKestrelApp string member that
    // holds its answer. The member pointer lets one page class read and write different app
    // fields.
    struct Field {
        int id;
        const char* label;
        std::string CKestrelApp::*answer;
    };
    CEditsPage(CKestrelSheet& sheet, int id, const char* caption, const char* text,
               std::initializer_list<Field> fields)
        : CKestrelPage(sheet, id, caption, text) {
        // Edits are added in the order listed, so that order sets both the layout and the order of
        // m_fields.
        for (const Field& field : fields)
            m_fields.emplace_back(field.answer, AddEdit(field.id, field.label));
    }
    // No answer is refused; empty edits are stored as empty strings.
    bool validatePage() override {
        Store();
        return true;
    }
    void cleanupPage() override { Store(); }

protected:
    void OnSetActive() override {
        // App().*answer reads the member on the app object. For CPage23's first field, for
        // example, it reads m_strCgiDir.
        for (auto& [answer, edit] : m_fields)
            edit->setText(FromBytes(App().*answer));
    }

private:
    void Store() {
        // Writes each edit's text back through the same member pointer it was loaded from.
        for (auto& [answer, edit] : m_fields)
            App().*answer = ToBytes(edit->text());
    }

    // Each app member paired with its edit, built once in the constructor.
    std::vector<std::pair<std::string CKestrelApp::*, QLineEdit*>> m_fields;
};

class CPage23 : public CEditsPage {
public:
    explicit CPage23(CKestrelSheet& sheet)
        : CEditsPage(sheet, kWebServer, "Web server details",
                     "Enter the path to the CGI script directory, the program used to send "
                     "e-mail on your web server and the URL for the page that is to be loaded "
                     "after the form is submitted.",
                     {{1000, "&CGI directory", &CKestrelApp::m_strCgiDir},
                      {1017, "&E-mail program", &CKestrelApp::m_strMailProgram},
                      {1018, "\"Data Accepted\" page &URL", &CKestrelApp::m_strAcceptedUrl}}) {}
};

class CPage24 : public CEditsPage {
public:
    // Four fields, each loaded and stored like the others; the password goes into
    // m_strPop3Password.
    explicit CPage24(CKestrelSheet& sheet)
        : CEditsPage(sheet, kMailAccount, "E-Mail account details",
                     "Enter the e-mail address to which form data is to be sent, together with "
                     "your POP3 server domain name and your POP3 logon and password.",
                     {{1000, "&E-mail address", &CKestrelApp::m_strEmail},
                      {1017, "POP3 &server", &CKestrelApp::m_strPop3Server},
                      {1018, "POP3 &logon", &CKestrelApp::m_strPop3Logon},
                      {1023, "POP3 &password", &CKestrelApp::m_strPop3Password}}) {}
};

class CPage25 : public CFinishPage {
public:
    // The finish page of the web form; its checkbox sets m_bOpenOnExit when the user clicks
    // Finish.
    explicit CPage25(CKestrelSheet& sheet)
        : CFinishPage(sheet, kProjectFinished,
                      "That's it! Kestrel now has all of the information it requires to generate "
                      "the files needed for your project, all of which will be created in the "
                      "current project directory.\n\nFurther instructions are provided in the "
                      "project help  file to assist with the installation of the project script "
                      "files.",
                      "&Open project help file on exit from Kestrel") {}
};

}  // namespace

// Each constructor registers its page with the sheet under its id, and the sheet, as the Qt
// parent, owns the pages.
void AddWebFormPages(CKestrelSheet& sheet) {
    new CPage21(sheet);
    new CPage22(sheet);
    new CPage23(sheet);
    new CPage24(sheet);
    new CPage25(sheet);
}
