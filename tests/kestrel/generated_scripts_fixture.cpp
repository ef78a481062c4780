/*
 * Helpers and fixture methods that run wizard-generated scripts through the installed quarn binary
 * and read back what those scripts wrote. SetUp installs quarn and a Quarn.ini naming the profile
 * default into a temporary program directory and points m_app at the project; StartOver resets
 * m_app and empties the HTML root between cases. GenerateAndRun has m_app write its scripts and
 * runs the result through Quarn, which launches the binary in a given directory and checks its
 * exit status. Pages returns raw files, and ParsedPages reads them through page_items.py by way of
 * ParsedItems. WriteFormProject, PostForm and CollectMails drive the web form from generation
 * through the CGI script and the mailbox to collection.
 */
#include "tests/kestrel/generated_scripts_fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "tests/fixtures/program_process.h"
#include "tests/fixtures/run_command.h"
#include "tests/fixtures/spawn_program.h"

namespace fs = std::filesystem;

// The database is opened read-only. If opening or preparing fails, ok is false and no step runs;
// sqlite3_finalize and sqlite3_close accept null, so the cleanup below runs on every path.
bool SqliteRows(const std::string& path, const std::string& sql, std::vector<std::string>* rows) {
    rows->clear();
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    // Starts at SQLITE_DONE but is only read when ok is true, and then it holds the last step's
    // code.
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        // Each column is read as text, so a row (1, NULL, 'a') becomes "1|-|a".
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            row += (i ? "|" : "") +
                   (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("-"));
        }
        rows->push_back(row);
    }
    // A step that ended in an error rather than SQLITE_DONE makes the call false, even though the
    // rows read before it stay in `rows`.
    ok = ok && step == SQLITE_DONE;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

namespace {

// Undoes backslash escapes: \t, \n and \r become the control characters, any other escaped
// character stands for itself (so "\\\\" gives one backslash), and a lone backslash at the end is
// kept as it is. Example: "a\\tb" becomes a, tab, b.
std::string Unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return plain;
}

}  // namespace

