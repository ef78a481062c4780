#pragma once
// Where the defsub calls of a script stand, found by one walk over its text, so that a call of a
// subroutine looks only at the definitions instead of reading the whole script again. The walk
// is the subroutine search's own (calls read with their arguments, a call whose arguments do not
// parse passed after its name); it stops where the search would fail to read a call, and a
// lookup that gets that far fails there as the search would.
//
// The text is fixed while a script runs: each run walks it as it starts (a lookup outside a
// run walks it the first time).

#include <string>
#include <vector>

#include "quarn/script/script_arg_parser.h"
#include "quarn/script/script_result.h"

// What the index asks back of the interpreter whose text it walks: the index reads calls as the
// block runner does, with the interpreter's parser and name reader.
class CSubroutineScript {
public:
    // The parser over the script's text; the walk moves its position, tag form and message.
    virtual CScriptArgParser& ArgParser() = 0;
    // Where the interpreter's errors point.
    virtual int& ErrorPos() = 0;
    // Reads the function name at the parser's position as the block runner does: 1 with the
    // position after it, 0 with the message.
    virtual int ReadCallName() = 0;
    // The name the last ReadCallName read.
    virtual const std::string& CallName() const = 0;

protected:
    ~CSubroutineScript() = default;
};

class CSubroutineIndex {
public:
    // Finds the first defsub named `wanted` (lower-cased): 1 (done) with m_nPos after its
    // argument list and m_bTagForm its form, 2 (block end) when none is, 0 with the message of
    // a failure (a name or a defsub's arguments that cannot be read, a defsub name that cannot
    // be evaluated, a cancel while the index is built).
    ScriptResult Find(CSubroutineScript& script, const std::string& wanted);

    // Walks the text now, as a run starts, so that no lookup in the run walks it: 0 with the
    // message when a cancel stopped the walk. The read position, error position, tag form and
    // message are left as found.
    int Prepare(CSubroutineScript& script);

    // How many calls the last walk read; for tests of its cost.
    int CallsWalked() const { return m_nCallsWalked; }

private:
    struct Call {
        int pos = 0;  // the '&' or '<'
        int tagForm = 0;
    };

    int Build(CSubroutineScript& script);
    // Reads the call at `call` as the search does: 1 with its name in m_strFuncName (read up to
    // `afterName`) and its arguments parsed, 0 when its name cannot be read; `argsRead` tells
    // whether the arguments parsed.
    static int ReadCall(CSubroutineScript& script, const Call& call, int& afterName,
                        bool& argsRead);

    bool m_bBuilt = false;
    std::vector<Call> m_definitions;
    bool m_bStops = false;  // the walk stopped at m_stop, a call the search cannot read
    Call m_stop;
    int m_nCallsWalked = 0;
};
