#include "db/dialect.h"
#include "schema/tables.h"

#include <functional>

namespace tas::schema {

namespace {

constexpr int kSettlementVersion = 2;
// The apportionment's difference and total queries, the settlement's source sums, the
// comparison total, the archive under the office's names and the index on grb_fz.dwbm.
constexpr int kSettlementQueriesVersion = 3;
// The stored queries whose money sums PostgreSQL now turns into numbers without the
// detour through their text (same values).
constexpr int kMoneyValuesVersion = 5;

QList<Column> texts(std::initializer_list<const char *> names)
{
    QList<Column> cols;
    for (const char *n : names)
        cols << text(n);
    return cols;
}

// The per-unit settlement: the first 29 columns are the ones the archive keeps.
QList<Column> settlementColumns(bool archived)
{
    QList<Column> cols = {text("dwbm")};
    for (const char *n : {"ylpjgzze", "ylDWJFL", "ylDWBJ", "ylDWJNZE", "ylGRJFL", "ylGRJFze", "ylGRbjze", "ylhj",
                          "elpjgzze", "elDWJFL", "elDWJFLfj", "elDWBJ", "elDWJNZE", "elGRJFL", "elGRJFze", "elGRbjze",
                          "elhj", "sypjgzze", "syDWJFL", "syDWBJ", "syDWJNZE", "syGRJFL", "syGRJFze", "syGRbjze", "syhj"})
        cols << number(n);
    cols << text("bgny") << number("dwgjj") << number("grgjj");
    if (!archived)
        for (const char *n : {"tz_yb", "tz_el", "tz_sy", "qtzc", "jfrs"})
            cols << number(n);
    return cols;
}

Table table(const char *name, QList<Column> columns)
{
    return keyedTable(name, std::move(columns), kSettlementVersion);
}

View view(const char *name, const QString &sql)
{
    return codeOrderedView(name, sql, kSettlementVersion);
}

// The exact money sum of a column as a number: 0 over no rows or missing values.
QString money(const Dialect &d, const QString &expression)
{
    return d.moneySumValue(expression);
}

QString columnList(const QList<Column> &cols)
{
    QStringList names;
    for (const Column &c : cols)
        names << quoted(c.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

void addSettlementTables(Definition &d)
{
    // The apportionment of the current month, one row per contributing person; every
    // column holds text.
    Table grbFz = table("grb_fz", texts({"xm",    "gh",     "sfzh",   "dwbm",   "dwmc",   "pjgz",   "pjgzyl", "yl",
                                       "pjgzel", "el",    "pjgzsy", "sy",     "sybz",   "bybz",   "bm",     "Y",
                                       "e",     "s",      "dwgjj",  "grgjj",  "bgny",   "dwyl",   "dwel",   "dwsy",
                                       "SB_DWYL", "SB_DWEL", "SB_DWSY", "TZ_YB", "TZ_EL", "TZ_SY"}));
    // The settlement and the breakdowns read the apportionment unit by unit.
    grbFz.indexes << Index{{QStringLiteral("dwbm")}, false, kSettlementQueriesVersion, {}};
    d.tables << grbFz;

    // The units' prepaid accounts, one row per unit. The amounts are number texts.
    Table dwje = table("DWje", texts({"dwbm", "syjy", "byxz", "byzc", "qtzc", "qtzcbz", "bgny"}));
    dwje.columns[0].notNull = true;
    dwje.primaryKey = {QStringLiteral("dwbm")};
    d.tables << dwje;

    // The accounts as they stood at each close, one row per unit and closed month.
    Table dwjeBak = table("dwje_bak", texts({"单位编码", "单位名称", "上月结余", "本月新增", "本月支出", "其他支出",
                                              "联系人", "联系电话", "变更年月", "其他支出备注"}));
    dwjeBak.unique << QStringList{QStringLiteral("单位编码"), QStringLiteral("变更年月")};
    d.tables << dwjeBak;

    // The settlement of the current month, one row per unit.
    Table sbbmx = table("sbbmx", settlementColumns(false));
    sbbmx.columns[0].notNull = true;
    sbbmx.primaryKey = {QStringLiteral("dwbm")};
    d.tables << sbbmx;

    // The settlements of the closed months, one row per unit and month.
    Table sbbmxBak = table("SBBMXBAK", settlementColumns(true));
    sbbmxBak.unique << QStringList{QStringLiteral("dwbm"), QStringLiteral("bgny")};
    d.tables << sbbmxBak;

    // The apportionment as the breakdowns print it and the close archives it. No
    // remark is ever written: bz is empty.
    d.views << view("grb_fz_view",
                    QStringLiteral("SELECT dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, TZ_YB AS tz_yb, yl, dwel, TZ_EL AS tz_el,"
                                   " el, dwsy, TZ_SY AS tz_sy, sy, dwgjj, grgjj, '' AS bz, bgny FROM grb_fz"
                                   " ORDER BY dwbm%C, val(gh), rid"));

    // The current accounts under the names the office reads, with the unit's data.
    d.views << view("dwje_v",
                    QStringLiteral("SELECT j.dwbm AS \"单位编码\", d.dwmc AS \"单位名称\", j.syjy AS \"上月结余\","
                                   " j.byxz AS \"本月新增\", j.byzc AS \"本月支出\", j.qtzc AS \"其他支出\","
                                   " d.lxr AS \"联系人\", d.lxdh AS \"联系电话\", j.bgny AS \"变更年月\","
                                   " j.qtzcbz AS \"其他支出备注\" FROM DWje j LEFT JOIN DWB d ON d.DWBM = j.dwbm"
                                   " ORDER BY j.dwbm%C"));

    // The settlement columns that the archive keeps.
    d.views << view("SBBMX_BF", QStringLiteral("SELECT %1 FROM sbbmx ORDER BY dwbm%C").arg(columnList(settlementColumns(true))));

    // Per unit, the month's back payments; a missing value counts 0, every sum exact.
    d.views << dialectView("bjb_SUM_DWBM", kMoneyValuesVersion, [](const Dialect &x) {
        const char *sums[][2] = {{"ZHGRBJ", "SUM_GRYLBJ"},   {"GRELBJ", "SUM_grelbj"},   {"GRSYBJ", "SUM_GRSYBJ"},
                                 {"DWYLBJ", "SUM_DWYLBJ"},   {"DWELBJ", "SUM_DWELBJ"},   {"DWSYBJ", "SUM_DWSYBJ"},
                                 {"dwgjjbj", "sum_dwgjjbj"}, {"grgjjbj", "sum_grgjjbj"}};
        QStringList cols;
        for (const auto &s : sums)
            cols << QStringLiteral("%1 AS %2").arg(money(x, QLatin1String(s[0])), QLatin1String(s[1]));
        return QStringLiteral("SELECT dwbm, %1 FROM BJB GROUP BY dwbm").arg(cols.join(QStringLiteral(", ")));
    });

    // Persons whose charged share differs from the three-decimal share in any kind. Two
    // equal texts have the same value, so only differing texts are read as numbers.
    const auto differ = [](const char *a, const char *b) {
        return QStringLiteral("((%1 <> %2 OR %1 IS NULL OR %2 IS NULL) AND val(%1) <> val(%2))")
            .arg(QLatin1String(a), QLatin1String(b));
    };
    d.views << view("grb_fz_err",
                    QStringLiteral("SELECT dwbm AS DWBM, dwmc AS DWMC, gh AS GH, xm AS XM, sfzh, pjgz, dwyl AS DWYL,"
                                   " SB_DWYL, dwel AS DWEL, SB_DWEL, dwsy AS DWSY, SB_DWSY, rid FROM grb_fz WHERE ")
                        + differ("dwyl", "SB_DWYL") + QStringLiteral(" OR ") + differ("dwel", "SB_DWEL")
                        + QStringLiteral(" OR ") + differ("dwsy", "SB_DWSY"));
    d.views.last().sinceVersion = kSettlementQueriesVersion;

    // Units whose summed charged shares differ from the summed three-decimal shares.
    d.views << dialectView("grb_fz_err_dwbm", kMoneyValuesVersion, [](const Dialect &x) {
        return QStringLiteral("SELECT dwbm AS DWBM, MAX(dwmc) AS DWMC, %1 AS dwyl1, %2 AS sb_dwyl1, %3 AS dwEL1,"
                              " %4 AS sb_dwel1, %5 AS dwsy1, %6 AS sb_dwsy1 FROM grb_fz GROUP BY dwbm"
                              " HAVING %1 <> %2 OR %3 <> %4 OR %5 <> %6")
            .arg(money(x, QStringLiteral("dwyl")), money(x, QStringLiteral("SB_DWYL")), money(x, QStringLiteral("dwel")),
                 money(x, QStringLiteral("SB_DWEL")), money(x, QStringLiteral("dwsy")),
                 money(x, QStringLiteral("SB_DWSY")));
    });

    // The month's totals before and after the adjustments: always one row.
    d.views << dialectView("grb_fz_check", kMoneyValuesVersion, [](const Dialect &x) {
        auto m = [&x](const char *e) { return money(x, QLatin1String(e)); };
        auto adjusted = [&x](const char *amount, const char *adjustment) {
            return QStringLiteral("val(%1)").arg(x.moneySumAdjusted(QLatin1String(amount), QLatin1String(adjustment)));
        };
        return QStringLiteral("SELECT %1 AS dwyl1, %2 AS dwyl2, %3 AS dwEL1, %4 AS DWEL2, %5 AS dwsy1, %6 AS dwsy2,"
                              " %7 AS gryl, %8 AS grel, %9 AS grsy, %10 AS pjgz FROM grb_fz")
            .arg(m("dwyl"), adjusted("dwyl", "TZ_YB"), m("dwel"), adjusted("dwel", "TZ_EL"), m("dwsy"),
                 adjusted("dwsy", "TZ_SY"), m("yl"), m("el"), m("sy"))
            .arg(m("pjgz"));
    });

    // Per unit, the sums of the apportionment that the settlement takes.
    d.views << dialectView("GRBFZ_SUM_DWBM", kMoneyValuesVersion, [](const Dialect &x) {
        const char *sums[][2] = {{"pjgzyl", "SUM_PJGZyl"}, {"pjgzel", "SUM_PJGZel"}, {"pjgzsy", "SUM_PJGZSY"},
                                 {"yl", "SUM_YL"},         {"el", "SUM_EL"},         {"sy", "SUM_SY"},
                                 {"dwgjj", "sum_dwgjj"},   {"grgjj", "sum_grgjj"},   {"dwyl", "SUM_DWYL"},
                                 {"dwel", "SUM_DWEL"},     {"dwsy", "SUM_DWSY"}};
        QStringList cols;
        for (const auto &s : sums)
            cols << QStringLiteral("%1 AS %2").arg(money(x, QLatin1String(s[0])), QLatin1String(s[1]));
        return QStringLiteral("SELECT dwbm, %1, COUNT(*) AS jfrs FROM grb_fz GROUP BY dwbm").arg(cols.join(QStringLiteral(", ")));
    });

    // Per unit, the sums of the manual adjustments; never typed counts 0.
    d.views << dialectView("GRB_FZ_SUMTZ", kMoneyValuesVersion, [](const Dialect &x) {
        return QStringLiteral("SELECT dwbm, %1 AS TZYL_SUM, %2 AS TZEL_SUM, %3 AS TZSY_SUM FROM grb_fz GROUP BY dwbm")
            .arg(money(x, QStringLiteral("TZ_YB")), money(x, QStringLiteral("TZ_EL")), money(x, QStringLiteral("TZ_SY")));
    });

    // The totals of all units' settlements; no value when there is no settlement.
    d.views << dialectView("SBBmx_sum", kMoneyValuesVersion, [](const Dialect &x) {
        return QStringLiteral("SELECT CASE WHEN COUNT(*) = 0 THEN NULL ELSE %1 END AS ylhj_sum,"
                              " CASE WHEN COUNT(*) = 0 THEN NULL ELSE %2 END AS syhj_sum,"
                              " CASE WHEN COUNT(*) = 0 THEN NULL ELSE %3 END AS elhj_sum FROM sbbmx")
            .arg(money(x, QStringLiteral("ylhj")), money(x, QStringLiteral("syhj")), money(x, QStringLiteral("elhj")));
    });

    // The archived settlements under the office's names, with the unit's name; a unit
    // no longer in DWB keeps its rows with an empty name.
    {
        const char *names[][2] = {
            {"ylpjgzze", "养老保险月工资总额"}, {"ylDWJFL", "养老保险单位缴费率"}, {"ylDWBJ", "养老保险补缴总额"},
            {"ylDWJNZE", "养老保险单位缴纳总额"}, {"ylGRJFL", "养老保险个人缴费率"}, {"ylGRJFze", "养老保险个人缴费总额"},
            {"ylGRbjze", "养老保险个人补缴总额"}, {"ylhj", "养老保险缴纳合计"}, {"elpjgzze", "医疗保险月工资总额"},
            {"elDWJFL", "医疗保险单位缴费率"}, {"elDWJFLfj", "地方附加医疗保险单位缴费率"}, {"elDWBJ", "医疗保险补缴总额"},
            {"elDWJNZE", "医疗保险单位缴纳总额"}, {"elGRJFL", "医疗保险个人缴费率"}, {"elGRJFze", "医疗保险个人缴费总额"},
            {"elGRbjze", "医疗保险个人补缴总额"}, {"elhj", "医疗保险缴纳合计"}, {"sypjgzze", "失业保险月工资总额"},
            {"syDWJFL", "失业保险单位缴费率"}, {"syDWBJ", "失业保险补缴总额"}, {"syDWJNZE", "失业保险单位缴纳总额"},
            {"syGRJFL", "失业保险个人缴费率"}, {"syGRJFze", "失业保险个人缴费总额"}, {"syGRbjze", "失业保险个人补缴总额"},
            {"syhj", "失业保险缴纳合计"}, {"dwgjj", "单位公积金"}, {"grgjj", "个人公积金"}};
        QStringList cols = {QStringLiteral("b.dwbm AS %1").arg(quoted(QStringLiteral("单位编码"))),
                            QStringLiteral("d.dwmc AS %1").arg(quoted(QStringLiteral("单位名称"))),
                            QStringLiteral("b.bgny AS %1").arg(quoted(QStringLiteral("变更年月")))};
        for (const auto &n : names)
            cols << QStringLiteral("b.%1 AS %2").arg(QLatin1String(n[0]), quoted(QString::fromUtf8(n[1])));
        cols << QStringLiteral("b.rid");
        d.views << view("sbbmx_V", QStringLiteral("SELECT %1 FROM SBBMXBAK b LEFT JOIN DWB d ON d.DWBM = b.dwbm")
                                       .arg(cols.join(QStringLiteral(", "))));
        d.views.last().sinceVersion = kSettlementQueriesVersion;
    }
}

} // namespace tas::schema
