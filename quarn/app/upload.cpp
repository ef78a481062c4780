#include "quarn/app/upload.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/utf8.h"
#include "quarn/app/project_paths.h"
#include "quarn/script/file_replacement.h"
#include "quarn/script/output_path.h"
#include "quarn/script/output_tracker.h"
#include "quarn/services/event_log.h"
#include "quarn/services/ftp_client.h"
#include "quarn/services/html_root.h"
#include "quarn/services/messages.h"
#include "quarn/services/notifications.h"
#include "quarn/services/program_context.h"
#include "quarn/services/settings.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSuccess = "Files successfully transferred to web server.";
constexpr std::string_view kNothingToUpload = "Upload cancelled- no files require update.";

struct UploadLists {
    std::string_view files;
    std::string_view dirs;  // "" for none
};

constexpr UploadLists kListsByType[] = {
    {COutputTracker::kFilesChanged, COutputTracker::kDirsChanged},
    {COutputTracker::kFilesList, COutputTracker::kDirsList},
    {CUploadJob::kDirectoryList, {}},
};

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Quoted(std::string_view prefix, std::string_view name) {
    std::string text(prefix);
    text.append("\"").append(name).append("\"");
    return text;
}

// Every plain file directly in `root` whose name reads back from a list as itself, sorted, each
// followed by CR LF; a page being written, or the fragment a killed run left, is no page. False
// when the directory cannot be read.
bool ListRootFiles(const std::string& root, std::string& list) {
    DIR* dir = ::opendir(root.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (NormaliseOutputName(name) == name && ReplacementTemporaryOwner(name) == 0 &&
            IsPlainFile(root + "/" + name))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        list.append(name).append(kLineEnd);
    return true;
}

// ERROR 28 naming the list `path` of the upload, what could not be `done` with it ("written") and
// the system's reason, taken from errno.
std::string ListFault(const std::string& path, std::string_view done) {
    return COutputTracker::FileFault(path, done, errno, 28);
}

// dir.txt for an upload of the whole HTML root: 0 with the final text in `result` when the root
// cannot be read (ERROR 94, and no list is left) or the list cannot be written (ERROR 28).
int WriteDirectoryList(const std::string& listPath, std::string& result) {
    CFileReplacement list(listPath);
    if (!list.Open()) {
        result = ListFault(listPath, "written");
        return 0;
    }
    std::string names;
    if (!ListRootFiles(HtmlRootDirectory(ProjectDirectory()), names)) {
        RemoveIfPresent(listPath);
        result = LoadMessage(94);
        return 0;
    }
    if (!list.Write(names) || !list.Commit()) {
        result = ListFault(listPath, "written");
        return 0;
    }
    return 1;
}

}  // namespace

CUploadJob::CUploadJob(platform::MessageQueue* hNotifyWnd) : m_hNotifyWnd(hNotifyWnd) {}

int CUploadJob::Run(int type) {
    m_nType = type;
    m_strProject = g_strProject.Get();
    m_strHtmlRoot = HtmlRootDirectory(ProjectDirectory());
    m_strMessage.clear();
    m_strServerDir.clear();
    m_nRefusals = 0;

    // A cancel that came earlier in the job sends nothing.
    int ok = g_bCancelRequested ? 0 : Upload();
    Post(FRAME_PROGRESS_CLOSE);
    if (ok) {
        m_strMessage = WithProgramTitle(kSuccess);
    }
    if (g_bCancelRequested) {
        m_strMessage = LoadMessage(31);
        ok = 0;
    }
    return ok;
}

void CUploadJob::SetStatusText(std::string text) {
    if (m_hNotifyWnd) PostStatusText(*m_hNotifyWnd, std::move(text));
}

void CUploadJob::Post(unsigned code) {
    if (m_hNotifyWnd) m_hNotifyWnd->Post(WM_FRAMENOTIFY, code, 0);
}

int CUploadJob::Fail(int messageNumber, std::string_view detail) {
    m_strMessage = LoadMessage(messageNumber, detail);
    return 0;
}

int CUploadJob::FailOnList(const std::string& path, std::string_view done) {
    m_strMessage = ListFault(path, done);
    return 0;
}

std::string CUploadJob::RootPath(std::string_view name) const {
    return m_strHtmlRoot + "/" + std::string(name);
}

