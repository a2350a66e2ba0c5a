#pragma once
// What the back-payment calculator reads and writes in the database: the settlement
// year, the employee's name, and the computed totals stored as the employee's
// back-payment row of the month.
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tas::calculators {

// The settlement year of CSB row "nd", trimmed; nothing when the row is missing or
// does not hold a four-digit year.
std::optional<QString> settlementYear(const QSqlDatabase &db);

// The employee of the unit with this staff number, both compared as typed.
struct EmployeeFound {
    int rows = 0; // 0 not found, 1 found, 2 more than one
    QString xm;   // the name when found once
};
EmployeeFound findEmployeeName(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

// The totals of the three tabs as the save stores them.
struct BackPaymentTotals {
    double pensionMonths = 0;        // ZHBJY
    double accountCredit = 0;        // employer-funded part of the individual account
    double pensionEmployee = 0;      // ZHGRBJ
    double medicalEmployee = 0;      // GRELBJ
    double unemploymentEmployee = 0; // GRSYBJ
    double pensionEmployer = 0;      // DWYLBJ
    double medicalEmployer = 0;      // DWELBJ
    double unemploymentEmployer = 0; // DWSYBJ
    double settlementMonths = 0;     // zryue
};

// The current period of CSB row "ny", trimmed; nothing when the row is missing or
// does not hold a year-month YYYYMM.
std::optional<QString> currentPeriod(const QSqlDatabase &db);

// Whether a save may go ahead: the employee found exactly once in the unit, the unit
// kept in DWB, a current period for a new row; and whether it would replace a
// back-payment row holding amounts.
enum class SaveRefusal { None, NoEmployee, SeveralEmployees, NoUnit, NoPeriod };
struct SaveCheck {
    SaveRefusal refusal = SaveRefusal::None;
    bool replacesAmounts = false;
};
SaveCheck checkBackPaymentSave(const QSqlDatabase &db, const QString &gh, const QString &dwbm);

// Writes the employee's back-payment row: the name and every total, the account
// total as the account credit plus the employee's pension back payment. A new row
// gets the current period. Throws DbError (a ParameterError without a period).
void saveBackPayment(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &xm,
                     const BackPaymentTotals &t);

} // namespace tas::calculators
