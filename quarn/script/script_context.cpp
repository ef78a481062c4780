/*
 * Holds the interpreter's data state: a variable store, a stack of open ODBC recordsets, and the
 * expansion of ?name? references and backslash escapes in script text. The store keeps names and
 * values in two parallel arrays, and a name may be defined many times. SplitReference splits a
 * reference into a name and an index. A lookup tries the time builtins first, then variables, then
 * a column of the data source the index picks. Operations return nonzero on success and leave
 * their result or message in m_strMessage, while Fail loads a numbered message and returns 0. Each
 * nested expansion leases its own scratch level, so an index that holds references does not
 * overwrite the text of the outer one.
 */
#include "quarn/script/script_context.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <utility>

#include "platform/c_locale.h"
#include "platform/clock.h"
#include "quarn/script/change_lists.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/output_change.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/output_buffer.h"
#include "shared/script_escapes.h"

namespace {

// Room for one more entry, growing geometrically: an exact reserve() per definition would copy
// the whole store each time.
void ReserveOneMore(std::vector<std::string>& entries) {
    // A full vector of capacity 16 grows to 32, and an empty one gets 16.
    if (entries.size() < entries.capacity()) return;
    entries.reserve(std::max<std::size_t>(16, entries.capacity() * 2));
}

// Message used when the export buffer cannot take more text.
constexpr int kBufferOutOfMemory = 35;

// Unnumbered texts of the string table.
constexpr std::string_view kDatasourceClosed = "Datasource closed.";

struct BuiltinName {
    std::string_view name;
    const char* format;
};
// A builtin's position here is also its index in m_astrBuiltinNames. Its format is a strftime
// pattern, so quarndate.y gives the four-digit year.
constexpr std::array<BuiltinName, CScriptContext::kBuiltinCount> kBuiltins = {{
    {"quarntime", "%X"},
    {"quarntime.s", "%S"},
    {"quarntime.m", "%M"},
    {"quarntime.h", "%H"},
    {"quarndate", "%x"},
    {"quarndate.d", "%d"},
    {"quarndate.dn", "%a"},
    {"quarndate.m", "%m"},
    {"quarndate.mn", "%b"},
    {"quarndate.y", "%Y"},
}};

// The current local time formatted with `format` in the C locale.
void FormatCurrentTime(const char* format, std::string& out) {
    const std::time_t now = platform::CurrentTime();
    std::tm local{};
    char text[64];
    std::size_t length = 0;
    // If the conversion fails, or the result does not fit in 64 bytes (strftime then returns 0),
    // the text stays empty.
    if (localtime_r(&now, &local) != nullptr)
        length = strftime_l(text, sizeof text, format, &local, platform::CLocale());
    out.assign(text, length);
}

// An index written as a plain decimal integer: the number the evaluator would give, without
// running it. False for anything else, which goes to the evaluator.
bool ReadPlainIndex(std::string_view text, int& index) {
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but no plus sign or white space, and fails on overflow.
    // So "3" and "-2" are read here, while " 3" and "3+0" are not.
    const auto [stop, error] = std::from_chars(text.data(), end, index);
    return error == std::errc() && stop == end;
}

bool Append(std::string& out, std::string_view text) {
    // Written as a subtraction so the sum cannot overflow. out stays within kMaxTextLength as long
    // as it started within it.
    if (text.size() > kMaxTextLength - out.size()) return false;
    out.append(text);
    return true;
}

// The end (one past the closing '?') of the reference that starts at `start`, or 0 with the
// message number: 57 when the text ends first, 64 when no close comes within kMaxNameLength + 1
// characters. Brackets nest; a backslash takes the next character with it.
std::size_t ReferenceEnd(std::string_view text, std::size_t start, int* nError) {
    constexpr std::size_t kMaxRead = CScriptContext::kMaxNameLength + 1;
    int depth = 0;
    bool escaped = false;
    // For ?a[?i?]? the '?' inside the brackets does not close, and the end is 8, one past the last
    // '?'. A returned 0 cannot be mistaken for a real end, which is at least start + 2.
    for (std::size_t i = start + 1;; ++i) {
        // Tested before the end of the text, so at most kMaxRead characters after the opening '?'
        // are read. A name of kMaxNameLength characters plus its closing '?' just fits.
        if (i - start - 1 == kMaxRead) {
            *nError = 64;
            return 0;
        }
        if (i == text.size()) {
            *nError = 57;
            return 0;
        }
        const char c = text[i];
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // A ']' with no open bracket is passed over.
            if (depth > 0) --depth;
        } else if (c == '?' && depth == 0) {
            return i + 1;
        }
    }
}

