/*
 * Reads the parameters, the employee and the stored amounts needed to save a back payment, then
 * writes the totals through monthly::writeBackPaymentRow. checkBackPaymentSave is meant to run
 * before saveBackPayment: it names the first reason a save cannot go ahead and reports whether
 * amounts would be overwritten. saveBackPayment reads the current period again and throws when it
 * is missing.
 */
#include "calculators/back_payment_save.h"

#include "calculators/amounts.h"
#include "monthly/back_payment_row.h"
#include "core/numbers.h"
#include "db/db.h"
#include "reference/parameters.h"
#include "reference/units.h"

namespace tas::calculators {

namespace {

// The trimmed value of a CSB row when it is a run of that many digits.
std::optional<QString> digitsParameter(const QSqlDatabase &db, const char *code, int digits)
{
    // Only the first row counts. A value of another length, or one containing any non-digit, is
    // treated as absent.
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = ?"), {QString::fromLatin1(code)});
    if (rs.rows.isEmpty())
        return std::nullopt;
    const QString value = rs.rows.first().first().toString().trimmed();
    if (value.size() != digits)
        return std::nullopt;
    for (QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> settlementYear(const QSqlDatabase &db)
{
    return digitsParameter(db, "nd", 4);
}

std::optional<QString> currentPeriod(const QSqlDatabase &db)
{
    return digitsParameter(db, "ny", 6);
}

EmployeeFound findEmployeeName(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    // Two rows are enough to tell none, one and several apart; the name is taken only when there
    // is exactly one.
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT xm FROM GRB WHERE gh = ? AND DWBM = ? LIMIT 2"), {gh, dwbm});
    EmployeeFound f;
    f.rows = int(rs.rows.size());
    if (f.rows == 1)
        f.xm = rs.rows.first().first().toString();
    return f;
}

SaveCheck checkBackPaymentSave(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    SaveCheck c;
    const EmployeeFound e = findEmployeeName(db, gh, dwbm);
    // The checks run in this order and the first one that fails is the refusal. The BJB lookup
    // runs only when all of them pass.
    if (e.rows == 0)
        c.refusal = SaveRefusal::NoEmployee;
    else if (e.rows > 1)
        c.refusal = SaveRefusal::SeveralEmployees;
    else if (!reference::unitName(db, dwbm))
        c.refusal = SaveRefusal::NoUnit;
    else if (!currentPeriod(db))
        c.refusal = SaveRefusal::NoPeriod;
    if (c.refusal != SaveRefusal::None)
        return c;
    const ResultSet rs = fetchAll(db, QStringLiteral("SELECT ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ,"
                                                     " zryue, dwgjjbj, grgjjbj FROM BJB WHERE gh = ? AND dwbm = ?"),
                                  {gh, dwbm});
    for (const QVariantList &row : rs.rows)
        for (const QVariant &v : row)
            c.replacesAmounts = c.replacesAmounts || val(v) != 0;
    return c;
}

void saveBackPayment(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &xm,
                     const BackPaymentTotals &t)
{
    const std::optional<QString> period = currentPeriod(db);
    // The period is read again here, so a save made without a prior check still refuses a missing
    // period.
    if (!period)
        throw reference::ParameterError(QStringLiteral("系统参数中没有当前年月（ny）。"));
    using monthly::AmountWrite;
    monthly::BackPaymentWrite w;
    w.gh = gh;
    w.dwbm = dwbm;
    w.xm = xm;
    w.amounts[monthly::ZHBJY] = AmountWrite::set(t.pensionMonths);
    // Each part is held at 15 digits before the sum, and the sum is held again, so the total
    // matches its parts as they are stored.
    w.amounts[monthly::zhbjze] = AmountWrite::set(at15(at15(t.accountCredit) + at15(t.pensionEmployee)));
    w.amounts[monthly::ZHGRBJ] = AmountWrite::set(at15(t.pensionEmployee));
    w.amounts[monthly::GRELBJ] = AmountWrite::set(at15(t.medicalEmployee));
    w.amounts[monthly::GRSYBJ] = AmountWrite::set(at15(t.unemploymentEmployee));
    w.amounts[monthly::DWYLBJ] = AmountWrite::set(at15(t.pensionEmployer));
    w.amounts[monthly::DWELBJ] = AmountWrite::set(at15(t.medicalEmployer));
    w.amounts[monthly::DWSYBJ] = AmountWrite::set(at15(t.unemploymentEmployer));
    // Month counts are written as given, without the 15-digit step.
    w.amounts[monthly::zryue] = AmountWrite::set(t.settlementMonths);
    monthly::writeBackPaymentRow(db, w, *period);
}

} // namespace tas::calculators
