// The generator of the web-form project: the form page, the CGI script that mails what is
// posted, the script that collects those mails into a table, and the setup notes.

#include <string>
#include <vector>

#include "kestrel/generators.h"
#include "kestrel/output_files.h"
#include "kestrel/script_text.h"
#include "kestrel/wizard_answers.h"
#include "platform/utf8.h"
#include "shared/script_escapes.h"
#include "shared/sql_name.h"

namespace {

// Marks the mails that the CGI script sends and the collecting script stores.
constexpr std::string_view kSubjectMarker = "QuarnXXG1846G";

// `text` as the text of a page or an attribute's value: character references for the bytes a
// value gets them for in the pages quarn writes.
std::string HtmlText(std::string_view text) {
    std::string html;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (platform::NeedsCharacterReference(text[i]))
            i += platform::AppendCharacterReference(html, text.substr(i)) - 1;
        else
            html += text[i];
    }
    return html;
}

// For each of the form's fields, the lines that set ?column? to its name as the database quotes
// it when the posted name is that field's: no other text than the wizard's own names reaches
// the SQL.
void ColumnOfPostedName(CScriptText& text, const WizardAnswers& answers) {
    text.WriteLines({"\t\t\t\t&assign(?column?,\"\")"});
    for (const std::string& field : answers.m_arrFields) {
        text.WriteLines(
            {"\t\t\t\t&if(\"?namevalue[1]?\",eq,\"" + EscapedFor(field, kQuotedSpecials) + "\")",
             "\t\t\t\t{",
             "\t\t\t\t\t&assign(?column?,\"" + ScriptSqlName(field, answers.m_strIdentifierQuote) +
                 "\")",
             "\t\t\t\t}"});
    }
}

// The error handler that sets a mail aside when the database refuses its row (ERROR 1, which
// only the INSERT raises inside the mail loop): the mail is named on the status line and in the
// listing, stays in the mailbox, and the collection goes on. Any other error, and a database that
// cannot be reached before the first mail, still end the run.
void RefusedMailHandler(CScriptText& text) {
    text.WriteLines({
        "# a mail whose data the database refuses stays in the mailbox, named at every run",
        "&defsub(\"on_error\")",
        "{",
        "\t&geterror(?refused?,0)",
        "\t&if(\"?refused?\",eq,\"1\",and,\"?inmail?\",eq,\"1\")",
        "\t{",
        "\t\t&geterror(?refused?)",
        "\t\t&assign(?refused?,\"Mail ?mailnumber? kept in the mailbox, refused by the database: "
        "?refused?\")",
        "\t\t&print(\"?refused?\")",
        "\t\t&ignore",
        "\t}",
        "}",
        "",
    });
}