bool IsPlainTextByte(char c) {
    return c != '\\' && c != '?';
}

// One CSV field: a number as it is, anything else quoted with its quotes doubled. The value ends
// at its first zero byte.
int AppendCsvField(COutputBuffer& buffer, std::string_view value, bool numeric) {
    value = value.substr(0, std::min(value.find('\0'), value.size()));
    if (numeric) return buffer.AppendString(value);
    if (!buffer.AppendChar('"')) return 0;
    // Each quote is written along with the run before it, then once more. For example, ab"c
    // becomes "ab""c".
    for (std::size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
        if (!buffer.AppendString(value.substr(0, quote + 1)) || !buffer.AppendChar('"')) return 0;
        value.remove_prefix(quote + 1);
    }
    return buffer.AppendString(value) && buffer.AppendChar('"');
}

// Replaces the file `name` relative to `dir` with `text` (a link there is replaced, not written
// through): 0, or the message number 4 (cannot create) or 6 (a write or the close failed).
int WriteExportFile(int dir, const std::string& name, std::string_view text) {
    CFileReplacement file(dir, name);
    if (!file.Open()) return 4;
    // Commit runs only after a successful Write, and a failure of either gives 6.
    return file.Write(text) && file.Commit() ? 0 : 6;
}

}  // namespace

// Takes the next scratch level for the length of one expansion or parse.
class CScriptContext::ScratchLease {
public:
    explicit ScratchLease(CScriptContext& context) : m_context(context) {
        auto& levels = context.m_vecScratch;
        // A level is created only when the depth reaches the number of levels. Levels are then
        // kept, and later leases at the same depth reuse them.
        if (static_cast<std::size_t>(context.m_nScratchDepth) == levels.size())
            levels.push_back(std::make_unique<Scratch>());
        // Each level sits behind its own pointer, so when a nested lease grows the vector, the
        // Scratch an outer lease holds does not move.
        m_scratch = levels[static_cast<std::size_t>(context.m_nScratchDepth)].get();
        ++context.m_nScratchDepth;
    }
    // Each release hands the depth back, so leases must end in the reverse order of their start,
    // as scoped objects do.
    ~ScratchLease() { --m_context.m_nScratchDepth; }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    Scratch& Get() { return *m_scratch; }

private:
    CScriptContext& m_context;
    Scratch* m_scratch;
};

CScriptContext::CScriptContext(platform::MessageQueue* hNotifyWnd) : m_hNotifyWnd(hNotifyWnd) {
    m_astrBuiltinNames.reserve(kBuiltins.size());
    for (const BuiltinName& builtin : kBuiltins)
        m_astrBuiltinNames.emplace_back(builtin.name);
    // Starts with no open source and an empty connect string.
    ResetDatasources();
}

CScriptContext::~CScriptContext() {
    CloseAllDatasources();
}

int CScriptContext::Fail(int nMessage) {
    // Always 0, so callers can write return Fail(n).
    m_strMessage = LoadMessage(nMessage);
    return 0;
}

template <typename Use>
int CScriptContext::WithReference(std::string_view reference, Use use) {
    return GuardMemory([&] {
        // The lease lives until use returns, because name may view the scratch name text that
        // SplitReference filled.
        ScratchLease lease(*this);
        std::string_view name;
        int index = 0;
        if (!SplitReference(reference, lease.Get(), name, index)) return 0;
        return use(name, index);
    });
}

// --- Variable store ---

int CScriptContext::DefineVariable(std::string_view name) {
    // Each definition adds a new empty value at the end, even for a name already defined, and
    // FindVariable tells the copies apart by their order.
    return GuardMemory([&] {
        // Copied first: the name may view an entry that growing the store moves.
        std::string defined(name);
        ReserveOneMore(m_astrVarNames);
        ReserveOneMore(m_astrVarValues);
        // Neither push can fail once both arrays have room, so they stay of equal size.
        m_astrVarNames.push_back(std::move(defined));
        m_astrVarValues.emplace_back();
        return 1;
    });
}

