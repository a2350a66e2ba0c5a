#pragma once
// A worked month on top of a synthetic installation, for trials and measurements, with
// the closed months before it: each month, oldest first, gets its changes (leavers and
// starters), back payments and deposits into the prepaid accounts, and then the
// program's own apportionment, unit settlements and both declaration sheets; every
// month before the current one is then closed by the program's own month-end close,
// which archives it and moves the period on. The archives are therefore exactly what
// the office's closes would have left.
#include "reference/synthetic.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tas::synthetic {

struct SyntheticMonthOptions {
    int archiveMonths = 12; // closed months before the current one
    // Called after each step that completes: "installation" (generate only), and each
    // month "YYYYMM worked" and, but the current one, "YYYYMM closed". A test throws
    // from it to make the generation fail there.
    std::function<void(const QString &)> afterStep;
};

struct SyntheticMonthCounts {
    int changes = 0;      // of the current month
    int backPayments = 0; // of the current month
    int apportioned = 0;  // persons apportioned in the current month
    int units = 0;        // settlements of the current month
};

// Starts archiveMonths before the current period (CSB ny) and works every month up to
// it: every 50th employee by staff number still contributing leaves (another one each
// month), last month's leavers come back, transferred in; in the first month worked
// every 40th starts; every 25th (another one each month) has a back payment. A unit without a
// prepaid account gets one with an opening balance, and every month a deposit of its
// outlay raised to whole thousands. The closes take no copy of the database: the
// copies are the office's safety net, not part of its history.
// All of it is one transaction under the database's write lock (joining the caller's
// when one is open: on PostgreSQL one that reads one snapshot, as generate's or a
// write-lock transaction's), and every close within it joins it too: the whole history
// is made, or the database is left as it was, also when the process is killed part
// way. Throws DbError (a close that does not complete as its message; LockBusy when
// another workstation holds the lock); std::invalid_argument, before any change, when
// the current period is not a valid YYYYMM or a month to be archived is archived
// already.
SyntheticMonthCounts generateMonth(const QSqlDatabase &db, const SyntheticMonthOptions &options = {});

struct GenerationCounts {
    reference::SyntheticCounts installation;
    SyntheticMonthCounts month; // all 0 without a month
};

// What tas-generate makes: the schema where missing or older, a synthetic installation
// (reference::generateInstallation), and with month true the worked month and the
// closed months before it (generateMonth), all in one transaction under the write
// lock, begun here (call it outside a transaction): it completes, or leaves the
// database as it was. Months archived already are refused before anything is written.
// Throws as the two.
GenerationCounts generate(const QSqlDatabase &db, const reference::SyntheticOptions &installation, bool month,
                          const SyntheticMonthOptions &monthOptions = {});

} // namespace tas::synthetic
