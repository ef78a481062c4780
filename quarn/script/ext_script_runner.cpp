/*
 * Runs the project's external parser through a shell and reads its output line by line, turning
 * tagged lines into commands and every other line into text of the page that is open. Run starts
 * the parser and, at top level, the output lists; ReadOutput then loops over NextLine and
 * ParseLine. Each openfile calls OpenFile, which reads the nested page by calling ReadOutput again
 * with its own buffer in m_pCurrent, and stores the page once its closefile returns. After the
 * reading, Run finishes the parser and passes the generated names to COutputTracker::FinishRun
 * before it picks the result.
 */
#include "quarn/script/ext_script_runner.h"

#include <algorithm>
#include <optional>

#include "platform/ascii.h"
#include "quarn/script/memory_guard.h"
#include "quarn/script/name_list.h"
#include "quarn/script/number_text.h"
#include "quarn/script/output_page.h"
#include "quarn/script/output_path.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/html_root.h"
#include "quarn/services/messages.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"
#include "shared/output_buffer.h"

namespace {

constexpr std::string_view kTag = "<quarn ";
constexpr std::size_t kReadChunk = 4096;
constexpr std::string_view kRunComplete = "Script execution complete.";
constexpr std::string_view kPrematureEnd =
    "Premature termination of script (Quarn end function not found).";
constexpr std::string_view kNotAllClosed = "ERROR- not all open Quarn output files were closed";

constexpr int kOutputBufferFull = 35;
constexpr int kEndOfLine = 49;
constexpr int kArgumentCount = 68;
constexpr int kUnknownFunction = 77;
constexpr int kHtmlRootUnusable = 94;
constexpr int kIllegalPath = 95;
constexpr int kNestingTooDeep = 125;

std::string_view StartFailureText(platform::PipedShellCommand::StartFailure failure) {
    using StartFailure = platform::PipedShellCommand::StartFailure;
    // Any failure besides the two pipe failures reads as a failed process start.
    switch (failure) {
        case StartFailure::kOutputPipe:
            return "Stdout pipe creation failed\n";
        case StartFailure::kInputPipe:
            return "Stdin pipe creation failed\n";
        default:
            return "Create process failed";
    }
}

// A raw argument as the parser's command means it: a quoted one without its quotes.
std::string Unquoted(const std::string& raw) {
    // Drops the first and last character of an argument that starts with a double quote, e.g.
    // "a.html" becomes a.html; anything shorter than two characters stays as it is.
    if (raw.size() >= 2 && raw.front() == '"') return raw.substr(1, raw.size() - 2);
    return raw;
}

// A directory as the file system takes it: "\" is a separator.
}  // namespace

CExtScriptRunner::CExtScriptRunner(platform::MessageQueue* hNotifyWnd)
    : m_hNotifyWnd(hNotifyWnd), m_argParser(hNotifyWnd) {}

CExtScriptRunner::~CExtScriptRunner() = default;

int CExtScriptRunner::Run(std::string_view quotedPath, int level) {
    const std::string project = g_strProject.Get();
    std::string command = g_settings.Get(project, project_key::scriptexec);
    command.append(" ").append(quotedPath);
    // Cancel or the stop signal ends the parser and everything it started.
    const auto failure =
        m_parser.Start(command, FileSystemPath(g_settings.Get(project, project_key::scriptdir)),
                       &g_bCancelRequested);
    if (failure != platform::PipedShellCommand::StartFailure::kNone) {
        m_strMessage = StartFailureText(failure);
        PostText(m_strMessage);
        return 0;
    }

    COutputTracker tracker(".");
    // Only a top-level run starts new lists; a nested run adds to the lists already pending.
    if (level == 0 && !tracker.StartLists()) {
        m_strMessage = tracker.Message();
        return 0;
    }
    COutputBuffer outside;
    m_pCurrent = &outside;
    // Running out of memory while reading becomes the kOutOfMemory failure instead of an exception
    // leaving Run.
    const int read =
        CatchOutOfMemory([this] { return ReadOutput(); }, [this] { return Fail(kOutOfMemory); });
    m_pCurrent = nullptr;
    // Output the reading left behind must not keep the parser blocked on a full pipe.
    m_parser.Finish();

    COutputTracker::RunRecord record;
    record.scriptPath = quotedPath;
    record.level = level;
    // FinishRun runs even after a failure, so pages already written stay listed; only a read that
    // succeeded and saw the end command counts as a successful run.
    record.succeeded = read && m_bEndSeen;
    record.genFiles = m_astrGenFiles;
    if (!tracker.FinishRun(record)) {
        m_strMessage = tracker.Message();
        return 0;
    }
    // The order of the checks decides the message: a cancel comes first, then a failure the
    // reading already described, then a missing end command, whose text outside any page is shown
    // first.
    if (g_bCancelRequested) {
        m_strMessage = WithProgramTitle(kCancelledText);
        return 0;
    }
    if (!read) return 0;
    if (!m_bEndSeen) {
        PostCompacted(outside);
        m_strMessage = kPrematureEnd;
        return 0;
    }
    // Only a complete run clears resetupload.
    g_settings.Set(project, project_key::resetupload, 0);
    m_strMessage = kRunComplete;
    return 1;
}

