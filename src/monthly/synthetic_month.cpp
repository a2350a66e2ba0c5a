/*
 * Fills the current month of a database with generated data, all committed by a single commit at
 * the end. Some employees are marked in grb_d and given change records, and some get back
 * payments. grb_fz is then rebuilt from GRB at the parameter rates, and per-unit settlements, the
 * DWje accounts and the sbb sheet follow, each from the table before it. Finally the current
 * month's tables are copied into the archive tables under each of the archiveMonths earlier
 * periods. grb_fz, sbbmx, DWje and sbb are emptied and refilled; BGLSB, BJB and the archives only
 * grow.
 */
#include "monthly/synthetic_month.h"

#include "core/numbers.h"
#include "db/bulk_insert.h"
#include "db/db.h"
#include "db/dialect.h"
#include "monthly/month_end_close.h"
#include "monthly/period.h"
#include "reference/parameters.h"

#include <stdexcept>

namespace tas::monthly {

namespace {

// The period n months before p.
QString periodBefore(const QString &p, int n)
{
    // Months are counted from year 0, so 200003 with n = 5 gives 2000*12 + 3 - 1 - 5 = 23997. That
    // is year 1999 and remainder 9, which makes "199910".
    int months = p.left(4).toInt() * 12 + p.mid(4, 2).toInt() - 1 - n;
    return QStringLiteral("%1%2").arg(months / 12, 4, 10, QLatin1Char('0')).arg(months % 12 + 1, 2, 10, QLatin1Char('0'));
}

// The text of a single-precision number: at most seven significant digits
// (16.3 + 81.3 gives 97.60001), positional.
QString floatText(float x)
{
    const QString s = QString::number(double(x), 'g', 7);
    // A value whose seven-digit form needs an exponent is written positionally by numberText
    // instead.
    return s.contains(QLatin1Char('e')) ? numberText(double(x)) : s;
}

// The employer shares of one person as the apportionment computes them at the rates
// of the parameter table: the charged ones in single precision raised to the next 0.1,
// and to three decimals.
// The rates of the parameter table, in percent.
struct Rates {
    double dwyl, dwel1, dwel2, dwsy, ylgr, elgr, sygr;
};

Rates readRates(const QSqlDatabase &db)
{
    // A missing code throws from csb_val before the transaction starts.
    const auto rate = [&db](const char *code) { return val(QStringView(reference::csb_val(db, QLatin1String(code)))); };
    return {rate("dwyl"), rate("dwel1"), rate("dwel2"), rate("dwsy"), rate("ylgr"), rate("elgr"), rate("sygr")};
}

QVariantList apportioned(const QVariantList &person, const QString &ny, const Rates &rates)
{
    // Index 5 is the first pjgz of the row, matching the position of "pjgz" in copied.
    const float base = float(val(person.at(5)));
    const auto up = [](float x) { return float(F2j(double(x))); };
    const auto to3 = [](double x) { return sswr(x, 3); };
    const double b = base;
    const float yl = float(rates.dwyl / 100), el1 = float(rates.dwel1 / 100), el2 = float(rates.dwel2 / 100),
                sy = float(rates.dwsy / 100);
    QVariantList row = person;
    // The values follow the columns appended after copied, from bgny through TZ_SY. dwyl, dwel and
    // dwsy are float products passed through up, and the two dwel parts are raised separately
    // before adding. The SB_ values are double products taken to three decimals and then stored as
    // floats. The TZ_ values are empty texts.
    row << ny << floatText(up(base * yl)) << floatText(up(base * el1) + up(base * el2)) << floatText(up(base * sy))
        << floatText(float(to3(b * (rates.dwyl / 100)))) << floatText(float(to3(b * (rates.dwel1 / 100)) + to3(b * (rates.dwel2 / 100))))
        << floatText(float(to3(b * (rates.dwsy / 100))))
        << QStringLiteral("") << QStringLiteral("") << QStringLiteral("");
    return row;
}

} // namespace

SyntheticMonthCounts generateMonth(const QSqlDatabase &db, const SyntheticMonthOptions &o)
{
    const QString ny = currentPeriod(db).value_or(QString());
    // This is checked before any change; an absent period becomes an empty text, which is invalid.
    if (!validPeriod(ny))
        throw std::invalid_argument("the current period is not a valid YYYYMM");
    const Rates rates = readRates(db);
    TransactionGuard tx(db);
    SyntheticMonthCounts c;

    // No rid can meet both tests, since one forces a last digit of 7 and the other of 1. Each
    // changed row is therefore either a leaver or a stopper.
    exec(db, QStringLiteral("UPDATE grb_d SET bybz = '0' WHERE rid % 50 = 7"));
    exec(db, QStringLiteral("UPDATE grb_d SET sybz = '0' WHERE rid % 40 = 11"));
    // Rows with rid % 50 = 7 now have bybz '0' and get type '02'. The rid % 40 = 11 rows get '01'
    // unless their bybz was already '0'.
    exec(db, QStringLiteral("INSERT INTO BGLSB (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm)"
                            " SELECT gh, xm, CASE WHEN bybz = '0' THEN '02' ELSE '01' END, bybz, val(pjgz), val(yld),"
                            " val(eld), val(SYD), ?, dwbm FROM grb_d WHERE rid % 50 = 7 OR rid % 40 = 11 ORDER BY rid"),
         {ny});
    // The whole table is counted, including records already there before this call.
    c.changes = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB")).toInt();
    // Every employee with rid % 25 = 3 gets a back payment with both month fields set to 2 and
    // amounts derived from their bases. The count below is again of the whole table.
    exec(db, QStringLiteral("INSERT INTO BJB (gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ, bgny,"
                            " zryue, dwbm, dwgjjbj, grgjjbj)"
                            " SELECT gh, xm, 2, val(pjgz) * 0.56, val(yld) * 2, val(eld) * 2, val(SYD) * 2, val(pjgz) * 0.45,"
                            " val(pjgz) * 0.24, val(pjgz) * 0.04, ?, 2, dwbm, val(dwgjj) * 2, val(grgjj) * 2"
                            " FROM grb_d WHERE rid % 25 = 3 ORDER BY rid"),
         {ny});
    c.backPayments = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BJB")).toInt();

    // The apportionment of the contributing employees.
    exec(db, QStringLiteral("DELETE FROM grb_fz"));
    const QStringList copied = {"xm", "gh", "sfzh", "dwbm", "dwmc", "pjgz", "pjgzyl", "yl", "pjgzel", "el",
                                "pjgzsy", "sy", "sybz", "bybz", "bm", "Y", "e", "s", "dwgjj", "grgjj"};
    // pjgz is selected four times to fill pjgz, pjgzyl, pjgzel and pjgzsy in copied's order. Only
    // employees still marked bybz '1' after the update above are apportioned.
    const ResultSet persons = fetchAll(db, QStringLiteral("SELECT xm, gh, sfzh, dwbm, dwmc, pjgz, pjgz, yl, pjgz, el, pjgz,"
                                                          " sy, sybz, bybz, bm, Y, e, s, dwgjj, grgjj FROM GRB"
                                                          " WHERE bybz = '1' ORDER BY rid"));
    QList<QVariantList> rows;
    rows.reserve(persons.rows.size());
    for (const QVariantList &p : persons.rows) {
        QVariantList texts;
        for (const QVariant &v : p)
            texts << (v.isNull() ? QStringLiteral("") : v.toString());
        rows << apportioned(texts, ny, rates);
    }
    QStringList columns = copied;
    columns << QStringLiteral("bgny") << QStringLiteral("dwyl") << QStringLiteral("dwel") << QStringLiteral("dwsy")
            << QStringLiteral("SB_DWYL") << QStringLiteral("SB_DWEL") << QStringLiteral("SB_DWSY")
            << QStringLiteral("TZ_YB") << QStringLiteral("TZ_EL") << QStringLiteral("TZ_SY");
    reference::insertRows(db, QStringLiteral("grb_fz"), columns, rows);
    c.apportioned = int(rows.size());

    // One settlement per unit with contributors, and its prepaid account.
    exec(db, QStringLiteral("DELETE FROM sbbmx"));
    // Every sum exact, and a total of two sums rounded to its 15 digits, as the
    // settlement itself gives them.
    const Dialect &d = dialectOf(db);
    // Each sum is passed through val so the settlement stores it as a number, whatever type
    // moneySum's expression yields.
    const auto sum = [&d](const char *column) { return QStringLiteral("val(%1)").arg(d.moneySum(QLatin1String(column))); };
    const auto total = [&sum](const char *employer, const char *person) {
        // Sending the sum of two totals through numtext and back rounds it to 15 significant
        // digits before storing.
        return QStringLiteral("val(numtext(%1 + %2))").arg(sum(employer), sum(person));
    };
    // The bound values follow the ? marks in order: dwyl, ylgr, dwel1, dwel2, elgr, dwsy, sygr and
    // then ny. jfrs is the number of grb_fz rows of the unit.
    exec(db,
         QStringLiteral("INSERT INTO sbbmx (dwbm, ylpjgzze, ylDWJFL, ylDWBJ, ylDWJNZE, ylGRJFL, ylGRJFze, ylGRbjze, ylhj,"
                        " elpjgzze, elDWJFL, elDWJFLfj, elDWBJ, elDWJNZE, elGRJFL, elGRJFze, elGRbjze, elhj, sypjgzze, syDWJFL,"
                        " syDWBJ, syDWJNZE, syGRJFL, syGRJFze, syGRbjze, syhj, bgny, dwgjj, grgjj, tz_yb, tz_el, tz_sy, qtzc, jfrs)"
                        " SELECT dwbm, %1, ?, 0, %2, ?, %3, 0, %4, %5, ?, ?, 0, %6, ?, %7, 0, %8, %9, ?, 0, %10, ?, %11, 0, %12, ?,"
                        " %13, %14, 0, 0, 0, 0, COUNT(*) FROM grb_fz GROUP BY dwbm")
             .arg(sum("pjgzyl"), sum("dwyl"), sum("yl"), total("dwyl", "yl"), sum("pjgzel"), sum("dwel"), sum("el"),
                  total("dwel", "el"), sum("pjgzsy"))
             .arg(sum("dwsy"), sum("sy"), total("dwsy", "sy"), sum("dwgjj"), sum("grgjj")),
         {rates.dwyl, rates.ylgr, rates.dwel1, rates.dwel2, rates.elgr, rates.dwsy, rates.sygr, ny});
    exec(db, QStringLiteral("DELETE FROM DWje"));
    // Each settlement row gives one account, with an opening balance of the unit code times 1000,
    // 50000 added, and the outlay as its hj and fund totals.
    exec(db, QStringLiteral("INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny)"
                            " SELECT dwbm, numtext(val(dwbm) * 1000), '50000', numtext(ylhj + elhj + syhj + dwgjj + grgjj),"
                            " '0', '', ? FROM sbbmx"),
         {ny});
    c.units = scalar(db, QStringLiteral("SELECT COUNT(*) FROM DWje")).toInt();
    exec(db, QStringLiteral("DELETE FROM sbb"));
    // Without GROUP BY this inserts exactly one row summing the bases of all contributors.
    exec(db, QStringLiteral("INSERT INTO sbb (a1, a3, a7, ny) SELECT %1, '20', %2, ? FROM grb_d WHERE bybz = '1'")
                 .arg(d.moneySum(QStringLiteral("pjgz")), d.moneySum(QStringLiteral("yld"))),
         {ny});

    // The closed months before, as their closes archived them.
    for (int n = o.archiveMonths; n >= 1; --n) {
        const QString p = periodBefore(ny, n);
        exec(db, QStringLiteral("INSERT INTO bgbak (gh, xm, bglx, jfbz, pjgz, yl, el, sy, bgny, dwbm)"
                                " SELECT gh, xm, bglx, jfbz, pjgz, yl, el, sy, ?, dwbm FROM BGLSB ORDER BY rid"), {p});
        exec(db, QStringLiteral("INSERT INTO bjbak (gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ, DWYLBJ, DWELBJ, DWSYBJ,"
                                " bgny, zryue, dwbm, dwgjjbj, grgjjbj) SELECT gh, xm, ZHBJY, zhbjze, ZHGRBJ, GRELBJ, GRSYBJ,"
                                " DWYLBJ, DWELBJ, DWSYBJ, ?, zryue, dwbm, dwgjjbj, grgjjbj FROM BJB ORDER BY rid"), {p});
        exec(db, QStringLiteral("INSERT INTO SBBBAK (a1, a3, a7, ny) SELECT a1, a3, a7, ? FROM sbb"), {p});
        exec(db, QStringLiteral("INSERT INTO SBBMXBAK (dwbm, ylpjgzze, ylDWJFL, ylDWJNZE, ylGRJFze, ylhj, elhj, syhj, bgny,"
                                " dwgjj, grgjj) SELECT dwbm, ylpjgzze, ylDWJFL, ylDWJNZE, ylGRJFze, ylhj, elhj, syhj, ?,"
                                " dwgjj, grgjj FROM sbbmx ORDER BY dwbm"), {p});
        // The quoted names are the columns of the view dwje_v and its archive table, copied column
        // for column.
        exec(db, QStringLiteral("INSERT INTO dwje_bak (\"单位编码\", \"单位名称\", \"上月结余\", \"本月新增\", \"本月支出\","
                                " \"其他支出\", \"联系人\", \"联系电话\", \"变更年月\", \"其他支出备注\")"
                                " SELECT \"单位编码\", \"单位名称\", \"上月结余\", \"本月新增\", \"本月支出\", \"其他支出\","
                                " \"联系人\", \"联系电话\", ?, \"其他支出备注\" FROM dwje_v"), {p});
        exec(db, QStringLiteral("INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, tz_yb, yl, dwel, tz_el,"
                                " el, dwsy, tz_sy, sy, dwgjj, grgjj, bz, bgny) SELECT dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl,"
                                " tz_yb, yl, dwel, tz_el, el, dwsy, tz_sy, sy, dwgjj, grgjj, bz, ? FROM grb_fz_view"), {p});
    }
    // Only here does anything become permanent; a throw before it leaves this call's work
    // uncommitted.
    tx.commit();
    return c;
}

} // namespace tas::monthly
