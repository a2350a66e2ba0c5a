#pragma once
// The parameter table CSB: its rows in stored order, reading one parameter by code,
// the check of a value for its code, storing a row's description and value, and the
// recomputation of every employee's base and amounts from the parameters.
#include "db/db.h"

#include <QList>
#include <QString>
#include <functional>

namespace tas::reference {

// A parameter that the work at hand needs is missing or unusable; the message says
// which and why, in the user's words.
class ParameterError : public DbRefusal
{
public:
    using DbRefusal::DbRefusal;
};

struct Parameter {
    qint64 rid = 0; // hidden key: names the row and keeps the stored order
    QString cs;     // code
    QString sm;     // description
    QString val;    // value
};

// Every row of CSB in stored order.
QList<Parameter> readParameters(const QSqlDatabase &db);

// The value of the parameter with this code (compared as exact text), as stored.
// Throws ParameterError when the table has no row for the code.
QString csb_val(const QSqlDatabase &db, const QString &code);

// Whether a value may be stored for the code: rates and amounts must be plain
// non-negative decimal numbers, `ny` a period YYYYMM, `nd` a year YYYY; other codes
// take any text. Returns the message to show, or an empty text when the value is
// good.
QString checkParameterValue(const QString &code, const QString &value);

// Whether the code's value is a number, a period or a year (every code but the
// employer's name and codes unknown here).
bool numericParameter(const QString &code);

// A plain decimal number ("1234", " 980.5", ".5"; blanks around it allowed, no sign,
// no exponent): the strict reading of a limit.
bool strictNumber(const QString &text, double *out);

// Stores the description and the value of the row with this hidden key, as typed,
// after checking the value for the row's code and, for a limit of a base, against
// the other limit (a lower limit above the upper is refused). A value the
// recomputation reads is stored together with the recomputation of every employee,
// in one transaction: both happen or neither. Returns whether the employees were
// recomputed with it (false for a value the recomputation does not read). Throws
// ParameterError when the value is refused, the row no longer exists or the
// parameters cannot be used, DbError when the database refuses; nothing is stored
// then.
bool storeParameter(const QSqlDatabase &db, qint64 rid, const QString &sm, const QString &val);

// Rows of the month's change records (BGLSB) and back-payment records (BJB). While
// either holds a row the parameters may not be changed.
struct MonthRecordCounts {
    int changes = 0;      // BGLSB
    int backPayments = 0; // BJB
    bool any() const { return changes + backPayments > 0; }
};
MonthRecordCounts monthRecordCounts(const QSqlDatabase &db);

// What the recomputation of an employee needs from CSB.
struct RecomputeParameters {
    double ylgr = 0, elgr = 0, sygr = 0, ylgrjz = 0; // individual rates, percent
    double maxpjgz = 0, minpjgz = 0;                  // limits of the contribution base
    double maxpjgz2 = 0, minpjgz2 = 0;                // limits of the housing-fund base
    double dwgjj = 0, grgjj = 0;                      // housing-fund rates, percent
};

// Reads the ten parameters: the rates leniently (a rate that is not a number counts
// 0), the four limits strictly. Throws ParameterError when a code is missing, a
// limit is not a number or a lower limit stands above its upper limit.
RecomputeParameters readRecomputeParameters(const QSqlDatabase &db);

// The rewritten columns of one employee.
struct EmployeeAmounts {
    double pjgz = 0;          // base, within the limits, to 0.1 yuan
    double yld = 0, yl2d = 0, eld = 0, syd = 0;
    double dwgjj = 0, grgjj = 0;
};
// From the base and the housing-fund base as read (the amounts come from the base as
// read, not from the base brought within the limits).
EmployeeAmounts employeeAmounts(const RecomputeParameters &p, double base, double fundBase);

// Rewrites pjgz, yld, yl2d, eld, SYD, dwgjj and grgjj of every employee row of grb_d
// from the current parameters, in one transaction: it completes or leaves every row
// as it was. pjgz is written as the number's plain text, the six amounts with the
// leading blank of non-negative amounts. Returns the number of employee rows.
// Throws ParameterError (parameters unusable: nothing written) or DbError.
int recomputeEmployees(const QSqlDatabase &db);

// For tests: called as each recomputation of the employees begins, inside its
// transaction, so that a test can see what the program shows while the work runs.
void setRecomputeHook(std::function<void()> hook);

} // namespace tas::reference
