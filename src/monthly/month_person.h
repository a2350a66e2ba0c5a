#pragma once
// What the month's windows share: the employee looked up by staff number and unit,
// the parameters they read (rates leniently, base limits strictly), and the outcome
// of a save.
#include "reference/parameters.h"

#include <QSqlDatabase>
#include <QString>

namespace tas::monthly {

// One employee as the stored query GRB shows him; texts, an empty value as "".
struct MonthPerson {
    qint64 rid = 0; // the grb_d row
    QString gh, xm, sfzh, pjgz, yl, el, sy, gjjpjgz;
};

struct MonthPersonFound {
    int rows = 0; // 0 not found, 1 found, more ambiguous
    MonthPerson person; // the first row
};

// The rows of GRB whose gh and dwbm equal the texts as typed.
MonthPersonFound findMonthPerson(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

// A rate in percent: the lenient value of the parameter. Throws
// reference::ParameterError when the code is missing.
double rateParameter(const QSqlDatabase &db, const QString &code);
// A base limit: a plain number. Throws reference::ParameterError when the code is
// missing or its value is not a number.
double limitParameter(const QSqlDatabase &db, const QString &code);

// The housing-fund rates and base limits.
struct FundRates {
    double dwgjj = 0, grgjj = 0;       // rates, percent
    double maxpjgz2 = 0, minpjgz2 = 0; // base limits
};
// The individual rates and contribution base limits, with the housing fund's.
struct PersonRates {
    double ylgr = 0, elgr = 0, sygr = 0, ylgrjz = 0; // percent
    double maxpjgz = 0, minpjgz = 0;                  // contribution base limits
    FundRates fund;
};
// Both throw reference::ParameterError (missing code, limit not a number).
FundRates readFundRates(const QSqlDatabase &db);
PersonRates readPersonRates(const QSqlDatabase &db);

// A column's value as text; a missing value as the empty text.
QString cellText(const QVariant &v);

enum class SaveOutcome {
    Saved,
    PeriodChanged, // the month was closed or the period changed since the window loaded
    PersonGone,    // the employee looked up is no longer there under that key
    NoSuchUnit,    // the unit code names no unit
    PersonExists,  // the unit has an employee with that staff number already
    SumTooLarge,   // an amount added onto the month's back payment would go beyond its limit
};

// The notice for a refused save (not for Saved).
QString refusalNotice(SaveOutcome o);

// Inside the caller's transaction: whether the grb_d row rid still carries the staff
// number and unit it was looked up by.
bool employeeStillThere(const QSqlDatabase &db, qint64 rid, const QString &gh, const QString &dwbm);

} // namespace tas::monthly
