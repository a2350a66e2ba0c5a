#pragma once
// A worked month on top of a synthetic installation, for trials and measurements:
// the month's changes (starters and leavers), back payments, the apportionment, the
// per-unit settlements, the prepaid accounts and the declaration, and the archives
// of the months before, as the closes of those months would have left them. The
// apportionment, settlements and declaration written here are quick stand-ins (the
// rates of the parameter table, exact sums, no back payments in the settlements,
// three declaration figures):
// whoever needs them to agree, as tas-generate does, makes them again with the
// settlement's and the declaration's own routines.
#include <QSqlDatabase>

namespace tas::monthly {

struct SyntheticMonthOptions {
    int archiveMonths = 12; // closed months before the current one
};

struct SyntheticMonthCounts {
    int changes = 0;
    int backPayments = 0;
    int apportioned = 0;
    int units = 0; // settlements and prepaid accounts
};

// Works on the employees in place for the current period (CSB ny): every 50th
// leaves, every 40th starts; every 25th has a back payment. The apportionment
// rebuilds from the contributing employees with the employer shares rounded as the
// apportionment rounds them. Everything in one transaction, set-based. Throws
// DbError; std::invalid_argument when the current period is not a valid YYYYMM.
SyntheticMonthCounts generateMonth(const QSqlDatabase &db, const SyntheticMonthOptions &options = {});

} // namespace tas::monthly