int CExtScriptRunner::ReadOutput() {
    // Each line goes into the current page before its command acts, including a command line cut
    // down to the text before its tag, so in "tail<quarn closefile>" the word tail still ends the
    // closing page.
    while (NextLine()) {
        if (!ParseLine() || !AppendLine(m_strLine)) return 0;
        switch (m_nCommand) {
            case kOpenFile:
                if (!OpenFile()) return 0;
                break;
            // Returns to OpenFile, which stores the page; at top level it ends the reading without
            // the end command, so Run reports a premature end.
            case kCloseFile:
                return 1;
            case kEnd:
                m_bEndSeen = true;
                break;
            default:
                break;
        }
    }
    // The output ended with a page still open: the innermost level shows its text and fails, and
    // the enclosing levels return 0 straight from OpenFile without posting again.
    if (m_nOpenDepth == 0) return 1;
    PostCompacted(*m_pCurrent);
    m_strMessage = kNotAllClosed;
    m_bEndSeen = true;
    return 0;
}

int CExtScriptRunner::NextLine() {
    std::size_t scanned = 0;
    std::size_t lineEnd = 0;
    // `scanned` keeps each search from rescanning bytes already known to hold no LF.
    while ((lineEnd = m_strPending.find('\n', scanned)) == std::string::npos) {
        scanned = m_strPending.size();
        char chunk[kReadChunk];
        const ssize_t got = m_parser.Read(chunk, sizeof chunk);
        // At the end of the output or on a read error, a non-empty remainder is the last line,
        // without its LF.
        if (got <= 0) {
            if (m_strPending.empty()) return 0;
            m_strLine = std::move(m_strPending);
            m_strPending.clear();
            return 1;
        }
        m_strPending.append(chunk, static_cast<std::size_t>(got));
    }
    m_strLine.assign(m_strPending, 0, lineEnd);
    m_strPending.erase(0, lineEnd + 1);
    return 1;
}

int CExtScriptRunner::ParseLine() {
    m_nCommand = kNoCommand;
    const std::size_t tag = m_strLine.find(kTag);
    if (tag == std::string::npos) return 1;
    const std::size_t nameStart = tag + kTag.size();
    // The name runs to the first '(' or '>', or to the line's end, and is trimmed, so "<quarn
    // openfile (a)>" yields openfile.
    const std::size_t nameEnd =
        std::min(m_strLine.find_first_of("(>", nameStart), m_strLine.size());
    const std::string name(platform::TrimAsciiSpace(
        std::string_view(m_strLine).substr(nameStart, nameEnd - nameStart)));

    // The argument parser works on the whole line and starts right after the name.
    m_argParser.m_strText = m_strLine;
    m_argParser.m_nPos = static_cast<int>(nameEnd);
    m_argParser.m_bTagForm = 0;
    if (!m_argParser.ParseArgs()) {
        m_strMessage = m_argParser.m_strMessage;
        return 0;
    }
    // ParseArgs stops one before the first byte after the list and the blanks that follow it.
    const std::size_t close = m_strLine.find('>', static_cast<std::size_t>(m_argParser.m_nPos + 1));
    // No '>' after the argument list fails with ERROR 49.
    if (close == std::string::npos) return Fail(kEndOfLine);
    m_astrArgs.clear();
    for (const std::string& raw : m_argParser.m_astrArgs)
        m_astrArgs.push_back(Unquoted(raw));

    std::string_view rest = std::string_view(m_strLine).substr(close + 1);
    // A CR right after the '>' is dropped, so "<quarn closefile>\r" queues nothing; other text,
    // e.g. "y" after "x<quarn closefile>", goes back as the next line with its own LF.
    if (rest.starts_with('\r')) rest.remove_prefix(1);
    if (!rest.empty()) {
        std::string line(rest);
        line += '\n';
        m_strPending.insert(0, line);
    }
    // Only the text before the tag is left for AppendLine.
    m_strLine.resize(tag);

    const auto word = std::find(m_astrCommands.begin(), m_astrCommands.end(), name);
    // An unknown name still returns 1: the run goes on, and the line's text before the tag stays
    // page text.
    if (word == m_astrCommands.end()) {
        m_nCommand = kUnknown;
        // The run goes on, so the message alone would be overwritten unseen.
        Fail(kUnknownFunction, name);
        PostText(m_strMessage);
    } else {
        m_nCommand = static_cast<int>(word - m_astrCommands.begin());
    }
    return 1;
}

