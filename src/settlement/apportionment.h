#pragma once
// The apportionment of the employer contributions to the persons contributing this
// month (table grb_fz): the rebuild from the employees, the manual adjustments typed
// per person, the month's totals and the persons and units whose charged shares
// differ from the three-decimal shares.
#include "db/db.h"

#include <QString>

namespace tas::settlement {

// The employer rates of the parameter table, in percent.
struct EmployerRates {
    double pension = 0;      // dwyl
    double medical = 0;      // dwel1
    double supplementary = 0; // dwel2
    double unemployment = 0; // dwsy
};

// The six shares of one base as stored: charged (raised to the next 0.1, medical in
// two parts each raised by itself) and to three decimals.
struct EmployerShares {
    QString dwyl, dwel, dwsy;
    QString sbDwyl, sbDwel, sbDwsy;
};
EmployerShares employerShares(double base, const EmployerRates &rates);

// The current period (parameter ny, trimmed); empty when the parameter is missing.
QString currentPeriod(const QSqlDatabase &db);

// Reads dwyl, dwel1, dwel2 and dwsy. Throws reference::ParameterError naming the
// parameter when one is missing or not a plain number.
EmployerRates readEmployerRates(const QSqlDatabase &db);

// Rows of grb_fz holding a typed adjustment; a rebuild would discard them.
int typedAdjustmentRows(const QSqlDatabase &db);

// The month's totals before and after the adjustments (grb_fz_check).
struct ApportionmentTotals {
    double pjgz = 0, dwyl1 = 0, gryl = 0, dwel1 = 0, grel = 0, dwsy1 = 0, grsy = 0;
    double dwyl2 = 0, dwel2 = 0, dwsy2 = 0;
};
ApportionmentTotals apportionmentTotals(const QSqlDatabase &db);

struct RebuildResult {
    bool busy = false; // another workstation is writing the apportionment: nothing done
    bool periodChanged = false; // the current period is no longer the given one: nothing done
    int rows = 0;      // persons apportioned
    ApportionmentTotals totals; // the month's totals of the rebuilt table
};
// Replaces grb_fz by one row per employee contributing this month (bybz "1"), with
// the given period and the employer shares of the current rates, in one transaction
// under the apportionment's write lock, only while the given period is still the
// current one (another workstation may have closed the month meanwhile). The month's
// totals are summed before the commit: a total beyond the largest number fails the
// rebuild (DbError, cause SumOutOfRange, naming the sum) and nothing is written.
// Throws reference::ParameterError when the period is not a period YYYYMM or a rate
// is unusable (nothing changed), DbError.
// lockWaitSeconds: how long to wait for another workstation writing the apportionment.
RebuildResult rebuildApportionment(const QSqlDatabase &db, const QString &period, int lockWaitSeconds = 30);

// The apportionment grid: every row of grb_fz by unit, then the staff number's
// value; the last column is the row's key rid.
PackedRows apportionmentRows(const QSqlDatabase &db);
// One row of the grid by its key; no rows when it is gone.
PackedRows apportionmentRow(const QSqlDatabase &db, qint64 rid);
// The persons and the units with differences, in unit and staff-number order.
PackedRows personDifferences(const QSqlDatabase &db);
ResultSet unitDifferences(const QSqlDatabase &db);

enum class AdjustmentKind { Pension, Medical, Unemployment };
enum class AdjustmentOutcome { Saved, NotAnAmount, RowGone, PeriodChanged };
// Stores the typed adjustment of one kind into exactly the row with that key, only
// while the given period (the one the window read) is still the current one.
AdjustmentOutcome saveAdjustment(const QSqlDatabase &db, qint64 rid, AdjustmentKind kind, const QString &typed,
                                 const QString &period);

// The periods of the rows in grb_fz (sorted), to tell whether it belongs to the
// current period.
QStringList apportionmentPeriods(const QSqlDatabase &db);

} // namespace tas::settlement
