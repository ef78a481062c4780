#pragma once
// The upload of a project's generated web site to its web server by FTP. Runs on the task thread
// while it holds g_csProject; the main window sees only the posted status lines and progress
// codes. Paths are built from g_szProjectDir (the active project's directory) and the HTML root
// (project key roothtml, relative to the project directory unless absolute); the current
// directory is never changed.
//
// The lists, in the project directory, one name per line relative to the HTML root:
//   type                     files            directories
//   UPLOAD_CHANGED_ONLY      htmlgen.chg      dirgen.chg
//   UPLOAD_ALL_OUTPUT        htmlgen.log      dirgen.log
//   UPLOAD_ALL_IN_DIRECTORY  dir.txt          none
// A name that is absolute, holds ":" or a ".." component is skipped. htmlgen.log and dirgen.log
// are the lists of the last run that completed (output_tracker.h), so with the project key
// wsclean the server loses only what that run no longer made. After a successful upload of type
// 0 or 1, htmlgen.log is copied over htmlgen.old (the list of what the server holds); htmlgen.chg
// goes after type 0, and after type 1 keeps only the names htmlgen.log does not hold (changes of
// a run that did not complete); the same for the dirgen lists. A list that no run completed
// keeps its .old and .chg as they are.
// Each MKD, DELE and RMD is answered or ends the upload. A refusal (any reply but 2xx) is checked
// against the server (MDTM for a file; CWD in and back for a directory): a name that already is
// as wanted (a page gone, a directory there) counts as done, since servers answer 550 to both.
// Any other refusal is named on the status line and in the event log, the pass goes on, and at
// its end the upload fails naming the first; no list is marked, so the next upload tries again.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_queue.h"
#include "quarn/script/name_list.h"

class CFtpClient;

// Upload types: the lParam of TASK_UPLOAD and the values of the project key uploadchg.
enum UploadType : int {
    UPLOAD_CHANGED_ONLY = 0,
    UPLOAD_ALL_OUTPUT = 1,
    UPLOAD_ALL_IN_DIRECTORY = 2,
};

class CUploadJob {
public:
    static constexpr std::string_view kDirectoryList = "dir.txt";
    static constexpr std::string_view kFilesUploaded = "htmlgen.old";
    static constexpr std::string_view kDirsUploaded = "dirgen.old";
    // The progress caption holds at most this many bytes (cut at a UTF-8 boundary).
    static constexpr std::size_t kMaxProgressText = 259;

    // Status lines and WM_FRAMENOTIFY codes go to `hNotifyWnd` (nothing is posted when null).
    explicit CUploadJob(platform::MessageQueue* hNotifyWnd);
    virtual ~CUploadJob() = default;
    CUploadJob(const CUploadJob&) = delete;
    CUploadJob& operator=(const CUploadJob&) = delete;

    // One upload of `type` (an UploadType) with a fresh FTP connection, which is closed when
    // Run returns. Posts FRAME_PROGRESS_CLOSE at the end, whatever happened (FRAME_PROGRESS_OPEN
    // once before the first file, FRAME_PROGRESS_UPDATE with g_nProgressPos and g_szProgressText
    // before each). Returns 1 with "Files successfully transferred to web server." or 0 with the
    // error in m_strMessage: ERROR 26 or 29 with the FTP client's text (or, for 29, a refused
    // MKD, DELE or RMD: "The server refused to delete "NAME": REPLY"), 27, 28 (a list that
    // cannot be read, or written or removed: then followed by "The file PATH could not be
    // written: REASON."; a type without lists), 30 (with project key lfnferror, a listed
    // file that is missing), 94 (the HTML root cannot be opened), or 31 when g_bCancelRequested
    // was set before the upload (nothing is sent) or during it.
    // When a transfer fails or is cancelled and the project key resumefailedupload is set,
    // htmlgen.chg is rewritten to name what was not sent: for type 0 the upload list without the
    // files sent; for types 1 and 2 the old htmlgen.chg entries and then the upload list's other
    // names, without the files sent. The file on the server that was being sent may stay partial.
    int Run(int type);

    // PostStatusText to the notify window (the mailbox cuts the line at 31,999 bytes).
    void SetStatusText(std::string text);