int CExtScriptRunner::OpenFile() {
    // Fails when 255 pages are already open: the first openfile finds 0 + 1 < 256, while the 256th
    // nested one finds depth 255 and stops.
    if (m_nOpenDepth + 1 >= kMaxOpenDepth) return Fail(kNestingTooDeep);
    if (m_astrArgs.size() != 1 && m_astrArgs.size() != 2) return Fail(kArgumentCount);
    int flags = 0;
    // The flags are an expression evaluated by the argument parser and truncated to an int; with
    // no second argument they are 0.
    if (m_astrArgs.size() == 2) {
        if (!m_argParser.Evaluate(m_astrArgs[1])) {
            m_strMessage = m_argParser.m_strResult;
            return 0;
        }
        flags = TruncateToInt(NumberFromText(m_argParser.m_strResult));
    }
    const std::optional<std::string> name = CheckedOutputName(m_astrArgs[0]);
    if (!name) return Fail(kIllegalPath);

    const std::string project = g_strProject.Get();
    // The first page a run opens while htmltop is empty becomes htmltop.
    if (g_settings.Get(project, project_key::htmltop).empty()) {
        g_settings.Set(project, project_key::htmltop, *name);
    }
    // Listed as generated when opened, before its text is read, so an outer page comes before the
    // pages nested in it; the changed list gets pages in the order they are written, inner first.
    m_astrGenFiles.push_back(ListEntry(*name));

    COutputBuffer page;
    COutputBuffer* const enclosing = m_pCurrent;
    // The enclosing buffer is restored whether the nested read succeeded or not, so the caller
    // goes on appending to its own page.
    m_pCurrent = &page;
    ++m_nOpenDepth;
    const int read = ReadOutput();
    --m_nOpenDepth;
    m_pCurrent = enclosing;
    if (!read) return 0;

    // The flags choose how the page is compacted before StorePage writes it and records the
    // change.
    CompactPage(page, flags);
    switch (StorePage(m_outputRoot, HtmlRootDirectory("."), *name, page.GetWrittenText(),
                      m_changeLists, m_astrChgFiles, m_strMessage)) {
        case PageStore::kStored:
            return 1;
        case PageStore::kOutside:
            return Fail(kIllegalPath);
        case PageStore::kRootUnusable:
            return Fail(kHtmlRootUnusable);
        // These two return 0 with m_strMessage as StorePage left it.
        case PageStore::kNotRecorded:
        case PageStore::kNotWritten:
            break;
    }
    return 0;
}

int CExtScriptRunner::AppendLine(std::string_view text) {
    // Each line ends in CR LF in the page whatever line end the parser used; a CR the parser sent
    // before its LF stays, giving CR CR LF.
    if (m_pCurrent->AppendString(text) && m_pCurrent->AppendString("\r\n")) return 1;
    return Fail(kOutputBufferFull);
}

void CExtScriptRunner::PostCompacted(COutputBuffer& page) {
    // The buffer itself is compacted in place before its text is posted.
    page.CompactLines();
    PostText(std::string(page.GetWrittenText()));
}

void CExtScriptRunner::PostText(std::string text) {
    // Without a notify window the text is dropped.
    if (m_hNotifyWnd != nullptr) PostStatusText(*m_hNotifyWnd, std::move(text));
}

int CExtScriptRunner::Fail(int messageNumber, std::string_view value) {
    m_strMessage = LoadMessage(messageNumber, value);
    return 0;
}
