// Transactions of the module's named-file store, for callers that change several working records
// as one (a receipt's counters, a day close).
#include "fmproc.h"

#include "memorix.h"

namespace {

bool result(TFMProc& fm, int rc, const char* command, const QString& tag) {
    if (rc == MEMORIX_OK) return true;
    fm.FMError(rc, {}, QString::fromLatin1(command) + "-" + tag, {});
    return false;
}

}  // namespace

bool TFMProc::FMBeginTrans(const QString& tag) {
    storeBusy_ = false;
    if (FMTips != MemorixModule) return true;
    if (!result(*this, HT_BeginTrans(), "HT_BeginTrans", tag)) return false;
    holdMessages_ = true;
    return true;
}

bool TFMProc::FMCommitTrans(const QString& tag) {
    if (FMTips != MemorixModule) return true;
    // A commit that failed leaves the transaction open: its rollback shows the messages.
    if (!result(*this, HT_CommitTrans(), "HT_CommitTrans", tag)) return false;
    releaseMessages();
    return true;
}

bool TFMProc::FMRollback(const QString& tag) {
    if (FMTips != MemorixModule) return true;
    const bool ok = result(*this, HT_Rollback(), "HT_Rollback", tag);
    releaseMessages();
    return ok;
}

bool TFMProc::FMTransInProgress(bool& open, const QString& tag) {
    open = false;
    if (FMTips != MemorixModule) return true;
    int inProgress = 0;
    const bool ok = result(*this, HT_Get_TransactionInProgress(&inProgress), "HT_Get_TransactionInProgress", tag);
    open = ok && inProgress != 0;
    return ok;
}

bool TFMProc::FMInTransaction(const QString& tag, const std::function<bool()>& writes) {
    if (!FMBeginTrans(tag)) return false;
    // Rolls back however the writes end short of a commit, a throw included: the store is given
    // back to the other programs and the held messages are shown after it, never before.
    struct Rollback {
        TFMProc& fm;
        const QString& tag;
        bool committed = false;
        ~Rollback() {
            if (!committed) fm.FMRollback(tag);
        }
    } rollback{*this, tag};
    // A commit that failed leaves the transaction open: it is rolled back too.
    rollback.committed = writes() && FMCommitTrans(tag);
    return rollback.committed;
}