    std::string m_strMessage;

private:
    int Upload();
    int MakeDirectories(CFtpClient& ftp);
    int CollectFiles(std::vector<std::string>& files);
    int TransferFiles(CFtpClient& ftp, const std::vector<std::string>& files);
    int WriteResumeList(const std::vector<std::string>& files, const NameSet& uploaded);
    // A list of the project directory into `text`; 0 with ERROR 28 when it cannot be read, else
    // 1 with `present` false for a missing list.
    int ReadUploadList(std::string_view list, std::string& text, bool& present);
    // The names of `uploadedList` that `current` does not hold, in list order, into `stale`; 0 on
    // cancel or with ERROR 28.
    int ReadStaleNames(const std::string& current, std::string_view uploadedList,
                       std::vector<std::string>& stale);
    // `current` becomes `uploadedList`, and `changedList` loses what this upload sent; 0 with
    // ERROR 28.
    int RecordUploaded(const std::string& current, std::string_view uploadedList,
                       std::string_view changedList);

    // One kind of change on the server: its command, the status line shown while it runs, the
    // words that name a refusal, whether it makes the name (or removes it), and whether the name
    // is a directory.
    struct ServerChange {
        std::string_view command;
        std::string_view status;
        std::string_view refusal;
        bool makes;
        bool directory;
    };
    static constexpr ServerChange kMakeDirectory{"MKD ", "Creating directory ", "create directory ",
                                                 true, true};
    static constexpr ServerChange kDeleteFile{"DELE ", "Deleting ", "delete ", false, false};
    static constexpr ServerChange kRemoveDirectory{"RMD ", "Removing directory ",
                                                   "remove directory ", false, true};
    // Whether a name is on the server, as a probe after a refused command found it.
    enum class Presence { kThere, kGone, kUnknown, kLost };

    // With wsclean, deletes from the server what the last complete run no longer made; then
    // marks the lists uploaded. 0 (lists unmarked) when a pass fails.
    int MarkUploaded(CFtpClient& ftp);
    int DeleteStale(CFtpClient& ftp, const std::string& current, std::string_view uploadedList,
                    const ServerChange& change);
    // Sends one change. 1 when it was made, the server already was so, or it refused (the
    // refusal is then on the status line and in the event log, and counted for EndPass); 0 with
    // ERROR 29 and the client's text when no answer came.
    int Change(CFtpClient& ftp, const ServerChange& change, const std::string& name);
    // 1 unless the pass had a refusal: then 0 with ERROR 29 naming the first.
    int EndPass();
    Presence FileOnServer(CFtpClient& ftp, const std::string& name);
    Presence DirectoryOnServer(CFtpClient& ftp, const std::string& name);
    // After a probe that did not find the name: gone on a 550, lost without an answer.
    static Presence AbsenceOrDoubt(const CFtpClient& ftp);
    void Post(unsigned code);
    int Fail(int messageNumber, std::string_view detail = {});
    // ERROR 28 naming the list `path` that could not be `done` ("written", "removed") and the
    // system's reason (errno).
    int FailOnList(const std::string& path, std::string_view done);

    std::string RootPath(std::string_view name) const;

    platform::MessageQueue* m_hNotifyWnd;
    int m_nType = UPLOAD_CHANGED_ONLY;
    std::string m_strProject;
    std::string m_strHtmlRoot;
    // The upload directory on the server (PWD), taken when a directory probe first needs it.
    std::string m_strServerDir;
    int m_nRefusals = 0;
    std::string m_strFirstRefusal;
};

// One upload attempt of the task thread's TASK_UPLOAD job (its dialling and retries are the
// caller's). Type UPLOAD_ALL_IN_DIRECTORY first lists the plain files directly in the HTML root
// (subdirectories are not entered) into dir.txt in the project directory and removes it again
// afterwards; ERROR 94 when the root cannot be read, ERROR 28 when dir.txt cannot be written.
// UPLOAD_CHANGED_ONLY with nothing to do (ChangedOnlyUploadHasWork) succeeds at once with
// "Upload cancelled- no files require update.". Otherwise CUploadJob::Run. Returns 1 or 0 with
// the final text in `result`.
int RunUploadAttempt(platform::MessageQueue* hNotifyWnd, int type, std::string& result);

// True when a changed-only upload of the active project has something to do: the project
// directory holds htmlgen.chg or dirgen.chg, or with wsclean on the server holds a name that the
// last complete run no longer made (htmlgen.old against htmlgen.log, dirgen.old against
// dirgen.log). A run can remove output without changing any: a run cut short keeps its stale
// output, and the next one removes it and may write nothing new.
bool ChangedOnlyUploadHasWork();