int CUploadJob::Upload() {
    if (m_nType < UPLOAD_CHANGED_ONLY || m_nType > UPLOAD_ALL_IN_DIRECTORY) return Fail(28);
    const std::string& project = m_strProject;
    CFtpClient ftp;
    if (!ftp.LogOn(g_settings.Get(project, project_key::wsname),
                   g_settings.Get(project, project_key::ftpport),
                   g_settings.Get(project, project_key::wslogon),
                   g_settings.Get(project, project_key::wspasswd),
                   g_settings.Get(project, project_key::wsaccount),
                   g_settings.Get(project, project_key::proxyname),
                   g_settings.Get(project, project_key::proxylogon),
                   g_settings.Get(project, project_key::proxypass),
                   g_settings.Get(project, project_key::proxyport),
                   g_settings.Get(project, project_key::useproxy))) {
        return Fail(26, ftp.GetMessage());
    }
    SetStatusText("Moving HTML files to web server.");
    const std::string uploadDir = g_settings.Get(project, project_key::wsfilepath);
    if (!uploadDir.empty() && !ftp.FtpCommand("CWD " + uploadDir)) return Fail(27);

    if (!MakeDirectories(ftp)) return 0;
    std::vector<std::string> files;
    if (!CollectFiles(files) || !TransferFiles(ftp, files)) return 0;
    if (m_nType == UPLOAD_ALL_IN_DIRECTORY) return 1;
    if (!MarkUploaded(ftp)) return 0;
    // A failed write only makes the next run count every output file as changed.
    g_settings.Set(project, project_key::resetupload, 0);
    return 1;
}

int CUploadJob::ReadUploadList(std::string_view list, std::string& text, bool& present) {
    switch (ReadListFile(ProjectFile(list), text)) {
        case ListFileRead::kRead:
            present = true;
            return 1;
        case ListFileRead::kMissing:
            present = false;
            return 1;
        case ListFileRead::kFailed:
            break;
    }
    return Fail(28);
}

int CUploadJob::ReadStaleNames(const std::string& current, std::string_view uploadedList,
                               std::vector<std::string>& stale) {
    std::string previous;
    bool present = false;
    if (!ReadUploadList(uploadedList, previous, present)) return 0;
    stale = StaleNames(previous, NameKeys(current));
    return g_bCancelRequested ? 0 : 1;
}

int CUploadJob::RecordUploaded(const std::string& current, std::string_view uploadedList,
                               std::string_view changedList) {
    const std::string uploaded = ProjectFile(uploadedList);
    if (!CFileReplacement::ReplaceWith(uploaded, current)) return FailOnList(uploaded, "written");
    const std::string path = ProjectFile(changedList);
    if (m_nType == UPLOAD_CHANGED_ONLY)
        return RemoveIfPresent(path) ? 1 : FailOnList(path, "removed");
    // A full upload sent the lists of the last run that completed; a page that a failed run
    // changed beyond them stays listed, so that a later changed-only upload still sends it.
    std::string changed;
    if (ReadListFile(path, changed) == ListFileRead::kFailed) return Fail(28);
    const NameSet sent = NameKeys(current);
    std::string unsent;
    for (std::string_view name : TrimmedLines(changed)) {
        if (!sent.count(NameKey(name))) unsent.append(name).append(kLineEnd);
    }
    if (unsent.empty()) return RemoveIfPresent(path) ? 1 : FailOnList(path, "removed");
    return CFileReplacement::ReplaceWith(path, unsent) ? 1 : FailOnList(path, "written");
}

int CUploadJob::MakeDirectories(CFtpClient& ftp) {
    const std::string_view list = kListsByType[m_nType].dirs;
    if (list.empty()) return 1;
    std::string text;
    bool present = false;
    if (!ReadUploadList(list, text, present)) return 0;
    if (!present) return 1;
    if (!IsOpenableDirectory(m_strHtmlRoot)) return Fail(94);
    for (const std::string& name : NamesUnderRoot(text)) {
        if (!Change(ftp, kMakeDirectory, name)) return 0;
    }
    return EndPass();
}

int CUploadJob::CollectFiles(std::vector<std::string>& files) {
    std::string text;
    bool present = false;
    if (!ReadUploadList(kListsByType[m_nType].files, text, present)) return 0;
    if (!present) return 1;
    if (!IsOpenableDirectory(m_strHtmlRoot)) return Fail(94);
    const bool missingIsError = g_settings.Get(m_strProject, project_key::lfnferror) != 0;
    for (std::string& name : NamesUnderRoot(text)) {
        if (IsPlainFile(RootPath(name))) {
            files.push_back(std::move(name));
        } else if (missingIsError) {
            return Fail(30);
        }
    }
    return 1;
}