void CollectingScript(CScriptText& text, const WizardAnswers& answers) {
    const std::string rule(kBannerRule);
    text.WriteLines({rule, "# **************KESTREL GENERATED SCRIPT FILE*************", "#",
                     "# This script will collect e-mails from a specified POP3",
                     "# mailbox and load the contained data into a database.", "#",
                     "# Please see the project help file for further info.", rule});
    text.Write("\n\n\n\n\n");
    text.Write("&datasource(\"" + answers.m_strConnect + "\")\n\n");
    text.Write(
        "&defvar(?numpairs?,?paircount?,?nv?,?field?,?value?,?tablename?,?from?,?subject?,"
        "?date?,?numparts?,?column?,?refused?,?inmail?)\n");
    text.Write("&assign(?tablename?,\"" + EscapedFor(answers.m_strTable, kQuotedSpecials) +
               "\")\n\n");
    RefusedMailHandler(text);
    // A database that cannot be reached fails the run here, not as a refusal of every mail.
    text.Write("&sqlnr(\"SELECT * FROM ?tablename? WHERE 1=0\")\n");
    text.Write("&print(\"Collecting e-mail data...\")\n\n");
    // Each mail leaves the mailbox only once its data is stored, so a refused one waits for
    // the next run instead of being lost, and none holds up the mails after it.
    text.Write("&getmails(\"" + EscapedFor(answers.m_strPop3Server, kQuotedSpecials) + "\",\"" +
               EscapedFor(answers.m_strPop3Logon, kQuotedSpecials) + "\",\"" +
               EscapedFor(answers.m_strPop3Password, kQuotedSpecials) + "\",nodel)\n");
    const std::string marker = "\t&if(\"" + std::string(kSubjectMarker) + "\",in,\"?subject?\")";
    text.WriteLines(
        {"{",
         "\t&print(\"getting mail ?mailnumber?\")",
         "\t&assign(?refused?,\"\",?inmail?,\"1\")",
         "",
         "\t&mailheader(?from?,?subject?,?date?,\"?mailheader?\")",
         "",
         "\t# only database data if subject line matches",
         marker,
         "\t{",
         "\t\t# reset field and value strings",
         "\t\t&assign(?field?,\"\",?value?,\"\")",
         "",
         "\t\t# split e-mail text into array of name/value pairs",
         "\t\t&strtrim(?mailbody?,\"?mailbody?\")",
         "\t\t&split(?pairs?,\"?mailbody?\",\"&\")",
         "\t\t&arraysize(?numpairs?,?pairs?)",
         "",
         "\t\t# process each name-value pair",
         "\t\t&repeat(?paircount?,?numpairs?)",
         "\t\t{",
         "\t\t\t# split name/value pairs",
         "\t\t\t&split(?namevalue?,\"?pairs[?paircount?]?\",\"=\")",
         "\t\t\t&arraysize(?numparts?,?namevalue?)",
         "\t\t\t# anything but one name and one value is not from the form",
         "\t\t\t&if(?numparts?==2)",
         "\t\t\t{",
         "\t\t\t\t# unpack the data, and translate any single ' chars of the value into",
         "\t\t\t\t# double ' ' chars (required to prevent errors in SQL INSERT statement)",
         "\t\t\t\t&repeat(?nv?,2)",
         "\t\t\t\t{",
         "\t\t\t\t\t&replace(?namevalue[?nv?]?,\"?namevalue[?nv?]?\",\"+\",\" \")",
         "\t\t\t\t\t&unpack(?namevalue[?nv?]?,\"?namevalue[?nv?]?\")",
         "\t\t\t\t}",
         "\t\t\t\t&replace(?namevalue[2]?,\"?namevalue[2]?\",\"'\",\"''\")",
         "",
         "\t\t\t\t# add field & values to strings",
         "\t\t\t\t# only the form's fields, and only when the value contains something"});
    ColumnOfPostedName(text, answers);
    text.WriteLines({"\t\t\t\t&if(\"?column?\",ne,\"\",and,\"?namevalue[2]?\",ne,\"\")",
                     "\t\t\t\t{",
                     "\t\t\t\t\t# separate field names & values with comma unless first ones",
                     "\t\t\t\t\t&if(\"?field?\",ne,\"\")",
                     "\t\t\t\t\t{",
                     "\t\t\t\t\t\t&assign(?field?,\"?field?, \")",
                     "\t\t\t\t\t\t&assign(?value?,\"?value?, \")",
                     "\t\t\t\t\t}",
                     "\t\t\t\t\t&assign(?field?,\"?field??column?\")",
                     "\t\t\t\t\t&assign(?value?,\"?value?'?namevalue[2]?'\")",
                     "\t\t\t\t}",
                     "\t\t\t}",
                     "\t\t\t&arraydelete(?namevalue?)",
                     "\t\t}",
                     "",
                     "\t\t&if(\"?field?\",ne,\"\")",
                     "\t\t{",
                     "\t\t\t&sqlnr(\"INSERT INTO ?tablename? (?field?) VALUES(?value?)\")",
                     "\t\t}",
                     "\t\t&arraydelete(?pairs?)",
                     "\t}",
                     "",
                     "\t# stored mails, and mails not from the form, leave the mailbox",
                     "\t&if(\"?refused?\",eq,\"\")",
                     "\t{",
                     "\t\t&deletemail(?mailnumber?)",
                     "\t}",
                     "}"});
}

void PerlScript(CScriptText& text, const WizardAnswers& answers) {
    const std::string rule(78, '#');
    text.WriteLines({"#!/usr/bin/perl", rule, "# Kestrel generated Perl server script",
                     "# This script is to be used in conjunction with a Quarn formmail",
                     "# script, and allows data accepted from a web page form to be e-mailed to",
                     "# a POP3 mailbox for later collection by Quarn.", "#",
                     "# See the project help file for further info.", rule});
    text.Write("\n\n\n\n");
    // Perl reads "\", "$" and "@" inside double quotes, and "\" and "'" inside single ones.
    text.Write("$mailprog = '" + EscapedFor(answers.m_strMailProgram, "\\'") + "';\n");
    text.Write("$toemail=\"" + EscapedFor(answers.m_strEmail, "\\\"$@") + "\";\n");
    text.Write("$location=\"" + EscapedFor(answers.m_strAcceptedUrl, "\\\"$@") + "\";\n\n\n");
    text.WriteLines({"if(-x $mailprog)",
                     "{",
                     "\t# get the data sent by the browser",
                     "\tif($ENV{'REQUEST_METHOD'} eq 'GET')",
                     "\t{",
                     "\t\t$buf=$ENV{'QUERY_STRING'};",
                     "\t}",
                     "\telsif($ENV{'REQUEST_METHOD'} eq 'POST')",
                     "\t{",
                     "\t\tread(STDIN, $buf, $ENV{'CONTENT_LENGTH'});",
                     "\t}",
                     "\t# a bad % escape would stop the collection",
                     "\t$buf =~ s/%(?![0-9A-Fa-f]{2})/%25/g;",
                     "",
                     "",
                     "\t# e-mail the submitted data",
                     "\topen(MAIL,\"|$mailprog -t\");",
                     "\tprint MAIL \"To: \".$toemail.\"\\n\";",
                     "\tprint MAIL \"From: Web Server\\n\";",
                     "\tprint MAIL \"Subject: QuarnXXG1846G\\n\\n\";",
                     "\tprint MAIL $buf;",
                     "\tclose (MAIL);",
                     "",
                     "\tprint(\"Location: $location\\n\\n\");",
                     "}",
                     "else",
                     "{",
                     "\tprint \"Content-type: text/html\\r\\n\\r\\n\";",
                     "\tprint<<\"\";",
                     "<HTML>",
                     "<HEAD>",
                     "<TITLE>ERROR!</TITLE>",
                     "</HEAD>",
                     "<BODY>",
                     "<H2>CGI script error- sendmail program could not be executed!</H2><BR>",
                     "The CGI script was unable to execute the program used to send e-mail",
                     "from the web server. Contact your ISP requesting the path to the",
                     "sendmail program on the web server and re-run Kestrel entering this",
                     "path for the e-mail program in the Web server settings dialog.",
                     "<BR>",
                     "</BODY>",
                     "</HTML>",
                     "",
                     "",
                     "}",
                     ""});
}

