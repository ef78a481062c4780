// The run entry, the loader and the include pass of CScriptInterpreter.

#include "quarn/script/script_interpreter.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/ascii.h"
#include "platform/profile_file.h"
#include "quarn/script/file_bytes.h"
#include "quarn/script/listing_archive.h"
#include "quarn/script/memory_guard.h"
#include "quarn/script/number_text.h"
#include "quarn/script/output_path.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/frame_caption.h"
#include "quarn/services/html_root.h"
#include "quarn/services/messages.h"
#include "quarn/services/pop3_session.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/output_buffer.h"
#include "shared/sce_codec.h"

namespace {

namespace fs = std::filesystem;

// ExecuteBody puts this text, with the program title applied, in m_strMessage for an empty script
// and for a body that ends without an error result.
constexpr std::string_view kRunComplete = "Script execution complete.";

// The name an include chain compares: absolute and lexically normal, so "a.inc", "./a.inc" and
// "sub/../a.inc" are one file.
std::string IncludeChainKey(std::string_view path) {
    fs::path file(FileSystemPath(path));
    std::error_code ec;
    // When current_path fails, ec is set and the result is empty, so the name stays relative and
    // is only normalized.
    if (file.is_relative()) file = fs::current_path(ec) / file;
    return file.lexically_normal().string();
}

bool EndsWithSce(std::string_view path) {
    // The comparison ignores ASCII case, so "A.SCE" counts, and so does a name that is exactly
    // ".sce".
    if (path.size() < 4) return false;
    return platform::EqualsIgnoringAsciiCase(path.substr(path.size() - 4), ".sce");
}

// The text a script file holds: everything before its first zero byte.
std::string_view UpToZeroByte(std::string_view text) {
    // find gives npos when there is no zero byte, and min then keeps the whole text; a, b, zero
    // byte, c gives "ab".
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

// The part of `path` after its last separator.
std::string_view FileNamePart(std::string_view path) {
    // Both slash kinds count, so "dir\a.scp" and "dir/a.scp" both give "a.scp"; a path without a
    // separator is returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void SetCaptionTo(std::string_view suffix) {
    std::string caption = g_strProgramTitle.Get();
    // An empty suffix leaves the bare program title; a.scp makes the caption the title followed by
    // "- a.scp".
    if (!suffix.empty()) caption.append("- ").append(suffix);
    SetFrameCaption(caption);
}

}  // namespace

CScriptInterpreter::CScriptInterpreter(platform::MessageQueue* hNotifyWnd)
    : CScriptArgParser(hNotifyWnd) {
    // The keyword tables are built before any script runs; m_strMessage holds message 65 until a
    // run writes its own.
    InitKeywordTables();
    m_strMessage = LoadMessage(65);
}

CScriptInterpreter::~CScriptInterpreter() = default;

int CScriptInterpreter::RunScript(std::string_view path, int level) {
    // The project keys every page reads (roothtml, htmltop, resetupload) cost one look at the
    // settings file per run; the run's own writes are still seen at once.
    const platform::ProfileFile::ReadHold settingsHold;
    COutputTracker tracker(".");
    m_nLevel = level;
    m_nErrorPos = 0;
    m_nIfState = 3;
    m_pOutput = nullptr;
    m_pListArchive = nullptr;
    m_pFtp = nullptr;
    m_bInErrorHandler = 0;
    m_bCutShort = false;
    m_nBlockDepth = 0;
    ResetDatasources();

    g_settings.Set(kGlobalSection, global_key::lasterrorline, -1);
    // Only a level-0 run starts the tracker's lists. A failure here returns before any listing
    // file is opened.
    if (level == 0 && !tracker.StartLists()) {
        m_strMessage = tracker.Message();
        return 0;
    }

    // A run without a parent starts its job's listing budget; its children share it.
    ListingBudget ownListing;
    // With no parent, ListingLeft sizes this run's own budget from m_nListingLimit. Otherwise the
    // parent's budget is used, so a child's listing counts against the job that started it.
    if (!m_pParentListing) ownListing = tracker.ListingLeft(m_nListingLimit);
    m_pListingBudget = m_pParentListing ? m_pParentListing : &ownListing;
    const std::string listingName = COutputTracker::ListingName(level);
    CListingArchive archive(*m_pListingBudget);
    // The archive is opened even when listing is off, so the listing file at this level is created
    // or truncated on every run; an open failure reports the file and errno.
    if (!archive.Open(listingName)) {
        m_strMessage = COutputTracker::FileFault(listingName, "written", errno);
        SetCaptionTo({});
        return 0;
    }
    const bool listing = g_settings.Get(g_strProject.Get(), project_key::listen) != 0;
    if (listing) m_pListArchive = &archive;

    // The listing file stays as created: the next run at this level truncates it.
    if (!LoadScript(path)) return 0;
    // The caption names the script only after it has loaded, and shows just the file name.
    SetCaptionTo(FileNamePart(path));

    // Comments are stripped before the include search, so an include inside a comment is never
    // expanded.
    StripComments();
    m_astrIncludeMap.push_back(std::string(path) + "|1");
    m_astrIncludeChain.assign(1, IncludeChainKey(path));
    const int expanded = ExpandIncludes(*this);
    m_astrIncludeChain.clear();
    m_strText = std::move(m_strExpanded);
    m_strExpanded.clear();

    ScriptResult result = 0;
    if (expanded) {
        m_nPos = 0;
        // The include pass moved m_nPos while reading calls, so it is reset to the start before
        // the body runs.
        result = ExecuteBody();
    } else {
        ReportError();
    }

    SetCaptionTo({});
    m_pListArchive = nullptr;
    // A listing that lost bytes is not folded into the run listing as if it were whole.
    const bool listingWritten = archive.Close() != 0;
    if (listing && !listingWritten) {
        if (result != 0)
            m_strMessage = COutputTracker::FileFault(listingName, "written", archive.Cause());
        result = 0;
    }

    COutputTracker::RunRecord record;
    record.scriptPath = path;
    record.level = level;
    record.succeeded = result != 0;
    record.listing = listing && listingWritten;
    record.listingCut = archive.Cut();
    record.listingBudget = m_pListingBudget;
    record.cutShort = m_bCutShort;
    record.genFiles = m_astrGenFiles;
    record.genDirs = m_astrGenDirs;
    // A tracker failure overrides even a successful body, with the tracker's message.
    if (!tracker.FinishRun(record)) {
        m_strMessage = tracker.Message();
        return 0;
    }
    if (result == 0) return 0;
    // resetupload becomes 0 only after a success, which lets a later ExportRecordset leave an
    // identical file untouched (result 2).
    g_settings.Set(g_strProject.Get(), project_key::resetupload, 0);
    // A return at the top level (6) ends the run successfully too.
    return 1;
}

int CScriptInterpreter::LoadScript(std::string_view path) {
    // The path is stored even when loading fails; ExpandIncludes names this file by it in the
    // include map.
    m_strScriptPath = path;
    std::string bytes;
    switch (ReadFileBytes(FileSystemPath(path), bytes)) {
        case FileBytesRead::kRead:
            break;
        case FileBytesRead::kNoMemory:
            return Fail(kOutOfMemory);
        default:
            m_strMessage = LoadMessage(66, path);
            return 0;
    }
    // A plain script ends at its first zero byte; the decoded text of an encoded one is taken
    // whole.
    if (!EndsWithSce(path)) {
        bytes.resize(UpToZeroByte(bytes).size());
        m_strText = std::move(bytes);
        return 1;
    }
    COutputBuffer decoded;
    // The three integrity failures give ERROR 121 and running out of memory gives ERROR 35;
    // copying the decoded text can still fail with ERROR 120 through GuardMemory.
    switch (DecodeScript(bytes, decoded)) {
        case SceDecodeResult::kOk:
            break;
        case SceDecodeResult::kTooShort:
        case SceDecodeResult::kHeaderMismatch:
        case SceDecodeResult::kCheckMismatch:
            return Fail(121);
        case SceDecodeResult::kOutOfMemory:
            return Fail(35);
    }
    return GuardMemory([&] {
        m_strText.assign(decoded.GetWrittenText());
        return 1;
    });
}

ScriptResult CScriptInterpreter::ExecuteBody() {
    if (m_strText.empty()) {
        m_strMessage = WithProgramTitle(kRunComplete);
        return script_result::kDone;
    }
    // The subroutine lookups of the run then read only the definitions.
    ScriptResult r = m_subroutines.Prepare(*this) ? RunBlock() : script_result::kFailed;
    // Results that reach past the outermost block become errors: a block end gives ERROR 70, a
    // break ERROR 84, a continue ERROR 85. Each is reported and turned into kFailed.
    switch (r) {
        case script_result::kFailed:
            ReportError();
            break;
        case script_result::kBlockEnd:
            Fail(70);
            ReportError();
            r = script_result::kFailed;
            break;
        case script_result::kBreak:
            Fail(84);
            ReportError();
            r = script_result::kFailed;
            break;
        case script_result::kContinue:
            Fail(85);
            ReportError();
            r = script_result::kFailed;
            break;
        default:
            m_strMessage = WithProgramTitle(kRunComplete);
            break;
    }
    const int length = static_cast<int>(m_strText.size());
    // A run that neither failed nor returned must reach the last byte. With 100 bytes, m_nPos 98
    // fails with ERROR 65, which replaces the completion text and goes to the listing; 99 passes.
    if (r != script_result::kFailed && r != script_result::kReturn && m_nPos < length - 1) {
        r = script_result::kFailed;
        Fail(65);
        WriteList(m_strMessage);
    }
    if (r == script_result::kFailed) g_settings.Set(g_strProject.Get(), project_key::htmltop, "");
    CloseAllDatasources();
    return r;
}

int CScriptInterpreter::FindInclude(int from) {
    const int length = static_cast<int>(m_strText.size());
    // Cancellation is checked at every byte, so a long search can be stopped part way.
    for (int pos = from; pos < length; ++pos) {
        if (CancelRequested()) return kIncludeSearchCancelled;
        const char c = m_strText[static_cast<std::size_t>(pos)];
        if (c != '&' && c != '<') continue;
        // This is set for each candidate, so on return it tells ExpandIncludes whether the name
        // starts two bytes (<f) or one byte (&) after pos.
        m_bTagForm = c == '<' ? 1 : 0;
        int name = pos + 1;
        if (m_bTagForm) {
            if (name >= length) continue;
            const char f = m_strText[static_cast<std::size_t>(name)];
            // "<finclude ...>" matches, but "<include>" does not.
            if (f != 'f' && f != 'F') continue;
            ++name;
        }
        constexpr std::string_view kInclude = "include";
        int end = name;
        while (end < length) {
            const char n = m_strText[static_cast<std::size_t>(end)];
            // The word ends at a control byte, a space, '(' or '>'. "&INCLUDE(" matches;
            // "&included(" does not.
            if (static_cast<unsigned char>(n) <= ' ' || n == '(' || n == '>') break;
            ++end;
        }
        const std::string_view word = std::string_view(m_strText).substr(
            static_cast<std::size_t>(name), static_cast<std::size_t>(end - name));
        if (platform::EqualsIgnoringAsciiCase(word, kInclude)) return pos;
    }
    return -1;
}

int CScriptInterpreter::ExpandIncludes(CScriptInterpreter& target) {
    // The text before `done` is spliced already.
    std::size_t done = 0;
    for (;;) {
        const int pos = FindInclude(static_cast<int>(done));
        if (pos == kIncludeSearchCancelled) return 0;
        if (pos < 0) {
            target.m_strExpanded.append(m_strText, done);
            return 1;
        }
        // The call is replaced by CR LF, and m_nErrorPos points at that pair so that an error in
        // reading this call is placed there.
        target.m_strExpanded.append(m_strText, done, static_cast<std::size_t>(pos) - done)
            .append("\r\n");
        target.m_nErrorPos = static_cast<int>(target.m_strExpanded.size()) - 2;

        m_nPos = pos + (m_bTagForm ? 2 : 1);
        if (!ReadFunctionName() || !ParseArgs()) return 0;
        // A second argument is truncated to int and becomes EscapeSpecials' flags.
        if (m_nArgCount != 1 && m_nArgCount != 2) return Fail(68);
        int flags = 0;
        if (m_nArgCount == 2) {
            if (!EvalNumberArg(m_astrArgs[1])) return 0;
            flags = TruncateToInt(NumberFromText(m_strMessage));
        }
        if (!EvalStringArg(m_astrArgs[0])) return 0;
        const std::string fileName = m_strMessage;

        // The splice resumes after the first ')' (or '>') after the call's start; when there is
        // none, the rest of the text is consumed.
        const std::size_t close =
            m_strText.find(m_bTagForm ? '>' : ')', static_cast<std::size_t>(pos));
        done = close == std::string::npos ? m_strText.size() : close + 1;

        auto child = std::make_unique<CScriptInterpreter>(m_hNotifyWnd);
        if (!LoadIncludeFile(target, *child, fileName, flags)) return 0;
        target.m_astrIncludeMap.push_back(fileName + "|" +
                                          std::to_string(CountLines(target.m_strExpanded)));
        child->StripComments();
        const int expanded = child->ExpandIncludes(target);
        // The entry pushed by LoadIncludeFile is popped after the child's whole expansion. A file
        // may therefore be included again beside itself, but not inside itself.
        target.m_astrIncludeChain.pop_back();
        if (!expanded) {
            m_strMessage = child->m_strMessage;
            return 0;
        }
        target.m_astrIncludeMap.push_back(m_strScriptPath + "|" +
                                          std::to_string(CountLines(target.m_strExpanded) + 1));
    }
}

int CScriptInterpreter::LoadIncludeFile(CScriptInterpreter& target, CScriptInterpreter& child,
                                        const std::string& fileName, int flags) {
    std::vector<std::string>& chain = target.m_astrIncludeChain;
    std::string key = IncludeChainKey(fileName);
    // The chain counts the main script, so at most 32 files nest; a key already on the chain is a
    // cycle.
    if (static_cast<int>(chain.size()) >= kMaxIncludeChain ||
        std::find(chain.begin(), chain.end(), key) != chain.end()) {
        return Fail(116);
    }
    if (!child.LoadScript(fileName)) {
        m_strMessage = child.m_strMessage;
        return 0;
    }
    // Escaping runs before the child strips its comments, and StripComments keeps a backslash with
    // the byte after it, so an escaped '#' survives as text.
    child.EscapeSpecials(flags);
    // The key is pushed only after a successful load, which matches the pop that ExpandIncludes
    // reaches only when this returns 1.
    chain.push_back(std::move(key));
    return 1;
}

int CScriptInterpreter::EscapeSpecials(int flags) {
    if (flags == 0) return 1;
    std::string escaped;
    escaped.reserve(m_strText.size() + m_strText.size() / 8);
    for (const char c : m_strText) {
        // With flags 3, "a#&?" becomes "a\#\&?".
        const bool mark = (c == '#' && (flags & 1)) || (c == '&' && (flags & 2)) ||
                          (c == '?' && (flags & 4)) || (c == '\\' && (flags & 8)) ||
                          ((c == '{' || c == '}') && (flags & 16));
        if (mark) escaped.push_back('\\');
        escaped.push_back(c);
    }
    m_strText = std::move(escaped);
    return 1;
}

void CScriptInterpreter::StripComments() {
    const std::string_view text = m_strText;
    std::string stripped;
    stripped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            stripped.push_back(c);
            if (i + 1 < text.size()) stripped.push_back(text[++i]);
        } else if (c == '#') {
            // The comment goes up to its LF, which stays as CR LF so lines keep their numbers.
            const std::size_t lf = text.find('\n', i);
            // A comment with no LF after it removes the rest of the text.
            if (lf == std::string_view::npos) break;
            stripped.append("\r\n");
            // i lands on the LF, which the loop's increment steps past. A CR before that LF lay
            // inside the comment, so "a#x" CR LF "b" becomes "a" CR LF "b".
            i = lf;
        } else {
            stripped.push_back(c);
        }
    }
    m_strText = std::move(stripped);
}

int CScriptInterpreter::CountLines(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string CScriptInterpreter::HtmlRootDir() const {
    return HtmlRootDirectory(".");
}
