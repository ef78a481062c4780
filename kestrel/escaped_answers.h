#pragma once
// The wizard's answers as its generators write them into the script language.

#include "kestrel/wizard_answers.h"

// A copy of `answers` with the connection, the names read back in substitutions and the CSV
// file's name escaped for the script, and the main table's key named as SQL names it. The fields
// keep the database's names: each place they are written escapes them its way.
WizardAnswers EscapedAnswers(const WizardAnswers& answers);
