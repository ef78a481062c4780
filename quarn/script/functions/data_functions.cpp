/*
 * Implements the data built-ins: setting the connect string, running SQL with or without a
 * result-set block, looping a block over rows (getdata, foreachrow), moving the cursor, reading a
 * column, exporting a recordset, and reading or writing files below the html root. Each Execute
 * checks its argument count and evaluates arguments through the interpreter, which leaves the
 * evaluated text in m_strMessage, so that text is copied out before any later call replaces it.
 * Calls that open a source (sql with a result set, getdata) close it with CloseAndList once the
 * block is done, and with PopAndFail when a step before the block fails. File output goes through
 * CChangeRecord, so a file reaches m_astrChgFiles only after a confirmed change.
 */
#include "quarn/script/functions/data_functions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ascii.h"
#include "quarn/script/change_lists.h"
#include "quarn/script/file_bytes.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/functions/function_support.h"
#include "quarn/script/memory_guard.h"
#include "quarn/script/name_list.h"
#include "quarn/script/output_change.h"
#include "quarn/script/output_path.h"
#include "quarn/script/output_root.h"
#include "quarn/script/output_tracker.h"
#include "shared/output_buffer.h"

using namespace script_functions;

namespace {

using namespace script_result;

// Row limit for getdata and foreachrow when no maximum argument is given; each pass that fetches a
// further row uses up one.
constexpr int kDefaultMaximum = 1000000000;

// datawrite's flags.
constexpr int kExtractOlePackage = 1;
// The flags combine bitwise: 6 is 4|2, and hex conversion still happens because flag 4 is tested
// first; 5 is 4|1, which decodes hex and then extracts the OLE package.
constexpr int kNoHexConversion = 2;
constexpr int kHexConversion = 4;

// The leading decimal digits of `text` as an int (saturating); 0 without any.
int LeadingDigits(std::string_view text) {
    // A long long holds at most INT_MAX before the step, so value * 10 + digit cannot overflow
    // before it is clamped. For example, "12abc" gives 12 and "99999999999" gives INT_MAX.
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<long long>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

// Pops the source this call opened, keeping the message of the failure that ends the call.
int PopAndFail(CScriptInterpreter& in) {
    // CloseDatasource writes its own text into m_strMessage (CloseAndList lists it), so the
    // failure's message is saved first and then put back.
    std::string message = std::move(in.m_strMessage);
    in.CloseDatasource();
    in.m_strMessage = std::move(message);
    return 0;
}

// Turns pairs of upper-case hex digits into bytes in place; a trailing odd digit is dropped.
// False at any other character.
bool DecodeHex(std::string& data) {
    // Writing byte i in place works because it reads only positions 2i and 2i+1, which are never
    // before i. For example, "4A4" has one pair, gives the single byte 0x4A and drops the final
    // '4'.
    const std::size_t pairs = data.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const int high = platform::UpperHexDigitValue(data[2 * i]);
        const int low = platform::UpperHexDigitValue(data[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        data[i] = static_cast<char>(high << 4 | low);
    }
    data.resize(pairs);
    return true;
}

// Walks an OLE object's header to its embedded package and keeps only the package's data. Every
// step stays inside `data`; false when the layout does not fit.
class OlePackageReader {
public:
    explicit OlePackageReader(std::string& data) : m_data(data) {}

    // The header size is read as two little-endian bytes at offset 2. Then the header, fixed-width
    // fields and NUL-terminated strings are skipped, and a 4-byte length is read where the walk
    // stops. The prefix is erased so the package data starts at 0, and the string is cut to that
    // length. On any false return the caller's data is left untouched.
    bool Extract() {
        std::uint64_t headerSize = 0;
        std::uint64_t length = 0;
        if (!ReadLittleEndian(2, 2, &headerSize)) return false;
        if (!Skip(headerSize) || !Skip(12) || !SkipString() || !Skip(14) || !SkipString() ||
            !SkipString() || !Skip(8) || !SkipString() || !ReadLittleEndian(m_pos, 4, &length) ||
            !Skip(4) || length > m_data.size() - m_pos) {
            return false;
        }
        m_data.erase(0, m_pos);
        m_data.resize(length);
        return true;
    }

private:
    bool Skip(std::uint64_t count) {
        // Comparing against the bytes left, rather than computing m_pos + count, keeps a huge
        // 64-bit count from wrapping past the end.
        if (count > m_data.size() - m_pos) return false;
        m_pos += count;
        return true;
    }
    bool SkipString() {
        // A string without its terminating NUL inside the data makes the layout fail instead of
        // running to the end.
        const std::size_t end = m_data.find('\0', m_pos);
        if (end == std::string::npos) return false;
        m_pos = end + 1;
        return true;
    }
    bool ReadLittleEndian(std::uint64_t at, int bytes, std::uint64_t* value) const {
        // at is checked first, so size() - at cannot wrap for an offset past the end.
        if (at > m_data.size() || static_cast<std::uint64_t>(bytes) > m_data.size() - at) {
            return false;
        }
        *value = 0;
        // Assembled from the highest byte down, so the byte at `at` ends up least significant:
        // bytes 34 12 give 0x1234.
        for (int i = bytes - 1; i >= 0; --i) {
            *value = *value << 8 | static_cast<unsigned char>(m_data[at + i]);
        }
        return true;
    }

    // The reader edits the caller's string in place, so it must not outlive that string.
    std::string& m_data;
    std::uint64_t m_pos = 0;
};

// Closes the innermost source and lists the closing message.
void CloseAndList(CScriptInterpreter& in) {
    in.CloseDatasource();
    in.WriteList(in.m_strMessage);
}

// Appends `text` as it stands to the open page: ERROR 74 without one, 35 without memory.
int AppendToPage(CScriptInterpreter& in, std::string_view text) {
    if (in.m_pOutput == nullptr) return Fail(in, 74);
    return in.m_pOutput->AppendString(text) ? 1 : Fail(in, 35);
}

// A call without a target appends `value` to the open page; with one (the first argument) it
// sets that variable and lists the result.
int ToPageOrVariable(CScriptInterpreter& in, bool hasTarget, std::string_view value) {
    if (!hasTarget) return AppendToPage(in, value);
    // The variable is the first argument; the result of SetVariable is returned after its message
    // has been listed.
    const int result = in.SetVariable(Arg(in, 0), value);
    in.WriteList(in.m_strMessage);
    return result;
}

}  // namespace

// --- datasource ---

ScriptResult CFnDatasource::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    // Only stores the connect string; no connection is made until a call opens a source.
    if (!CheckArgCount(in, 1, 1) || !in.EvalStringArg(Arg(in, 0))) return kFailed;
    in.m_strConnect = in.m_strMessage;
    in.WriteList("datasource connect string set to \"" + in.m_strConnect + "\".\r\n");
    return kDone;
}

// --- sql, sqlnr ---

ScriptResult CFnSql::Execute(int withResultSet) {
    // With withResultSet 0 the statement is only executed and no block follows. Otherwise a source
    // is opened, the following block runs against it, and the source is closed. A break, continue
    // or return from the block is passed upward after the close.
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 1, 1) || !in.EvalStringArg(Arg(in, 0))) return kFailed;
    if (!withResultSet) {
        if (!in.ExecuteSql(in.m_strMessage)) return kFailed;
        in.WriteList(in.m_strMessage);
        return kDone;
    }
    if (!in.OpenDatasource(in.m_strMessage)) return kFailed;
    in.WriteList(in.m_strMessage);
    if (!in.ExpectBlockOpen()) return PopAndFail(in);
    const ScriptResult result = RunClosedBlock(in);
    if (result == kFailed) return kFailed;
    CloseAndList(in);
    return result;
}

