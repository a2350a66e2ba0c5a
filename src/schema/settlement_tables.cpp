#include "schema/tables.h"

namespace tas::schema {

namespace {

constexpr int kSettlementVersion = 2;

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

View view(const char *name, const QString &sql, const QString &postgresSql = QString())
{
    View v = codeOrderedView(name, sql, kSettlementVersion);
    if (!postgresSql.isEmpty())
        v.postgresSql = postgresSql;
    return v;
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
    d.tables << table("grb_fz", texts({"xm",    "gh",     "sfzh",   "dwbm",   "dwmc",   "pjgz",   "pjgzyl", "yl",
                                       "pjgzel", "el",    "pjgzsy", "sy",     "sybz",   "bybz",   "bm",     "Y",
                                       "e",     "s",      "dwgjj",  "grgjj",  "bgny",   "dwyl",   "dwel",   "dwsy",
                                       "SB_DWYL", "SB_DWEL", "SB_DWSY", "TZ_YB", "TZ_EL", "TZ_SY"}));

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

    // Per unit, the month's back payments; a missing value counts 0.
    const char *sums[][2] = {{"ZHGRBJ", "SUM_GRYLBJ"},  {"GRELBJ", "SUM_grelbj"},   {"GRSYBJ", "SUM_GRSYBJ"},
                             {"DWYLBJ", "SUM_DWYLBJ"},  {"DWELBJ", "SUM_DWELBJ"},   {"DWSYBJ", "SUM_DWSYBJ"},
                             {"dwgjjbj", "sum_dwgjjbj"}, {"grgjjbj", "sum_grgjjbj"}};
    QStringList lite, pg;
    for (const auto &s : sums) {
        lite << QStringLiteral("TOTAL(%1) AS %2").arg(QLatin1String(s[0]), QLatin1String(s[1]));
        pg << QStringLiteral("COALESCE(SUM(%1::numeric), 0)::double precision AS %2").arg(QLatin1String(s[0]), QLatin1String(s[1]));
    }
    d.views << view("bjb_SUM_DWBM",
                    QStringLiteral("SELECT dwbm, %1 FROM BJB GROUP BY dwbm ORDER BY dwbm").arg(lite.join(QStringLiteral(", "))),
                    QStringLiteral("SELECT dwbm, %1 FROM BJB GROUP BY dwbm ORDER BY dwbm COLLATE \"C\"")
                        .arg(pg.join(QStringLiteral(", "))));
}

} // namespace tas::schema