int CUploadJob::TransferFiles(CFtpClient& ftp, const std::vector<std::string>& files) {
    const int passive = g_settings.Get(m_strProject, project_key::ftppasv);
    const bool resume = g_settings.Get(m_strProject, project_key::resumefailedupload) != 0;
    Post(FRAME_PROGRESS_OPEN);
    NameSet uploaded;
    const std::size_t count = files.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = files[i];
        g_nProgressPos = static_cast<int>(100 * i / count);
        std::string caption = "Uploading file " + std::to_string(i + 1) + " of " +
                              std::to_string(count) + "  (" + name + ")";
        platform::CutAtUtf8Boundary(caption, kMaxProgressText);
        g_szProgressText.Set(std::move(caption));
        Post(FRAME_PROGRESS_UPDATE);

        const int sent = ftp.TransferFile(name, RootPath(name), passive, 0);
        if (sent) uploaded.insert(name);
        if (!sent || g_bCancelRequested) {
            if (resume && !WriteResumeList(files, uploaded)) return 0;
            return Fail(29, ftp.GetMessage());
        }
    }
    return 1;
}

int CUploadJob::WriteResumeList(const std::vector<std::string>& files, const NameSet& uploaded) {
    const std::string path = ProjectFile(COutputTracker::kFilesChanged);
    // A changed-only upload lists only what htmlgen.chg named; a full upload must not drop the
    // changes it did not get to, so the old entries come first.
    std::string old;
    if (m_nType != UPLOAD_CHANGED_ONLY && ReadListFile(path, old) == ListFileRead::kFailed)
        return Fail(28);
    std::vector<std::string_view> names;
    NameSet listed;
    for (std::string_view line : TrimmedLines(old)) {
        if (listed.insert(NameKey(line)).second) names.push_back(line);
    }
    for (const std::string& name : files) {
        if (listed.insert(name).second) names.push_back(name);
    }
    std::string bytes;
    for (std::string_view name : names) {
        if (!uploaded.count(NameKey(name))) bytes.append(name).append(kLineEnd);
    }
    return CFileReplacement::ReplaceWith(path, bytes) ? 1 : FailOnList(path, "written");
}

int CUploadJob::MarkUploaded(CFtpClient& ftp) {
    std::string files;
    std::string dirs;
    bool filesPresent = false;  // absent: no run completed, so the server's record stays
    bool dirsPresent = false;
    if (!ReadUploadList(COutputTracker::kFilesList, files, filesPresent) ||
        !ReadUploadList(COutputTracker::kDirsList, dirs, dirsPresent))
        return 0;
    // Both passes end before either list is marked: a pass that fails leaves every name it was to
    // delete on record for the next upload.
    if (g_settings.Get(m_strProject, project_key::wsclean) != 0) {
        if (filesPresent) SetStatusText("Deleting old files from web server.");
        if (filesPresent && !DeleteStale(ftp, files, kFilesUploaded, kDeleteFile)) return 0;
        if (dirsPresent && !DeleteStale(ftp, dirs, kDirsUploaded, kRemoveDirectory)) return 0;
    }
    if (filesPresent && !RecordUploaded(files, kFilesUploaded, COutputTracker::kFilesChanged))
        return 0;
    return !dirsPresent || RecordUploaded(dirs, kDirsUploaded, COutputTracker::kDirsChanged);
}

int CUploadJob::DeleteStale(CFtpClient& ftp, const std::string& current,
                            std::string_view uploadedList, const ServerChange& change) {
    std::vector<std::string> stale;
    if (!ReadStaleNames(current, uploadedList, stale)) return 0;
    // A directory is listed before the ones made inside it, so directories go last listed first.
    if (change.directory) std::reverse(stale.begin(), stale.end());
    for (const std::string& name : stale) {
        if (g_bCancelRequested) return 0;
        if (!Change(ftp, change, name)) return 0;
    }
    return EndPass();
}