// --- getdata ---

ScriptResult CFnGetdata::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    // The block opens only after the source is open and the optional maximum has been read; a
    // failure in between pops the source again.
    if (!CheckArgCount(in, 1, 2) || !in.EvalStringArg(Arg(in, 0))) return kFailed;
    if (!in.OpenDatasource(in.m_strMessage)) return kFailed;
    in.WriteList(in.m_strMessage);
    m_nMaximum = kDefaultMaximum;
    if (in.m_nArgCount == 2 && !EvalIntArg(in, Arg(in, 1), m_nMaximum)) return PopAndFail(in);
    // 0 while the block has not completed a pass; RunPass sets 1 when the passes end on the last
    // row or on the maximum. A skipped block leaves it at 0.
    in.m_nIfState = 0;
    if (!in.ExpectBlockOpen()) return PopAndFail(in);
    // With no current row, or a maximum of 0, the block is skipped so that reading continues after
    // it.
    if (in.CurrentRowValid() && m_nMaximum != 0) {
        m_nStart = in.m_nPos;
        const ScriptResult result = RunPass();
        // kNextPass here means the passes ended normally. RunPass has already closed the source
        // for a break, continue or return.
        if (result != kNextPass) return result;
    } else if (!in.SkipBlock()) {
        return kFailed;
    }
    CloseAndList(in);
    return kDone;
}

