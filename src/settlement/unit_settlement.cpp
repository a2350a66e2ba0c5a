#include "settlement/unit_settlement.h"

#include "core/numbers.h"
#include "db/bulk_insert.h"
#include "db/dialect.h"
#include "monthly/period.h"
#include "reference/parameters.h"
#include "settlement/money.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace tas::settlement {

namespace {

const char *const kParameterCodes[] = {"dwyl", "dwel1", "dwel2", "dwsy", "ylgr", "elgr", "sygr", "ny"};

// The columns of a source row.
namespace column {
enum : int {
    Unit, Name, ApportionmentUnit, PensionBase, MedicalBase, UnemploymentBase, PensionIndividual, MedicalIndividual,
    UnemploymentIndividual, PensionAdjustment, MedicalAdjustment, UnemploymentAdjustment, Contributors,
    PensionEmployerShares, MedicalEmployerShares, UnemploymentEmployerShares, UnitFund, PersonalFund,
    BackPaymentUnit, PensionIndividualBack, MedicalIndividualBack, UnemploymentIndividualBack,
    PensionEmployerBack, MedicalEmployerBack, UnemploymentEmployerBack, UnitFundBack, PersonalFundBack,
    AccountUnit, Balance, Deposit, OtherOutlay,
    Count
};
} // namespace column

// The sources of the statements, one row per unit of DWB in code order: the unit's
// sums of the apportionment (G) with those of its adjustments, of its back payments (B)
// and its prepaid account (J); a source without a row for the unit gives NULLs. The
// sums are those of the stored queries GRBFZ_SUM_DWBM, GRB_FZ_SUMTZ and bjb_SUM_DWBM,
// formed here so that the apportionment is read once for both of its kinds of sums
// (its adjustments have a row wherever its sums have one). The sums that make one
// figure with the other source's (the employer shares with their back payments, the
// housing fund with its back payments) come exact, every digit kept, and are added
// before the figure is rounded to its 15 digits: rounding each sum first would lose
// the cents of a sum above 10^13.
QString sourceQuery(const Dialect &d, bool oneUnit)
{
    // The sums named s1, s2, ... in the columns' order, the exact ones after the others.
    auto sums = [&d](std::initializer_list<const char *> columns, std::initializer_list<const char *> exact) {
        QStringList out;
        for (const char *c : columns)
            out << QStringLiteral("%1 AS s%2").arg(d.moneySumValue(QLatin1String(c))).arg(out.size() + 1);
        for (const char *c : exact)
            out << QStringLiteral("%1 AS s%2").arg(d.moneySumExact(QLatin1String(c))).arg(out.size() + 1);
        return out.join(QStringLiteral(", "));
    };
    const QString apportionment = sums({"pjgzyl", "pjgzel", "pjgzsy", "yl", "el", "sy", "TZ_YB", "TZ_EL", "TZ_SY"},
                                       {"dwyl", "dwel", "dwsy", "dwgjj", "grgjj"});
    const QString backPayments =
        sums({"ZHGRBJ", "GRELBJ", "GRSYBJ"}, {"DWYLBJ", "DWELBJ", "DWSYBJ", "dwgjjbj", "grgjjbj"});
    // One unit's statement reads that unit's rows only (its code bound three times).
    const QString unit = oneUnit ? QStringLiteral(" WHERE dwbm = ?") : QString();
    return QStringLiteral(
               "SELECT d.DWBM, d.dwmc, g.dwbm, g.s1, g.s2, g.s3, g.s4, g.s5, g.s6, g.s7, g.s8, g.s9, g.jfrs,"
               " g.s10, g.s11, g.s12, g.s13, g.s14, b.dwbm, b.s1, b.s2, b.s3, b.s4, b.s5, b.s6, b.s7, b.s8,"
               " j.dwbm, j.syjy, j.byxz, j.qtzc FROM DWB d"
               " LEFT JOIN (SELECT dwbm, %1, COUNT(*) AS jfrs FROM grb_fz%3 GROUP BY dwbm) g ON g.dwbm = d.DWBM"
               " LEFT JOIN (SELECT dwbm, %2 FROM BJB%3 GROUP BY dwbm) b ON b.dwbm = d.DWBM"
               " LEFT JOIN DWje j ON j.dwbm = d.DWBM%4 ORDER BY %5")
        .arg(apportionment, backPayments, unit, oneUnit ? QStringLiteral(" WHERE d.DWBM = ?") : QString(),
             d.byteOrder(QStringLiteral("d.DWBM")));
}

// Every computed value is kept as the text the statement shows; later steps take the
// value of that text, so a stored amount is exactly the number displayed, and add such
// figures exactly, as decimals.
QString t(double x) { return numberText(x); }
double num(const QString &text) { return val(QStringView(text)); }

// A figure of exact sums (their texts; NULL where the source has no row), rounded once.
// A figure beyond the largest number has no value: the work is refused, naming the sums.
double exactFigure(std::initializer_list<QVariant> sums, const QString &name)
{
    ExactSum total;
    for (const QVariant &v : sums) {
        if (v.isNull())
            continue;
        const QByteArray text = v.toString().toLatin1();
        if (!total.addExactDecimal(text.constData(), text.size()))
            throw std::runtime_error("unreadable exact sum " + text.toStdString());
    }
    if (!total.inRange())
        throw sumOutOfRangeError(name);
    return total.value();
}

Statement compute(const QVariantList &r)
{
    using namespace column;
    Statement s;
    auto n = [&s](const char *label) { return num(s.value(QLatin1String(label))); };
    auto set = [&s](const char *label, double x) { s[QLatin1String(label)] = t(x); };
    for (const char *label : {"yl1", "yl2", "yl5", "yl7", "yl8", "yl9", "el1", "el2", "el5", "el7", "el8", "el9", "sy1",
                              "sy2", "sy5", "sy7", "sy8", "sy9", "dwgjjze", "grgjjze", "yltz", "eltz", "sytz", "jfrs"})
        s[QLatin1String(label)] = QStringLiteral("0");
    if (!r[ApportionmentUnit].isNull()) {
        const char *labels[] = {"yl1", "el1", "sy1", "yl7", "el7", "sy7", "yltz", "eltz", "sytz", "jfrs"};
        for (int i = 0; i < 10; ++i)
            set(labels[i], val(r[PensionBase + i]));
    }
    if (!r[BackPaymentUnit].isNull()) {
        const char *labels[] = {"yl8", "el8", "sy8"};
        for (int i = 0; i < 3; ++i)
            set(labels[i], val(r[PensionIndividualBack + i]));
        const char *employer[][2] = {{"yl2", "DWYLBJ"}, {"el2", "DWELBJ"}, {"sy2", "DWSYBJ"}};
        for (int i = 0; i < 3; ++i)
            set(employer[i][0], exactFigure({r[PensionEmployerBack + i]}, QLatin1String(employer[i][1])));
    }
    // The employer amounts and the housing fund: the apportionment's and the back
    // payments' exact sums added, then rounded.
    const char *both[][3] = {{"yl5", "dwyl", "DWYLBJ"},   {"el5", "dwel", "DWELBJ"},    {"sy5", "dwsy", "DWSYBJ"},
                             {"dwgjjze", "dwgjj", "dwgjjbj"}, {"grgjjze", "grgjj", "grgjjbj"}};
    for (int i = 0; i < 5; ++i)
        set(both[i][0], exactFigure({r[PensionEmployerShares + i], r[PensionEmployerBack + i]},
                                    QStringLiteral("%1、%2").arg(QLatin1String(both[i][1]), QLatin1String(both[i][2]))));
    // Each figure added here names its sum when its total is beyond the largest number
    // (by the columns it comes from), as the month-end close names the sums it carries.
    set("yl9", exactSum({n("yl5"), n("yl7"), n("yl8"), n("yltz")},
                        QStringLiteral("养老保险缴纳合计（dwyl、DWYLBJ、yl、ZHGRBJ、TZ_YB）")));
    set("el9", exactSum({n("el5"), n("el7"), n("el8"), n("eltz")},
                        QStringLiteral("医疗保险缴纳合计（dwel、DWELBJ、el、GRELBJ、TZ_EL）")));
    set("sy9", exactSum({n("sy5"), n("sy7"), n("sy8"), n("sytz")},
                        QStringLiteral("失业保险缴纳合计（dwsy、DWSYBJ、sy、GRSYBJ、TZ_SY）")));
    if (!r[AccountUnit].isNull()) {
        s[QStringLiteral("syjy")] = r[Balance].toString();
        s[QStringLiteral("byxz")] = r[Deposit].toString();
        s[QStringLiteral("qtzc")] = r[OtherOutlay].toString();
    } else {
        s[QStringLiteral("syjy")] = s[QStringLiteral("byxz")] = s[QStringLiteral("qtzc")] = QStringLiteral("0");
    }
    set("byzc1", exactSum({n("yl9"), n("el9"), n("sy9")}, QStringLiteral("社保缴纳合计（ylhj、elhj、syhj）")));
    set("byzc2", exactSum({n("dwgjjze"), n("grgjjze")}, QStringLiteral("本月公积金支出（dwgjj、grgjj、dwgjjbj、grgjjbj）")));
    set("byzc_show", exactSum({n("byzc1"), n("qtzc")}, QStringLiteral("本月社保支出（ylhj、elhj、syhj、qtzc）")));
    // The outlay booked to the prepaid account (DWje.byzc), and the closing balance from
    // it as the month-end close carries it forward: the exact sum of the balance, the
    // deposit, less the booked outlay and the other outlay, so that the statement shows
    // what the close will carry, digit for digit.
    set("byzc", exactSum({n("byzc1"), n("byzc2")}, QStringLiteral("本月支出（ylhj、elhj、syhj、dwgjj、grgjj）")));
    set("byjy", exactSum({n("syjy"), n("byxz"), -n("byzc"), -n("qtzc")}, QStringLiteral("本月结余（syjy、byxz、byzc、qtzc）")));
    return s;
}

// The settlement columns in table order with the statement label or parameter each
// takes its value from ("=code" for a parameter).
const char *const kSettlementColumns[][2] = {
    {"ylpjgzze", "yl1"},  {"ylDWJFL", "=dwyl"},    {"ylDWBJ", "yl2"},  {"ylDWJNZE", "yl5"},  {"ylGRJFL", "=ylgr"},
    {"ylGRJFze", "yl7"},  {"ylGRbjze", "yl8"},     {"ylhj", "yl9"},    {"elpjgzze", "el1"},  {"elDWJFL", "=dwel1"},
    {"elDWJFLfj", "=dwel2"}, {"elDWBJ", "el2"},    {"elDWJNZE", "el5"}, {"elGRJFL", "=elgr"}, {"elGRJFze", "el7"},
    {"elGRbjze", "el8"},  {"elhj", "el9"},         {"sypjgzze", "sy1"}, {"syDWJFL", "=dwsy"}, {"syDWBJ", "sy2"},
    {"syDWJNZE", "sy5"},  {"syGRJFL", "=sygr"},    {"syGRJFze", "sy7"}, {"syGRbjze", "sy8"},  {"syhj", "sy9"},
    {"dwgjj", "dwgjjze"}, {"grgjj", "grgjjze"},    {"tz_yb", "yltz"},  {"tz_el", "eltz"},    {"tz_sy", "sytz"},
    {"qtzc", "qtzc"},     {"jfrs", "jfrs"}};

// Batched INSERT; a row whose key is there already updates the listed columns only.
void upsertBatch(const QSqlDatabase &db, const QString &table, const QStringList &columns, const QString &key,
                 const QStringList &updated, const QList<QVariantList> &rows)
{
    QStringList sets;
    for (const QString &c : updated)
        sets << QStringLiteral("%1 = excluded.%1").arg(c);
    reference::insertRows(db, table, columns, rows,
                          QStringLiteral("ON CONFLICT (%1) DO UPDATE SET %2").arg(key, sets.join(QStringLiteral(", "))));
}

} // namespace

