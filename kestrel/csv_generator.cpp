// The generator of the CSV export script.

#include "kestrel/generators.h"
#include "kestrel/output_files.h"
#include "kestrel/script_text.h"
#include "kestrel/wizard_answers.h"
#include "shared/script_escapes.h"
#include "shared/sql_name.h"

// Builds the whole script text in one pass from the answers and saves it under m_strScriptFile.
// The result is SaveText's: 1, or 0 with the message in `files`.
int WriteCsvExportScript(const WizardAnswers& answers, COutputFiles& files) {
    std::string columns;
    // The column list keeps the order of m_arrFields, each name passed through ScriptSqlName with
    // the identifier quote and joined by bare commas: {"Unit Price","A"} gives "[Unit Price],A".
    for (const std::string& field : answers.m_arrFields) {
        if (!columns.empty()) columns += ',';
        columns += ScriptSqlName(field, answers.m_strIdentifierQuote);
    }
    // With sequential numbering, each row's file is named after ?rownumber?; otherwise it is named
    // after the column m_strCsvKey names.
    const std::string key = answers.m_bCsvSequential ? "rownumber" : answers.m_strCsvKey;
    const bool multiFile = answers.m_bCsvMultiFile != 0;
    // An index is written only with multi-file output; m_bCsvIndex alone writes nothing.
    const bool index = multiFile && answers.m_bCsvIndex;
    // The key sits between question marks so that the script substitutes it for each row: the name
    // "table" with sequential numbering gives "table?rownumber?.txt".
    const std::string rowFile = answers.m_strCsvName + "?" + key + "?.txt";

    CScriptText text;
    text.TemplateBanner({
        "# This script will export the recordset as a CSV text file.",
        "# If you specified multi-file output, each row in the table",
        "# will be saved as a separate file, allowing the Quarn",
        "# changed-only upload feature to upload to the web server",
        "# only those rows that have changed.",
    });
    text.Write("&datasource(\"" + answers.m_strConnect + "\")\n\n");
    text.Write("&print(\"Generating CSV files...\")\n\n");
    // ?index? is declared outside the &sql block, so the &join after the row loop has a variable
    // to add to.
    if (index) text.Write("&defvar(?index?)\n\n");
    text.Write("&sql(\"SELECT " + columns + " FROM " +
               EscapedFor(answers.m_strTable, kQuotedSpecials) + "\")\n{\n\n");
    text.Write(1, "# The following code creates the CSV export file(s).\n");
    // In multi-file form, the &do … &while loop exports one file per row while ?rownumber? is at
    // most ?recordsetsize?. With an index, ?temp? is given each row's file name followed by a \r\n
    // escape.
    if (multiFile) {
        text.Write(1, "&do\n");
        text.Write(1, "{\n");
        if (index) {
            text.Write(2, "&defvar(?temp?)\n");
            text.Write(2, "&assign(?temp?,\"" + rowFile + "\\r\\n\")\n");
        }
        text.Write(2, "&export(\"" + rowFile + "\",1)\n");
        text.Write(1, "}\n");
        text.Write(1, "&while(?rownumber?<=?recordsetsize?)\n\n");
        if (index) {
            text.Write(1, "# The following code creates the index file. (\"" +
                              answers.m_strCsvName + ".idx\")\n");
            text.Write(1, "&join(?index?,?temp?)\n");
            text.Write(1, "&arraydelete(?temp?)\n");
            text.Write(1, "&datawrite(\"" + answers.m_strCsvName + ".idx\",?index?)\n\n");
        }
    } else {
        // In single-file form, the whole recordset is exported once to the CSV name plus ".txt".
        text.Write(1, "&export(\"" + answers.m_strCsvName + ".txt\")\n\n");
    }
    text.Write("}\n");
    return files.SaveText(answers.m_strScriptFile, text);
}