// Each RunLoopPass runs the block once from m_nStart. NextRow gives 0 on failure and 1 for a
// fetched row; any other value ends the passes. For example, with maximum 2 and five rows: pass 1,
// fetch, maximum 1; pass 2, fetch, maximum 0, stop after two passes.
ScriptResult CFnGetdata::RunPass() {
    CScriptInterpreter& in = *m_pInterp;
    for (;;) {
        const ScriptResult result = RunLoopPass(in, m_nStart);
        if (result == kFailed) return kFailed;
        if (result != kNextPass) {
            CloseAndList(in);
            return result;
        }
        const int fetched = in.NextRow();
        if (fetched == 0) return kFailed;
        --m_nMaximum;
        if (fetched != 1 || m_nMaximum <= 0) {
            in.m_nIfState = 1;
            return kNextPass;
        }
    }
}

// --- foreachrow ---

ScriptResult CFnForeachrow::Execute() {
    // Works on the source that is already open and neither opens nor closes it. The block brace is
    // checked before the source, so a missing brace is reported ahead of ERROR 78.
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 0, 1)) return kFailed;
    m_nMaximum = kDefaultMaximum;
    if (in.m_nArgCount == 1 && !EvalIntArg(in, Arg(in, 0), m_nMaximum)) return kFailed;
    in.m_nIfState = 0;
    if (!in.ExpectBlockOpen()) return kFailed;
    if (in.m_nDsTop < 0) return Fail(in, 78);
    if (!in.CurrentRowValid() || m_nMaximum == 0) return in.SkipBlock() ? kDone : kFailed;
    m_nStart = in.m_nPos;
    // Unlike getdata, the end of the rows is found through CurrentRowValid after each fetch, so a
    // NextRow result other than 0 never stops the loop by itself.
    do {
        const ScriptResult result = RunPass();
        if (result != kNextPass) return result;
    } while (in.CurrentRowValid() && m_nMaximum > 0);
    in.m_nIfState = 1;
    return kDone;
}

ScriptResult CFnForeachrow::RunPass() {
    CScriptInterpreter& in = *m_pInterp;
    const ScriptResult result = RunLoopPass(in, m_nStart);
    if (result != kNextPass) return result;
    // Only 0 from NextRow is a failure here; the loop condition in Execute decides whether another
    // pass runs.
    if (in.NextRow() == 0) return kFailed;
    --m_nMaximum;
    return kNextPass;
}

// --- getrow, nextrow ---

ScriptResult CFnGetrow::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    int row = 0;
    if (!CheckArgCount(in, 1, 1) || !EvalIntArg(in, Arg(in, 0), row)) return kFailed;
    // Copied because MoveCursor may replace m_strMessage; the listing repeats the row as it was
    // evaluated. With no source open, a row below 1 is passed on to MoveCursor.
    const std::string rowText = in.m_strMessage;
    // No row lies before the first, so nothing is fetched for one.
    if (row < 1 && in.m_nDsTop >= 0) return Fail(in, 52);
    if (!in.MoveCursor(row)) return kFailed;
    in.WriteList("Datasource row " + rowText + " selected.\r\n");
    return kDone;
}

ScriptResult CFnNextrow::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 0, 0)) return kFailed;
    // Any NextRow result other than 1, including the end of the rows, counts as a failure.
    return in.NextRow() == 1 ? kDone : kFailed;
}

// --- getcol ---

ScriptResult CFnGetcol::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 2, 3)) return kFailed;
    // Column and level are always the last two arguments, so in getcol(v, 2, 0) last is 2, column
    // comes from argument 1 and level from argument 2, and v receives the value.
    const int last = in.m_nArgCount - 1;
    int column = 0;
    int level = 0;
    if (!EvalIntArg(in, Arg(in, last - 1), column) || !EvalIntArg(in, Arg(in, last), level) ||
        !in.GetColumn(column, level)) {
        return kFailed;
    }
    return ToPageOrVariable(in, in.m_nArgCount == 3, in.m_strMessage);
}

// --- export ---