SettlementParameters readSettlementParameters(const QSqlDatabase &db)
{
    SettlementParameters p;
    for (const char *code : kParameterCodes)
        p[QLatin1String(code)] = QString();
    QSqlQuery q = exec(db, QStringLiteral("SELECT cs, Val FROM CSB ORDER BY rid DESC"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (p.contains(code))
            p[code] = q.value(1).toString(); // the first row of a code wins
    }
    return p;
}

QList<UnitName> unitList(const QSqlDatabase &db)
{
    QList<UnitName> out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT DWBM, dwmc FROM DWB ORDER BY %1")
                               .arg(dialectOf(db).byteOrder(QStringLiteral("DWBM"))));
    while (q.next())
        out << UnitName{q.value(0).toString(), q.value(1).toString()};
    return out;
}

Statement previewStatement(const QSqlDatabase &db, const QString &dwbm)
{
    QSqlQuery q = exec(db, sourceQuery(dialectOf(db), true), {dwbm, dwbm, dwbm});
    QVariantList r(column::Count);
    r[column::Unit] = dwbm;
    if (nextRow(q))
        for (int i = 0; i < column::Count; ++i)
            r[i] = q.value(i);
    return compute(r);
}

GenerationResult generateSettlements(const QSqlDatabase &db, const SettlementParameters &parameters,
                                     int lockWaitSeconds)
{
    const QString period = parameters.value(QStringLiteral("ny"));
    if (period.trimmed().isEmpty())
        throw reference::ParameterError(QStringLiteral("参数表中没有当前年月“ny”，不能生成单位报表！"));
    const Dialect &dialect = dialectOf(db);
    GenerationResult result;
    TransactionGuard guard(db);
    const monthly::PeriodLock lock = monthly::lockForPeriod(db, period.trimmed(), QStringLiteral("sbbmx"), lockWaitSeconds);
    result.periodChanged = lock == monthly::PeriodLock::PeriodChanged;
    result.busy = lock == monthly::PeriodLock::Busy;
    if (lock != monthly::PeriodLock::Held)
        return result;
    QStringList columns = {QStringLiteral("dwbm")};
    for (const auto &c : kSettlementColumns)
        columns << QLatin1String(c[0]);
    columns << QStringLiteral("bgny");
    QList<QVariantList> settlements, accounts;

    QSqlQuery q = exec(db, sourceQuery(dialect, false));
    while (nextRow(q)) {
        QVariantList r;
        for (int i = 0; i < column::Count; ++i)
            r << q.value(i);
        const Statement s = compute(r);
        QVariantList row = {r[column::Unit].toString()};
        for (const auto &c : kSettlementColumns) {
            const QString source = QLatin1String(c[1]);
            row << (source.startsWith(QLatin1Char('='))
                        ? num(parameters.value(source.mid(1)))
                        : num(s.value(source)));
        }
        row << period;
        settlements << row;
        accounts << QVariantList{r[column::Unit].toString(), QStringLiteral("0"), QStringLiteral("0"),
                                 s.value(QStringLiteral("byzc")), QStringLiteral("0"), period};
        result.last = s;
        result.lastUnit = UnitName{r[column::Unit].toString(), r[column::Name].toString()};
        ++result.units;
    }
    q.finish();
    upsertBatch(db, QStringLiteral("sbbmx"), columns, QStringLiteral("dwbm"), columns.mid(1), settlements);
    // The account keeps its deposit, other outlay, note, balance and period.
    upsertBatch(db, QStringLiteral("DWje"), {"dwbm", "syjy", "byxz", "byzc", "qtzc", "bgny"}, QStringLiteral("dwbm"),
                {"byzc"}, accounts);
    exec(db, QStringLiteral("UPDATE DWB SET jfrs = CAST((SELECT COUNT(*) FROM grb_fz f WHERE f.dwbm = DWB.DWBM) AS TEXT)"));
    guard.commit();
    return result;
}

QMap<QString, QVariant> storedSettlement(const QSqlDatabase &db, const QString &dwbm)
{
    QMap<QString, QVariant> out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT * FROM sbbmx WHERE dwbm = ?"), {dwbm});
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            out[rec.fieldName(i).toLower()] = q.value(i);
    }
    return out;
}

} // namespace tas::settlement