// n > 0 counts definitions from the oldest, with 1 the first. n <= 0 counts back from the newest,
// with 0 the newest and -1 the one before it. With names a, b, a, a: n = 2 gives 2, n = 0 gives 3,
// n = -1 gives 2, and n = 4 or -3 gives -1.
int CScriptContext::FindVariable(std::string_view name, int n) const {
    const int count = static_cast<int>(m_astrVarNames.size());
    if (n > 0) {
        for (int i = 0; i < count; ++i) {
            if (m_astrVarNames[i] == name && --n == 0) return i;
        }
        return -1;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (m_astrVarNames[i] != name) continue;
        if (n == 0) return i;
        ++n;
    }
    return -1;
}

int CScriptContext::SetVariable(std::string_view reference, std::string_view value) {
    return WithReference(reference, [&](std::string_view name, int index) {
        const int i = FindVariable(name, index);
        // The name must already be defined at that index, because setting never defines it.
        if (i < 0) return Fail(54);
        std::string& stored = m_astrVarValues[static_cast<std::size_t>(i)];
        stored.assign(value.data(), value.size());
        // The message is built aside and swapped in at the end, so a reference that views
        // m_strMessage stays readable. It names the reference as written, index included.
        m_strCompose.assign("Variable ");
        m_strCompose.append(reference);
        m_strCompose.append(" set to ");
        m_strCompose.append(stored);
        m_strCompose.append("\r\n");
        m_strMessage.swap(m_strCompose);
        return 1;
    });
}

int CScriptContext::CountVariable(std::string_view reference) {
    return WithReference(reference, [&](std::string_view name, int /*index*/) {
        // Every definition of the name counts, whatever the index. None at all gives message 54
        // and the result 0.
        int count = 0;
        for (const std::string& defined : m_astrVarNames)
            count += defined == name;
        return count > 0 ? count : Fail(54);
    });
}

int CScriptContext::DeleteVariable(std::string_view reference) {
    // The newest definition, whatever the index says.
    return WithReference(reference, [&](std::string_view name, int /*index*/) {
        const int i = FindVariable(name, 0);
        if (i < 0) return Fail(54);
        // The message names the variable without any index.
        m_strCompose.assign("Variable ?");
        m_strCompose.append(name);
        m_strCompose.append("? deleted.");
        RemoveDefinition(i);
        m_strMessage.swap(m_strCompose);
        return 1;
    });
}

int CScriptContext::DeleteArray(std::string_view reference) {
    return GuardMemory([&] {
        // Each deletion rewrites m_strMessage, which the reference may view.
        const std::string kept(reference);
        int removed = 0;
        // Deletes the newest definition over and over until a deletion fails. If none was removed,
        // message 54 replaces whatever stopped the loop.
        while (DeleteVariable(kept))
            ++removed;
        if (removed == 0) return Fail(54);
        m_strMessage = "Array ?" + kept + "? deleted.";
        return 1;
    });
}

void CScriptContext::RemoveDefinition(int i) {
    // Both arrays lose the same entry, so names and values stay paired and later definitions keep
    // their order.
    m_astrVarNames.erase(m_astrVarNames.begin() + i);
    m_astrVarValues.erase(m_astrVarValues.begin() + i);
}

// --- Lookups ---

