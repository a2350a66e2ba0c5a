#pragma once
// A worked month on top of a synthetic installation, for trials and measurements, with
// the closed months before it: each month, oldest first, gets its changes (leavers and
// starters), back payments and deposits into the prepaid accounts, and then the
// program's own apportionment, unit settlements and both declaration sheets; every
// month before the current one is then closed by the program's own month-end close,
// which archives it and moves the period on. The archives are therefore exactly what
// the office's closes would have left.
#include <QSqlDatabase>

namespace tas::monthly {

struct SyntheticMonthOptions {
    int archiveMonths = 12; // closed months before the current one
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
// Each step commits on its own, as the office's own do: when one fails the months
// before stay generated. Throws DbError (a close that does not complete as its
// message); std::invalid_argument, before any change, when the current period is not a
// valid YYYYMM or a month to be archived is archived already.
SyntheticMonthCounts generateMonth(const QSqlDatabase &db, const SyntheticMonthOptions &options = {});

} // namespace tas::monthly
