/*
 * Builds the script text that the data insert commands write, each as an InsertResult whose caret
 * marks where typing goes on. The local helpers lay out lines: Line writes one indented line ended
 * by CRLF, and FormattedInTemp wraps a formatting call in the steps that define, show and delete
 * ?temp?. Names and strings pass through the shared escaping helpers, so the script engine reads
 * back what the user chose. The recordset and one-to-many texts both end in RecordsetBlock, which
 * adds a line break and the indentation after the block's closing brace.
 */
#include "tolvane/insert_data_text.h"

#include "shared/script_escapes.h"
#include "shared/sql_name.h"
#include "shared/sql_text_key.h"

namespace {

std::string Line(int indent, std::string_view text) {
    // The tabs lead and CRLF ends the line, so the text that follows starts at column 0 unless the
    // caller adds Tabs itself.
    return Tabs(indent) + std::string(text) + std::string(kCrlf);
}

std::string FunctionName(RecordsetFunction function) {
    // Every value other than kSql gives "&getdata", so kGetdata is the fallback branch.
    return function == RecordsetFunction::kSql ? "&sql" : "&getdata";
}

// `first` (the line holding the formatted value), then the value in ?temp? and its deletion.
std::string FormattedInTemp(std::string_view first, const InsertContext& ctx) {
    const int n = ctx.indent;
    // The first line gets no tabs because it continues where the caret stood; later lines get n
    // tabs. At indent 2 this gives
    // "&defvar(?temp?)\r\n\t\t&format(...)\r\n\t\t?temp?\r\n\t\t&delete(?temp?)\r\n\t\t".
    std::string text = "&defvar(?temp?)" + std::string(kCrlf) + Line(n, first);
    if (ctx.todo) text += Line(n, kTodoFormattedData);
    return text + Line(n, "?temp?") + Line(n, "&delete(?temp?)") + Tabs(n);
}

}  // namespace

InsertResult DataSourceText(std::string_view connection, const InsertContext& ctx) {
    const int n = ctx.indent;
    // The connection is escaped as a quoted argument. For example, a password p#?\"w becomes
    // p\#\?\\\"w, as the dialog tests expect.
    std::string text = "&datasource(\"" + EscapedFor(connection, kQuotedSpecials) + "\")";
    text += kCrlf;
    if (ctx.todo) text += Line(n, kTodoConnection1) + Line(n, kTodoConnection2);
    return AtEnd(text + Tabs(n));
}

std::string TableForQuery(std::string_view table, std::string_view quote) {
    return ScriptSqlName(table, quote);
}

std::string FieldForScript(std::string_view field) {
    return EscapedFor(field, kScriptSpecials);
}

std::string RecordsetStatement(RecordsetFunction function, std::string_view table) {
    return FunctionName(function) + "(\"SELECT * FROM " + std::string(table) + "\")";
}

std::string OneToManyStatement(RecordsetFunction function, std::string_view manyTable,
                               std::string_view foreignKey, std::string_view oneKey,
                               std::string_view keyKind) {
    std::string statement = FunctionName(function) + "(\"SELECT * FROM " + std::string(manyTable) +
                            " WHERE " + std::string(foreignKey);
    // An integer key is put into the SQL directly as ?oneKey?, so it compares as a number. Any
    // other kind compares through kQuotedKeyComparison, which reads the variable that
    // OneToManyBlock defines.
    if (keyKind == "I") return statement + "=?" + std::string(oneKey) + "?\")";
    return statement + std::string(kQuotedKeyComparison) + "\")";
}

InsertResult OneToManyBlock(std::string_view statement, std::string_view oneKey,
                            std::string_view keyKind, const InsertContext& ctx) {
    InsertResult block = RecordsetBlock(statement, ctx);
    // An integer key needs no helper variable, so the block is returned just as RecordsetBlock
    // gives it.
    if (keyKind == "I") return block;
    const std::string tabs = Tabs(ctx.indent);
    const std::string before = std::string(kQuotedKeyDefinition) + std::string(kCrlf) + tabs +
                               QuotedKeyFill(oneKey) + std::string(kCrlf) + tabs;
    // The caret is shifted by the length of the prepended text. With a 40-byte `before` and a
    // block caret of 30, the caret lands at 70. The release line follows the block on its own
    // indented line.
    return {before + block.text + std::string(kQuotedKeyRelease) + std::string(kCrlf) + tabs,
            before.size() + block.caret};
}

InsertResult RecordsetBlock(std::string_view statement, const InsertContext& ctx) {
    InsertResult result = Block(statement, ctx.indent, kTodoRecordset, ctx);
    // Block's text ends at the closing brace; the CRLF and tabs start the next line at the same
    // indent, e.g. "\t\t}\r\n\t\t" at indent 2.
    result.text += std::string(kCrlf) + Tabs(ctx.indent);
    return result;
}

std::string FieldReference(std::string_view field, bool inCurrentRecordset, int index) {
    std::string reference = "?" + FieldForScript(field);
    // The index is written only for data outside the current recordset. Field Cost#1 in scope
    // gives "?Cost\#1?"; Name with index -3 gives "?Name[-3]?".
    if (!inCurrentRecordset) reference += "[" + std::to_string(index) + "]";
    return reference + "?";
}

InsertResult DatabaseDataText(std::string_view reference, DataFormat format,
                              const InsertContext& ctx) {
    const std::string r(reference);
    const int n = ctx.indent;
    switch (format) {
        case DataFormat::kNone:
            return AtEnd(r);
        case DataFormat::kDate:
            return AtEnd(FormattedInTemp("&format(?temp?,\"&d.d-m-y\",\"" + r + "\")", ctx));
        case DataFormat::kTime:
            return AtEnd(FormattedInTemp("&format(?temp?,\"&t.h:m:s\",\"" + r + "\")", ctx));
        case DataFormat::kCurrency:
            // The currency call takes the reference without quotes, while the date and time calls
            // quote it.
            return AtEnd(FormattedInTemp("&format(?temp?,\"%D.2f\"," + r + ")", ctx));
        case DataFormat::kHyperlink:
            return AtEnd("&split(?temp?,\"" + r + "\",\"\\#\")" + std::string(kCrlf) +
                         Line(n, "<A HREF=\"?temp[2]?\">?temp[1]?</A>") +
                         Line(n, "&arraydelete(?temp?)") + Tabs(n));
    }
    // Reached only for a value outside the five enumerators; it writes the bare reference, as
    // kNone does.
    return AtEnd(r);
}