ScriptResult CFnExport::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 1, 2) || !in.EvalStringArg(Arg(in, 0))) return kFailed;
    const std::string written = in.m_strMessage;
    const std::optional<std::string> name = CheckedOutputName(written);
    if (!name) return Fail(in, 95);
    // Stays -1 when no row count is given; it is passed to ExportRecordset unchanged.
    int rows = -1;
    if (in.m_nArgCount == 2 && !EvalIntArg(in, Arg(in, 1), rows)) return kFailed;
    std::string root;
    OutputPlace place;
    if (!PlaceBelowHtmlRoot(in, *name, 4, root, place)) return kFailed;
    // Listed as generated before the export runs, so the name is listed even when the export then
    // fails.
    in.m_astrGenFiles.push_back(ListEntry(*name));
    CChangeRecord change(in.m_changeLists, COutputTracker::kFilesChanged, *name);
    const int result = in.ExportRecordset(place.name, rows, place.dir, &change);
    if (result == 0) return kFailed;
    // A nonzero result other than 1 still counts as done but does not confirm a change.
    if (result == 1) change.Confirm(in.m_astrChgFiles);
    in.WriteList("Recordset exported to file " + Quoted(written) + ".\r\n");
    return kDone;
}

// --- dataread ---

ScriptResult CFnDataread::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 1, 2)) return kFailed;
    // The file name is always the last argument; with two arguments the first is the target
    // variable.
    if (!in.EvalStringArg(Arg(in, in.m_nArgCount - 1))) return kFailed;
    std::string root;
    if (!OpenHtmlRoot(in, root)) return kFailed;
    std::string text;
    switch (ReadFileBytes(PathBelowRoot(root, in.m_strMessage), text, kMaxTextLength)) {
        case FileBytesRead::kRead:
            break;
        case FileBytesRead::kMissing:
        case FileBytesRead::kUnreadable:
            return Fail(in, 89);
        case FileBytesRead::kTooLong:
        case FileBytesRead::kNoMemory:
            return Fail(in, kOutOfMemory);
    }
    return ToPageOrVariable(in, in.m_nArgCount == 2, text);
}

// --- datawrite ---

ScriptResult CFnDatawrite::Execute() {
    CScriptInterpreter& in = *m_pInterp;
    if (!CheckArgCount(in, 2, 3) || !in.EvalStringArg(Arg(in, 0))) return kFailed;
    const std::string written = in.m_strMessage;
    const std::optional<std::string> name = CheckedOutputName(written);
    if (!name) return Fail(in, 95);
    // Listed as generated before the value is looked up, even when the value turns out to be NULL
    // and nothing is written.
    in.m_astrGenFiles.push_back(ListEntry(*name));
    if (!in.GetValueRef(Arg(in, 1))) return kFailed;
    // Only a NULL column value has no length.
    if (in.m_nRefLength < 0) return kDone;
    // Binary column values are hex-decoded by default; flag 2 turns this off, while flag 4 forces
    // decoding for any type.
    const bool binary = in.m_nRefType == COdbcRecordset::kBinary;
    // The value is copied before the flags are evaluated: their expansion may look up columns
    // and variables, which replaces what m_pRefValue points at.
    std::string data;
    const auto copy = [&] {
        data.assign(in.m_pRefValue, static_cast<std::size_t>(in.m_nRefLength));
        return 1;
    };
    // A failed copy of a large value becomes ERROR 10 rather than an exception leaving Execute.
    if (!CatchOutOfMemory(copy, [&] { return Fail(in, 10); })) return kFailed;
    int flags = 0;
    if (in.m_nArgCount == 3) {
        if (!in.EvalNumberArg(Arg(in, 2))) return kFailed;
        // Only the leading digits of the evaluated number count, so "5.0" gives flags 5.
        flags = LeadingDigits(in.m_strMessage);
    }
    const bool hexConversion =
        (flags & kHexConversion) != 0 || (binary && (flags & kNoHexConversion) == 0);
    // Hex decoding comes before OLE extraction, so the package is read from the decoded bytes.
    if (hexConversion && !DecodeHex(data)) return Fail(in, 9);
    if ((flags & kExtractOlePackage) != 0 && !OlePackageReader(data).Extract()) return Fail(in, 8);
    std::string root;
    OutputPlace place;
    if (!PlaceBelowHtmlRoot(in, *name, 63, root, place)) return kFailed;
    // When the file already holds exactly these bytes, nothing is written and no change is
    // recorded.
    if (!OutputUnchanged(place.dir, place.name, data)) {
        CChangeRecord change(in.m_changeLists, COutputTracker::kFilesChanged, *name);
        // The change is recorded before the file is touched; if recording fails, the file stays as
        // it was.
        if (!change.Record()) {
            in.m_strMessage = change.Message();
            return kFailed;
        }
        // Through a temporary, so a failed write leaves the old file whole and out of the list.
        if (!CFileReplacement::ReplaceWith(place.dir, place.name, data)) return Fail(in, 63);
        change.Confirm(in.m_astrChgFiles);
    }
    in.WriteList("Data written to file " + written + ".\r\n");
    return kDone;
}