int CUploadJob::Change(CFtpClient& ftp, const ServerChange& change, const std::string& name) {
    SetStatusText(Quoted(change.status, name));
    if (ftp.FtpCommand(std::string(change.command) + name)) return 1;
    // No answer: the connection is lost or out of step, so nothing later can be trusted to it.
    if (!ftp.Answered()) return Fail(29, ftp.GetMessage());
    const std::string reply = ftp.GetMessage();
    const Presence presence =
        change.directory ? DirectoryOnServer(ftp, name) : FileOnServer(ftp, name);
    if (presence == Presence::kLost) return Fail(29, ftp.GetMessage());
    // Servers answer 550 both to a name that is missing and to one they will not touch: a page
    // already gone, or a directory already there, is what the command was for.
    if (presence == (change.makes ? Presence::kThere : Presence::kGone)) return 1;
    std::string text = "The server refused to " + Quoted(change.refusal, name) + ": " + reply;
    // A check answered with neither the name nor its absence is why the refusal stands.
    if (presence == Presence::kUnknown) text += " It could not be checked: " + ftp.GetMessage();
    SetStatusText(text);
    if (g_settings.GetGlobal(global_key::logen) != 0) AppendEventLog(m_strProject, text);
    if (m_nRefusals++ == 0) m_strFirstRefusal = text;
    return 1;
}

int CUploadJob::EndPass() {
    if (m_nRefusals == 0) return 1;
    std::string text = m_strFirstRefusal;
    if (m_nRefusals > 1) text += " (and " + std::to_string(m_nRefusals - 1) + " more)";
    return Fail(29, text);
}

CUploadJob::Presence CUploadJob::FileOnServer(CFtpClient& ftp, const std::string& name) {
    if (ftp.FtpCommand("MDTM " + name)) return Presence::kThere;
    return AbsenceOrDoubt(ftp);
}

CUploadJob::Presence CUploadJob::DirectoryOnServer(CFtpClient& ftp, const std::string& name) {
    // Names are relative to the upload directory, which the probe must come back to.
    if (m_strServerDir.empty() && !ftp.CurrentDirectory(&m_strServerDir))
        return ftp.Answered() ? Presence::kUnknown : Presence::kLost;
    if (!ftp.FtpCommand("CWD " + name)) return AbsenceOrDoubt(ftp);
    return ftp.FtpCommand("CWD " + m_strServerDir) ? Presence::kThere : Presence::kLost;
}

CUploadJob::Presence CUploadJob::AbsenceOrDoubt(const CFtpClient& ftp) {
    if (!ftp.Answered()) return Presence::kLost;
    return ftp.GetMessage().starts_with("550") ? Presence::kGone : Presence::kUnknown;
}

namespace {

// Whether the list of the last upload `uploaded` holds a name that the last complete list
// `current` no longer holds. A list that cannot be read counts as holding one: the upload then
// names it.
bool HoldsStaleNames(std::string_view current, std::string_view uploaded) {
    std::string currentText;
    const ListFileRead currentRead = ReadListFile(ProjectFile(current), currentText);
    // No run completed: nothing is deleted.
    if (currentRead == ListFileRead::kMissing) return false;
    std::string uploadedText;
    if (currentRead == ListFileRead::kFailed ||
        ReadListFile(ProjectFile(uploaded), uploadedText) == ListFileRead::kFailed)
        return true;
    return !StaleNames(uploadedText, NameKeys(currentText)).empty();
}

}  // namespace

bool ChangedOnlyUploadHasWork() {
    if (Exists(ProjectFile(COutputTracker::kFilesChanged)) ||
        Exists(ProjectFile(COutputTracker::kDirsChanged)))
        return true;
    return g_settings.Get(g_strProject.Get(), project_key::wsclean) != 0 &&
           (HoldsStaleNames(COutputTracker::kFilesList, CUploadJob::kFilesUploaded) ||
            HoldsStaleNames(COutputTracker::kDirsList, CUploadJob::kDirsUploaded));
}

int RunUploadAttempt(platform::MessageQueue* hNotifyWnd, int type, std::string& result) {
    if (type == UPLOAD_CHANGED_ONLY && !ChangedOnlyUploadHasWork()) {
        result = kNothingToUpload;
        return 1;
    }
    const bool listsRoot = type == UPLOAD_ALL_IN_DIRECTORY;
    const std::string listPath = ProjectFile(CUploadJob::kDirectoryList);
    if (listsRoot && !WriteDirectoryList(listPath, result)) return 0;
    CUploadJob job(hNotifyWnd);
    const int ok = job.Run(type);
    result = job.m_strMessage;
    if (listsRoot) RemoveIfPresent(listPath);
    return ok;
}
