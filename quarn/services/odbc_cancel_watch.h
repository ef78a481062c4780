#pragma once
// A driver call that Cancel and the stop signal can end. While one runs on the task thread, a
// watcher thread looks at g_bCancelRequested and, while it is raised, cancels the statement with
// SQLCancel, so a long query returns with the driver's failure instead of holding the job. The
// cancel is sent again now and then: one sent just before the driver began its work can be lost.
// The watcher sleeps while no call runs.
//
//   {
//       const CancellableOdbcCall watched(statement);
//       rc = SQLExecDirect(statement, ...);
//   }

class CancellableOdbcCall {
public:
    // How often the watcher looks at the flag while a call runs, and how often it cancels again.
    static constexpr int kPollMilliseconds = 20;
    static constexpr int kResendMilliseconds = 200;

    // `statement` is the SQLHSTMT the call uses; it must outlive this object. One call at a
    // time: the task thread is the only caller.
    explicit CancellableOdbcCall(void* statement);
    // Returns once the watcher has let go of the statement, so it may be freed after.
    ~CancellableOdbcCall();
    CancellableOdbcCall(const CancellableOdbcCall&) = delete;
    CancellableOdbcCall& operator=(const CancellableOdbcCall&) = delete;
};