// The output is one item per line, fields split at tabs. A "file" line opens that file's entry and
// every other line is added to the entry last opened; lines before any "file" line go under "". A
// failing command is recorded only as an EXPECT, and whatever output came back is still parsed.
std::map<std::string, std::vector<std::vector<std::string>>> ParsedItems(
    const std::string& mode, const std::vector<std::string>& files) {
    std::vector<std::string> argv = {"python3", PAGE_ITEMS_SCRIPT, mode};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string output;
    EXPECT_EQ(fixtures::RunCommand(argv, &output), 0) << output;
    std::map<std::string, std::vector<std::vector<std::string>>> items;
    std::string file;
    std::size_t start = 0;
    while (start < output.size()) {
        // A last line without a newline gives npos, so substr takes the rest of the output and
        // start jumps to its end.
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        std::vector<std::string> fields;
        // "link\tb.html\tNext" gives {"link", "b.html", "Next"}; a line without a tab gives one
        // field, and an empty line gives one empty field.
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(Unescaped(line.substr(from, tab - from)));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        if (fields[0] == "file")
            items[file = fields.at(1)];
        else
            items[file].push_back(fields);
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return items;
}

// An ASSERT failing here ends SetUp, and gtest then skips the test body.
void GeneratedScriptsFixture::SetUp() {
    ASSERT_TRUE(m_programDir.Ok()) << m_programDir.Error();
    ASSERT_TRUE(m_runtimeDir.Ok()) << m_runtimeDir.Error();
    std::string error;
    ASSERT_TRUE(fixtures::InstallProgram(QUARN_BINARY, m_programDir.File("quarn"), &error))
        << error;
    fs::create_directories(Html());
    // Written with CR LF line ends, in the program directory where Publish runs quarn.
    ASSERT_TRUE(fixtures::WriteTextFile(m_programDir.File("Quarn.ini"),
                                        "[global]\r\nprofile0=default\r\n", &error))
        << error;
    m_app.m_strDirectory = Project();
}

// Reassigning m_app drops the previous case's answers, and emptying the HTML root keeps that
// case's files out of Pages().
void GeneratedScriptsFixture::StartOver(const std::string& connect) {
    fs::remove_all(Html());
    fs::create_directories(Html());
    m_app = CKestrelApp();
    m_app.m_strDirectory = Project();
    m_app.m_strConnect = connect;
}

// WriteScripts is expected to return 1; m_strScriptFile names the script it wrote, which is then
// run from the project directory.
std::vector<std::string> GeneratedScriptsFixture::GenerateAndRun(int type) {
    m_app.m_nScriptType = type;
    EXPECT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;
    return RunQuarn(m_app.m_strScriptFile);
}

std::vector<std::string> GeneratedScriptsFixture::RunQuarn(const std::string& script,
                                                           int exitStatus) const {
    return Quarn({script}, Project(), exitStatus);
}

std::vector<std::string> GeneratedScriptsFixture::Publish() const {
    return Quarn({"/p", "default"}, m_programDir.Path());
}

std::vector<std::string> GeneratedScriptsFixture::Quarn(const std::vector<std::string>& args,
                                                        const std::string& directory,
                                                        int exitStatus) const {
    // TZ is fixed to UTC and HOME and XDG_RUNTIME_DIR point into this fixture's own directories,
    // added to what QuarnRunEnvironment supplies.
    const std::vector<std::string> env = fixtures::QuarnRunEnvironment(
        {"TZ=UTC", "HOME=" + m_programDir.Path(), "XDG_RUNTIME_DIR=" + m_runtimeDir.Path()});
    fixtures::ProgramProcess run;
    const std::string err = m_runtimeDir.File("stderr");
    EXPECT_EQ(run.Start(m_programDir.File("quarn"), args, directory, env, err), "");
    std::vector<std::string> lines;
    // Given 60 s to end; on a wrong status the status lines and the captured stderr are printed.
    EXPECT_EQ(run.Finish(lines, fixtures::ProgramProcess::Clock::now() + std::chrono::seconds(60)),
              exitStatus)
        << testing::PrintToString(lines) << fixtures::ReadTextFile(err).value_or("");
    return lines;
}

std::map<std::string, std::string> GeneratedScriptsFixture::Pages() const {
    std::map<std::string, std::string> pages;
    // Walks subdirectories too, so a page in html/sub is keyed "sub/a.html"; CR is dropped, so
    // expected texts use "\n" alone.
    for (const auto& entry : fs::recursive_directory_iterator(Html())) {
        if (!entry.is_regular_file()) continue;
        std::string text = fixtures::ReadTextFile(entry.path().string()).value_or("");
        std::erase(text, '\r');
        pages[fs::relative(entry.path(), Html()).string()] = text;
    }
    return pages;
}

std::map<std::string, PageItems> GeneratedScriptsFixture::ParsedPages() const {
    std::vector<std::string> files;
    for (const auto& [name, text] : Pages())
        if (name.ends_with(".html")) files.push_back(Html() + "/" + name);
    std::map<std::string, PageItems> pages;
    for (const auto& [file, items] : ParsedItems("html", files)) {
        // Drops the Html() + "/" prefix the paths were passed with, so "…/html/index.html" is
        // keyed "index.html".
        PageItems& page = pages[file.substr(Html().size() + 1)];
        for (const auto& item : items) {
            // Items of any other kind, or with an unexpected number of fields, are ignored.
            if (item[0] == "cell" && item.size() == 2) page.cells.push_back(item[1]);
            if (item[0] == "link" && item.size() == 3) page.links.emplace_back(item[1], item[2]);
            if (item[0] == "image" && item.size() == 3) page.images.emplace_back(item[1], item[2]);
        }
    }
    return pages;
}

void GeneratedScriptsFixture::WriteFormProject(const fixtures::DovecotServer& pop3) {
    std::string error;
    ASSERT_TRUE(fixtures::WriteTextFile(Mailer(),
                                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                                        "cat > \"$0.mail\"\n",
                                        &error))
        << error;
    // Must be executable, or the CGI script cannot run it.
    ASSERT_EQ(::chmod(Mailer().c_str(), 0755), 0);
    m_app.m_strMailProgram = Mailer();
    m_app.m_strEmail = "forms@example.org";
    m_app.m_strAcceptedUrl = "http://example.org/thanks$.html";
    m_app.m_strPop3Server = pop3.Host();
    m_app.m_strPop3Logon = pop3.User();
    m_app.m_strPop3Password = pop3.Password();
    m_app.m_nScriptType = 6;
    ASSERT_EQ(m_app.WriteScripts(), 1) << m_app.m_strMessage;

    // The script as generated asks the standard POP3 port; the test's server listens elsewhere.
    // The port follows the flags, which are added when the call has none.
    const std::string script = Project() + "/webform.scp";
    std::string collecting = fixtures::ReadTextFile(script).value_or("");
    const std::string password = "\"" + pop3.Password() + "\"";
    // Finds the &getmails( call, then the quoted password after it, then the ")\r\n" that ends the
    // call. If the call or the password is missing, each later find starts at npos and returns
    // npos, so the one check below covers all three.
    const std::size_t call = collecting.find("&getmails(");
    const std::size_t after = collecting.find(password, call);
    const std::size_t end = collecting.find(")\r\n", after);
    ASSERT_NE(end, std::string::npos) << collecting;
    // Text between the password and ")" means flags are already there, so only ",port" is
    // appended; otherwise ",0," supplies flags of 0 first. Example: "pw")\r\n with port 1100
    // becomes "pw",0,1100)\r\n.
    const bool flags = end > after + password.size();
    collecting.insert(end, (flags ? "," : ",0,") + std::to_string(pop3.Port()));
    ASSERT_TRUE(fixtures::WriteTextFile(script, collecting, &error)) << error;
}

std::string GeneratedScriptsFixture::PostForm(const std::string& query) {
    std::string output;
    // A CGI GET: the request comes only through REQUEST_METHOD and QUERY_STRING in the environment
    // of perl.
    EXPECT_EQ(fixtures::RunCommand({"env", "REQUEST_METHOD=GET", "QUERY_STRING=" + query, "perl",
                                    Project() + "/webform.pl"},
                                   &output),
              0)
        << output;
    // After a successful post the script only redirects to m_strAcceptedUrl, as WriteFormProject
    // set it.
    EXPECT_EQ(output, "Location: http://example.org/thanks$.html\n\n");
    // "" when the mailer wrote no mail.
    return fixtures::ReadTextFile(Mailer() + ".mail").value_or("");
}

std::vector<std::string> GeneratedScriptsFixture::CollectMails(int exitStatus) const {
    // The collecting script is webform.scp in the project directory.
    return RunQuarn("webform.scp", exitStatus);
}
