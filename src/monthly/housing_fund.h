#pragma once
// One employee's monthly housing-fund amounts: the proposals from his housing-fund
// base, their save, and the list of the housing-fund figures.
#include "db/db.h"
#include "monthly/month_person.h"

namespace tas::monthly {

// The employer and individual proposals for a base, with the leading blank of a
// non-negative amount.
struct FundProposal {
    QString dwgjj, grgjj;
};
FundProposal fundProposal(const FundRates &p, const QString &base);

// In one transaction: checks the period and that the row looked up still carries the
// key, then stores the two amounts as typed.
SaveOutcome saveFundAmounts(const QSqlDatabase &db, qint64 rid, const QString &gh, const QString &dwbm,
                            const QString &period, const QString &dwgjj, const QString &grgjj);

// grb_gjj: every employee (dwbm empty), one unit's (gh empty) or one employee, in
// stored order; the texts compared as typed.
ResultSet fundList(const QSqlDatabase &db, const QString &dwbm, const QString &gh);

} // namespace tas::monthly
