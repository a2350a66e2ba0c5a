#pragma once
// The month-end close: archives the month's records, advances the employees' yearly
// counters, removes the employees who no longer contribute, rolls the units' prepaid
// accounts forward, rebuilds the annual list in December, moves the current period
// on and empties the month's tables. All of it in one transaction under the
// database's write lock: it completes, or leaves the database exactly as it was.
// Before its first change it checks the database's pages and takes a copy of the
// whole database into data/.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

namespace tas::monthly {

// The current period, read inside the caller's transaction so that it stays valid
// until that transaction ends: on PostgreSQL the parameter row is share-locked, so a
// save waits for a running close and then reads the new period (SQLite's writers are
// kept apart by the database lock itself). Every save that must belong to the period
// its window loaded compares with this.
QString currentPeriodForWrite(const QSqlDatabase &db);
// Number of the month's change records.
int changeRecordCount(const QSqlDatabase &db);

// The copy of the month that the close window takes on every press of its start
// button, whatever the answers to its questions: the database into folder as
// "db<period>.sqlite", unless a copy of that month is there already (a close that ran
// took it before its first change). Returns the path written, empty when a copy was
// there. A damaged database is never kept as the month's copy: DbError of cause
// NotADatabase, naming the damage. Throws DbError.
QString takeMonthCopy(const QSqlDatabase &db, const QString &folder, const QString &period);

// A period YYYYMM: six digits, month 01 to 12.
bool validPeriod(const QString &ny);
bool isDecember(const QString &ny);
// The period after a valid one (199912 -> 200001); empty for an invalid one.
QString nextPeriod(const QString &ny);

struct CloseOutcome {
    enum class Status {
        Closed,        // committed
        PeriodChanged, // the period is no longer the one shown: closed elsewhere meanwhile
        InvalidPeriod, // the stored period is not a valid YYYYMM
        Busy,          // another workstation holds the lock
        BackupFailed,  // the copy could not be made; nothing was changed
        Damaged,       // the database's pages are damaged: no copy taken, nothing changed
        Failed,        // a statement failed; everything rolled back
    };
    Status status = Status::Failed;
    QString message;    // what to tell the user
    QString technical;  // the database's own words, for the log
    QString newPeriod;  // after Closed
    QString backupPath; // the copy taken, when one was taken
};

class MonthEndClose
{
public:
    explicit MonthEndClose(const QSqlDatabase &db);

    // Called before each statement of the close (and before its commit) with its
    // running number, from 1. A test throws from it to make that statement fail.
    void setStatementHook(std::function<void(int)> hook) { m_hook = std::move(hook); }
    // Called with each statement's text and bound values just before it runs (after
    // the hook): what the close is made of, for measurements and diagnosis.
    void setStatementLog(std::function<void(const QString &, const QVariantList &)> log) { m_log = std::move(log); }
    // Called after each step that completes a progress line: the line (1 to 11) and
    // its text.
    void setProgress(std::function<void(int, const QString &)> progress) { m_progress = std::move(progress); }
    void setLockWaitSeconds(int seconds) { m_lockWait = seconds; }

    // Runs the close of the period the window showed. A database whose pages are
    // damaged is refused first. When backup is true a copy of the database is written
    // to data/ (see backupFolder); without it no copy.
    CloseOutcome run(const QString &shownPeriod, bool backup = true);

    // The folder of the copies: data/ in the program folder unless set.
    void setBackupFolder(const QString &folder) { m_backupFolder = folder; }

private:
    void statement(const QString &sql, const QVariantList &values = {});
    void progress(int line, const QString &text);
    void closeStatements(const QString &ny, const QString &next);

    QSqlDatabase m_db;
    std::function<void(int)> m_hook;
    std::function<void(int, const QString &)> m_progress;
    std::function<void(const QString &, const QVariantList &)> m_log;
    int m_lockWait = 10;
    int m_step = 0;
    QString m_backupFolder;
};

} // namespace tas::monthly
