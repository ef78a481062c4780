#pragma once
// A program directory with the real quarn and the project "default", into which the wizard's
// generators write; the generated scripts run there, and a web form's post travels through perl,
// a recorded mail and a real POP3 mailbox into the collecting script.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/kestrel_app.h"
#include "tests/fixtures/dovecot_server.h"
#include "tests/fixtures/temp_dir.h"

// The rows `sql` gives in the SQLite database `path`, read by the SQLite library itself, each
// row's columns joined by "|" (NULL as "-"). False when the statement cannot run.
bool SqliteRows(const std::string& path, const std::string& sql, std::vector<std::string>* rows);

// The lines page_items.py prints for `files` (`mode` "html" or "csv"), each split at its tabs,
// by file (every file, also one without items).
std::map<std::string, std::vector<std::vector<std::string>>> ParsedItems(
    const std::string& mode, const std::vector<std::string>& files);

// What a page shows, in page order: its table cells, its links (target, text) and its pictures
// (source, alternative text).
struct PageItems {
    std::vector<std::string> cells;
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<std::pair<std::string, std::string>> images;
};

class GeneratedScriptsFixture : public testing::Test {
protected:
    void SetUp() override;

    std::string Project() const { return m_programDir.File("projects/default"); }
    std::string Html() const { return Project() + "/html"; }
    // Fresh answers writing into the project, the HTML root emptied.
    void StartOver(const std::string& connect);

    // Writes the script and runs it; quarn's status lines.
    std::vector<std::string> GenerateAndRun(int type);
    // Runs `script` of the project through quarn, which must end with `exitStatus`; its status
    // lines. The run has a home and runtime directory of its own, so that runs of parallel tests
    // are not taken for a second instance.
    std::vector<std::string> RunQuarn(const std::string& script, int exitStatus = 0) const;
    // Publishes the project (`quarn /p default`), whose settings m_programDir's Quarn.ini holds;
    // quarn's status lines.
    std::vector<std::string> Publish() const;
    // Every file under the HTML root, by name relative to it, CR LF read as LF.
    std::map<std::string, std::string> Pages() const;
    // What each HTML page under the root shows, by name relative to it, read by an HTML parser.
    std::map<std::string, PageItems> ParsedPages() const;

    // Writes the web-form project of m_app's table and fields, its mails collected from `pop3`;
    // the mail program it names records its arguments and the mail it is given.
    void WriteFormProject(const fixtures::DovecotServer& pop3);
    std::string Mailer() const { return m_programDir.File("sendmail"); }
    // The browser's GET of the form with `query`, run through the CGI script by perl; the mail the
    // script handed to the mail program.
    std::string PostForm(const std::string& query);
    // Runs the collecting script through quarn, which must end with `exitStatus`; its status lines.
    std::vector<std::string> CollectMails(int exitStatus = 0) const;

    fixtures::TempDir m_programDir{"kestrel_scripts"};
    fixtures::TempDir m_runtimeDir{"kestrel_scripts_runtime"};
    CKestrelApp m_app;

private:
    // Runs quarn with `args` in `directory`, which must end with `exitStatus`; its status lines.
    std::vector<std::string> Quarn(const std::vector<std::string>& args,
                                   const std::string& directory, int exitStatus = 0) const;
};