int CScriptContext::BuiltinIndex(std::string_view name) const {
    for (int i = 0; i < kBuiltinCount; ++i) {
        if (m_astrBuiltinNames[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

int CScriptContext::FindDefinedValue(std::string_view name, int index, std::string_view& value) {
    // Builtins are tried before variables and ignore the index, so no lookup can reach a variable
    // that has a builtin's name.
    if (const int builtin = BuiltinIndex(name); builtin >= 0) {
        FormatCurrentTime(kBuiltins[static_cast<std::size_t>(builtin)].format, m_strBuiltinText);
        // The view rests in m_strBuiltinText and holds only until the next builtin lookup.
        value = m_strBuiltinText;
        return 1;
    }
    const int i = FindVariable(name, index);
    // Not found returns 0 without setting a message, which lets callers go on to the data sources.
    if (i < 0) return 0;
    value = m_astrVarValues[static_cast<std::size_t>(i)];
    return 1;
}

int CScriptContext::DatasourceSlot(int level) const {
    // Level 1 and up counts from the bottom of the stack, and 0 and below from the top; long long
    // keeps m_nDsTop + level from overflowing. With three sources (m_nDsTop 2), level 0 is slot 2,
    // -2 is slot 0, 3 is slot 2, and -3 or 4 gives -1.
    const long long slot = level < 1 ? static_cast<long long>(m_nDsTop) + level : level - 1LL;
    return slot >= 0 && slot <= m_nDsTop ? static_cast<int>(slot) : -1;
}

COdbcRecordset* CScriptContext::FindColumn(std::string_view name, int index) {
    // With no source open this is the same message 54 as for an undefined name.
    if (m_nDsTop < 0) {
        Fail(54);
        return nullptr;
    }
    const int slot = DatasourceSlot(index);
    if (slot < 0) {
        Fail(59);
        return nullptr;
    }
    COdbcRecordset* recordset = m_apDatasource[static_cast<std::size_t>(slot)].get();
    // On success the recordset's current value is this column, which callers read with GetValue.
    if (!recordset->GetVariable(name)) {
        m_strMessage.assign(recordset->GetValue());
        return nullptr;
    }
    return recordset;
}

int CScriptContext::GetVariableValue(std::string_view name, int n) {
    return GuardMemory([&] {
        std::string_view value;
        if (!FindDefinedValue(name, n, value)) return 0;
        // Copied so the result does not depend on the view staying valid.
        m_strValue.assign(value.data(), value.size());
        return 1;
    });
}

int CScriptContext::FindValue(std::string_view name, int index, std::string_view& value) {
    // A data-source column is tried only when no builtin or variable has the name.
    if (FindDefinedValue(name, index, value)) return 1;
    const COdbcRecordset* recordset = FindColumn(name, index);
    if (recordset == nullptr) return 0;
    value = recordset->GetValue();
    return 1;
}

int CScriptContext::LookupValue(std::string_view name, int index) {
    return GuardMemory([&] {
        std::string_view value;
        if (!FindValue(name, index, value)) return 0;
        m_strValue.assign(value.data(), value.size());
        return 1;
    });
}

int CScriptContext::GetValueRef(std::string_view reference) {
    return WithReference(reference, [&](std::string_view name, int index) {
        if (GetVariableValue(name, index)) {
            // Points into m_strValue, so it is valid only until that string is next written.
            m_pRefValue = m_strValue.c_str();
            m_nRefLength = static_cast<int>(m_strValue.size());
            m_nRefType = kVariableType;
            return 1;
        }
        const COdbcRecordset* recordset = FindColumn(name, index);
        if (recordset == nullptr) return 0;
        // Points into the recordset's value for the column, and takes its length and type from the
        // recordset.
        m_pRefValue = recordset->GetValue().data();
        m_nRefLength = recordset->GetLength();
        m_nRefType = recordset->GetType();
        return 1;
    });
}

// --- Data-source stack ---

int CScriptContext::ResetDatasources() {
    CloseAllDatasources();
    m_strConnect.clear();
    return 1;
}

int CScriptContext::OpenDatasource(std::string_view sql) {
    // Checked before anything is allocated, so at most kMaxDatasources can be open.
    if (m_nDsTop >= kMaxDatasources - 1) return Fail(60);
    return GuardMemory([&] {
        auto recordset = std::make_unique<COdbcRecordset>(m_hNotifyWnd);
        // ExecuteSql runs only when Connect succeeded.
        const bool opened = recordset->Connect(m_strConnect) && recordset->ExecuteSql(sql, true);
        // The diagnostic, or the recordset's "SQL successfully executed.".
        m_strMessage.assign(recordset->GetValue());
        // A source that failed to open is never left on the stack.
        if (!opened) return 0;
        // Only a source that opened is pushed, into the slot above the top.
        m_apDatasource[static_cast<std::size_t>(++m_nDsTop)] = std::move(recordset);
        return 1;
    });
}

int CScriptContext::ExecuteSql(std::string_view sql) {
    return GuardMemory([&] {
        // This recordset lives only for this call, so the stack is left as it was.
        COdbcRecordset recordset(m_hNotifyWnd);
        const bool executed = recordset.Connect(m_strConnect) && recordset.ExecuteSql(sql, false);
        // The diagnostic, or the recordset's "SQL successfully executed.".
        m_strMessage.assign(recordset.GetValue());
        return executed ? 1 : 0;
    });
}

int CScriptContext::CloseDatasource() {
    // Closes the newest source, if there is one. With none open it still succeeds and sets the
    // message.
    if (m_nDsTop >= 0) m_apDatasource[static_cast<std::size_t>(m_nDsTop--)].reset();
    m_strMessage = WithProgramTitle(kDatasourceClosed);
    return 1;
}

void CScriptContext::CloseAllDatasources() {
    // Leaves m_nDsTop at -1.
    for (; m_nDsTop >= 0; --m_nDsTop)
        m_apDatasource[static_cast<std::size_t>(m_nDsTop)].reset();
}

int CScriptContext::CurrentRowValid() const {
    // Returns false without a message when no source is open.
    return m_nDsTop >= 0 && m_apDatasource[static_cast<std::size_t>(m_nDsTop)]->IsRowAvailable();
}

int CScriptContext::MoveCursor(int row) {
    if (m_nDsTop < 0) return Fail(53);
    COdbcRecordset& recordset = *m_apDatasource[static_cast<std::size_t>(m_nDsTop)];
    if (!recordset.FetchRow(row)) {
        m_strMessage.assign(recordset.GetValue());
        return 0;
    }
    // A fetch that lands on no row is message 52.
    return recordset.IsRowAvailable() ? 1 : Fail(52);
}

int CScriptContext::NextRow() {
    if (m_nDsTop < 0) return Fail(53);
    COdbcRecordset& recordset = *m_apDatasource[static_cast<std::size_t>(m_nDsTop)];
    if (!recordset.FetchNext()) {
        m_strMessage.assign(recordset.GetValue());
        return 0;
    }
    if (recordset.IsRowAvailable()) return 1;
    Fail(52);
    // Past the last row this returns 2 with message 52, which callers can tell apart from a failed
    // fetch (0).
    return 2;
}

int CScriptContext::GetColumn(int column, int level) {
    // With no source open, every level gives -1 and message 59.
    const int slot = DatasourceSlot(level);
    if (slot < 0) return Fail(59);
    COdbcRecordset& recordset = *m_apDatasource[static_cast<std::size_t>(slot)];
    const int result = recordset.GetColumn(column);
    // The recordset's result is passed on, and its column value or diagnostic becomes the message.
    m_strMessage.assign(recordset.GetValue());
    return result;
}

int CScriptContext::ExportRecordset(std::string_view name, int rows, int dir,
                                    CChangeRecord* change) {
    if (m_nDsTop < 0) return Fail(5);
    return GuardMemory([&] {
        const std::string file(name);
        COdbcRecordset& recordset = *m_apDatasource[static_cast<std::size_t>(m_nDsTop)];
        // -1 means every row the recordset reports. The export starts at the current row and moves
        // the cursor past each row it writes.
        if (rows == -1) rows = recordset.GetRowCount();
        COutputBuffer buffer;
        for (int row = 0; row < rows && recordset.IsRowAvailable(); ++row) {
            // Columns are numbered from 1. Fields are comma-separated, and each row ends in \r\n.
            for (int column = 1; column <= recordset.GetColumnCount(); ++column) {
                if (!recordset.GetColumn(column)) {
                    m_strMessage.assign(recordset.GetValue());
                    return 0;
                }
                if (column > 1 && !buffer.AppendChar(',')) return Fail(kBufferOutOfMemory);
                const bool numeric = recordset.GetType() == COdbcRecordset::kNumber;
                if (!AppendCsvField(buffer, recordset.GetValue(), numeric))
                    return Fail(kBufferOutOfMemory);
            }
            if (!buffer.AppendString("\r\n")) return Fail(kBufferOutOfMemory);
            if (!recordset.FetchNext()) {
                m_strMessage.assign(recordset.GetValue());
                return 0;
            }
        }
        // If the export would write the same text, it returns 2 without recording a change or
        // writing the file.
        if (OutputUnchanged(dir, file, buffer.GetWrittenText())) return 2;
        // The change is recorded before the file is written, and if recording fails the write does
        // not happen.
        if (change && !change->Record()) {
            m_strMessage = change->Message();
            return 0;
        }
        if (const int nError = WriteExportFile(dir, file, buffer.GetWrittenText()))
            return Fail(nError);
        return 1;
    });
}

// --- Substitution ---

int CScriptContext::ExpandText(std::string_view text) {
    return GuardMemory([&] {
        // The text is expanded into a separate buffer and swapped in, because text may view
        // m_strMessage. The swap also keeps both buffers for reuse.
        if (!ExpandInto(text, m_strExpandOut)) return 0;
        m_strMessage.swap(m_strExpandOut);
        return 1;
    });
}

int CScriptContext::ParseVariableRef(std::string_view reference) {
    return WithReference(reference, [&](std::string_view name, int /*index*/) {
        // The message is only the name, with escapes resolved and the index dropped, so ?a\[b[1]?
        // gives a[b. The index is still evaluated, so a bad index fails here.
        m_strCompose.assign(name);
        m_strMessage.swap(m_strCompose);
        return 1;
    });
}

int CScriptContext::ExpandInto(std::string_view text, std::string& out) {
    // This expansion's own scratch level; an index expanded from SplitReference takes the next
    // level.
    ScratchLease lease(*this);
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        // Plain bytes are copied as one run, up to the next backslash or '?'.
        while (run < text.size() && IsPlainTextByte(text[run]))
            ++run;
        if (!Append(out, text.substr(i, run - i))) return Fail(kOutOfMemory);
        i = run;
        if (i == text.size()) break;

        if (text[i] == '\\') {
            // A backslash at the very end yields a backslash, and the step of 2 then ends the
            // loop.
            const char escaped = i + 1 < text.size() ? ScriptEscapeByte(text[i + 1]) : '\\';
            if (!Append(out, std::string_view(&escaped, 1))) return Fail(kOutOfMemory);
            i += 2;
            continue;
        }

        int nError = 0;
        const std::size_t end = ReferenceEnd(text, i, &nError);
        if (end == 0) return Fail(nError);
        std::string_view name;
        int index = 0;
        // For a?x?b with x defined as 1, the text becomes a1b.
        if (!SplitReference(text.substr(i, end - i), lease.Get(), name, index)) return 0;
        std::string_view value;
        // The value is appended before any other lookup can change the text it views.
        if (!FindValue(name, index, value)) return 0;
        if (!Append(out, value)) return Fail(kOutOfMemory);
        i = end;
    }
    return 1;
}

int CScriptContext::SplitReference(std::string_view reference, Scratch& scratch,
                                   std::string_view& name, int& index) {
    if (reference.empty() || reference.front() != '?' || reference.back() != '?') return Fail(48);
    const std::string_view rest =
        reference.size() < 2 ? std::string_view() : reference.substr(1, reference.size() - 2);
    if (rest.empty()) return Fail(50);
    if (rest.size() > static_cast<std::size_t>(kMaxNameLength)) return Fail(64);

    index = 0;
    // Without brackets or backslashes, the name is the text between the question marks, viewed in
    // place.
    if (rest.find_first_of("[]\\") == std::string_view::npos) {
        name = rest;
        m_nRefIndex = 0;
        return 1;
    }

    scratch.strName.clear();
    scratch.strIndex.clear();
    bool hasIndex = false;
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\') {
            // A backslash takes the next character into the name as it is, so \[ does not open an
            // index.
            if (++i < rest.size()) scratch.strName += rest[i];
        } else if (c == '[') {
            // Only the outermost brackets mark the index, and inner brackets are kept in its text.
            if (depth == 0) {
                hasIndex = true;
            } else {
                scratch.strIndex += c;
            }
            ++depth;
        } else if (c == ']') {
            if (depth > 1) scratch.strIndex += c;
            if (depth > 0) --depth;
        } else {
            (depth > 0 ? scratch.strIndex : scratch.strName) += c;
        }
    }
    // The index must end the reference, so ?a[1]b? is message 58.
    if (hasIndex && rest.back() != ']') return Fail(58);
    name = scratch.strName;

    // m_nRefIndex stays 0 if anything below fails, and holds the index only once it has been read.
    m_nRefIndex = 0;
    if (hasIndex) {
        // For ?a[?i?+1]? with i defined as 2, the index text ?i?+1 expands to 2+1. That is not a
        // plain integer, so it goes to the evaluator.
        if (!ExpandInto(scratch.strIndex, scratch.strExpanded)) return 0;
        if (!ReadPlainIndex(scratch.strExpanded, index)) {
            // When the evaluator fails, its result text becomes the message.
            if (!Evaluate(scratch.strExpanded)) {
                m_strMessage = m_strResult;
                return 0;
            }
            // The evaluator's number, truncated to an int, becomes the index.
            index = TruncateToInt(NumberFromText(m_strResult));
        }
    }
    m_nRefIndex = index;
    return 1;
}