void FormPage(CScriptText& text, const WizardAnswers& answers) {
    text.Write("<HTML>\n");
    text.Write("<BODY>\n");
    // The browser posts in UTF-8 whatever it takes the page's own encoding for, so the names
    // come back as the database gives them.
    text.Write("<FORM ACTION=\"" +
               HtmlText(answers.m_strCgiDir + "/" + answers.m_strProject + ".pl") +
               "\" ACCEPT-CHARSET=\"UTF-8\">\n");
    for (auto field = answers.m_arrFields.rbegin(); field != answers.m_arrFields.rend(); ++field) {
        text.Write(HtmlText(*field) + "<BR>\n");
        text.Write("<INPUT TYPE=TEXT NAME=\"" + HtmlText(*field) + "\"><BR>\n");
    }
    text.WriteLines({"<BR>", "<INPUT TYPE=SUBMIT>", "</FORM>", "</HTML>", "</BODY>"});
}

void SetupNotes(CScriptText& text) {
    text.WriteLines(
        {"Formmail setup",
         "**************",
         "Kestrel will have created several files in the current project directory, these",
         "include an html file containing the data submission form, a Perl web server script",
         "which will accept the form data and e-mail it to a POP3 mailbox, and a Quarn script",
         "file which will collect the form data from the POP3 mailbox and move it into your",
         "database.",
         "",
         "",
         "1/ Copy the file \"projectname\".html into your web server html directory.",
         "2/ Copy the file \"projectname\".pl into your web server CGI directory. You",
         "may need to set execute permissions for the file.",
         "3/ Under the Quarn project settings, set the path for the on-line script file",
         "to the file \"projectname\".scp. If you are connecting to the Internet via a",
         "dial-up Internet connection, you will probably also want to tick the \"Establish",
         "dial-up Internet connection\" checkbox.",
         "",
         "",
         "Test the system out by loading the form page URL in your web browser, submitting",
         "some data, and then clicking the Quarn publish button. Once Quarn has finished",
         "executing the script, you should be able to see the data submitted on the web form",
         "in your database table.",
         "",
         "",
         "Notes:",
         "1/ E-mails sent to the email address other than those generated by the web server",
         "will be deleted when Quarn retrieves e-mail.",
         "2/ A Kestrel generated data retrieval project will produce a HTML form page where",
         "all of the form elements are text boxes. If you require the form elements to be",
         "multi-line text fields, radio buttons, drop-down list boxes etc you will need to",
         "edit the HTML form file yourself.",
         "3/ A form e-mail whose data the database refuses stays in the mailbox and is named",
         "in Quarn's messages whenever e-mail is retrieved, until the table accepts it."});
}

}  // namespace

int WriteWebFormProject(const WizardAnswers& answers, COutputFiles& files) {
    CScriptText collecting;
    CollectingScript(collecting, answers);
    CScriptText perl;
    PerlScript(perl, answers);
    CScriptText form;
    FormPage(form, answers);
    CScriptText notes;
    SetupNotes(notes);
    // The collecting script holds the POP3 password; the CGI script keeps LF line ends.
    return files.SaveFiles({{answers.m_strProject + ".scp", WithCrLf(collecting.Text()), 0600},
                            {answers.m_strProject + ".pl", perl.Text(), 0644},
                            {answers.m_strProject + ".html", WithCrLf(form.Text()), 0644},
                            {answers.m_strProject + ".txt", WithCrLf(notes.Text()), 0644}});
}
