/*
 * Supplies what the month's windows share. Parameters come through reference::csb_val: rates are
 * read by val with no check, and base limits go through strictNumber. An employee is looked up in
 * the stored query GRB. The notice for each refused save is also here.
 */
#include "monthly/month_person.h"

#include "core/numbers.h"
#include "db/db.h"
#include "monthly/period.h"

namespace tas::monthly {

QString cellText(const QVariant &v)
{
    // A null cell of any type becomes an empty QString, so callers never see the text of a null
    // variant.
    return v.isNull() ? QString() : v.toString();
}

FundRates readFundRates(const QSqlDatabase &db)
{
    FundRates f;
    // The first parameter that throws ends the read, so a partly filled FundRates is never
    // returned.
    f.dwgjj = rateParameter(db, QStringLiteral("dwgjj"));
    f.grgjj = rateParameter(db, QStringLiteral("grgjj"));
    f.maxpjgz2 = limitParameter(db, QStringLiteral("maxpjgz2"));
    f.minpjgz2 = limitParameter(db, QStringLiteral("minpjgz2"));
    return f;
}

PersonRates readPersonRates(const QSqlDatabase &db)
{
    PersonRates p;
    p.ylgr = rateParameter(db, QStringLiteral("ylgr"));
    p.elgr = rateParameter(db, QStringLiteral("elgr"));
    p.sygr = rateParameter(db, QStringLiteral("sygr"));
    p.maxpjgz = limitParameter(db, QStringLiteral("maxpjgz"));
    p.minpjgz = limitParameter(db, QStringLiteral("minpjgz"));
    p.ylgrjz = rateParameter(db, QStringLiteral("ylgrjz"));
    // The fund's parameters are read after the individual ones, and a throw from either propagates
    // unchanged.
    p.fund = readFundRates(db);
    return p;
}

MonthPersonFound findMonthPerson(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    // Ordering by rid makes the reported person the matching row with the lowest rid.
    ResultSet rs = fetchAll(db,
                            QStringLiteral("SELECT rid, gh, xm, sfzh, pjgz, yl, el, sy, gjjpjgz FROM GRB"
                                           " WHERE gh = ? AND dwbm = ? ORDER BY rid"),
                            {gh, dwbm});
    MonthPersonFound f;
    // Every matching row is counted but only the first is copied, so two matches give rows 2 and
    // the caller decides what an ambiguous key means.
    f.rows = int(rs.rows.size());
    if (f.rows == 0)
        return f;
    const QVariantList &r = rs.rows.first();
    MonthPerson &p = f.person;
    p.rid = r[0].toLongLong();
    // The pointer order must match the SELECT's columns 1 to 8; column 0 is rid, read above.
    QString *texts[] = {&p.gh, &p.xm, &p.sfzh, &p.pjgz, &p.yl, &p.el, &p.sy, &p.gjjpjgz};
    int c = 1;
    for (QString *t : texts)
        *t = cellText(r[c++]);
    return f;
}

double rateParameter(const QSqlDatabase &db, const QString &code)
{
    // The text is not checked here; whatever val makes of it is the rate, unlike limitParameter.
    return val(QStringView(reference::csb_val(db, code)));
}

double limitParameter(const QSqlDatabase &db, const QString &code)
{
    const QString t = reference::csb_val(db, code);
    double v = 0;
    if (!reference::strictNumber(t, &v))
        throw reference::ParameterError(QStringLiteral("参数“%1”的值“%2”不是数字，请先修改参数！").arg(code, t));
    return v;
}

QString refusalNotice(SaveOutcome o)
{
    // Saved yields an empty notice; the return after the switch is reached only by a value outside
    // the enumerators.
    switch (o) {
    case SaveOutcome::Saved:
        return QString();
    case SaveOutcome::PeriodChanged:
        return periodChangedNotice();
    case SaveOutcome::PersonGone:
        return QStringLiteral("该人员已被修改或删除，请重新查找！");
    case SaveOutcome::NoSuchUnit:
        return QStringLiteral("没有该单位，不能增加人员！");
    case SaveOutcome::PersonExists:
        return QStringLiteral("该单位已有此工号人员，不能重复增加！");
    case SaveOutcome::SumTooLarge:
        return QStringLiteral("该人员本月补缴累计后数值过大，未保存！");
    }
    return QString();
}

bool employeeStillThere(const QSqlDatabase &db, qint64 rid, const QString &gh, const QString &dwbm)
{
    // Exactly one row must match, with gh and dwbm compared as given. Zero means the row was
    // deleted or its key changed.
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d WHERE rid = ? AND gh = ? AND dwbm = ?"), {rid, gh, dwbm})
               .toLongLong() == 1;
}

} // namespace tas::monthly
