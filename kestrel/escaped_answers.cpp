#include "kestrel/escaped_answers.h"

#include "shared/script_escapes.h"
#include "shared/sql_name.h"

WizardAnswers EscapedAnswers(const WizardAnswers& answers) {
    WizardAnswers escaped = answers;
    escaped.m_strConnect = EscapedFor(answers.m_strConnect, kQuotedSpecials);
    // Names go into substitutions, some of them inside quoted arguments. The fields and the top
    // page's name are also written where the script does not read them (SQL, HTML, links), so
    // each is escaped where it is written.
    for (std::string* name : {&escaped.m_strLinkField, &escaped.m_strCategoryLinkField,
                              &escaped.m_strCategoryKey, &escaped.m_strCsvKey})
        *name = EscapedFor(*name, kQuotedSpecials);
    escaped.m_strTableKey = ScriptSqlName(answers.m_strTableKey, answers.m_strIdentifierQuote);
    escaped.m_strCsvName = EscapedFor(answers.m_strCsvName, kQuotedSpecials);
    return escaped;
}
