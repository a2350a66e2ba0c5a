#include "db/dialect.h"
#include "schema/tables.h"

namespace tas::schema {

namespace {

// Tables and stored queries of the month's work, added in this schema version.
constexpr int kMonthlyVersion = 2;

QList<Column> bglsbColumns()
{
    return {text("gh"),   text("xm"),   text("bglx"), text("jfbz"), number("pjgz"),
            number("yl"), number("el"), number("sy"), text("bgny"), text("dwbm")};
}

QList<Column> bjbColumns()
{
    return {text("gh"),       text("xm"),       number("ZHBJY"),  number("zhbjze"),  number("ZHGRBJ"),
            number("GRELBJ"), number("GRSYBJ"), number("DWYLBJ"), number("DWELBJ"),  number("DWSYBJ"),
            text("bgny"),     number("zryue"),  text("dwbm"),     number("dwgjjbj"), number("grgjjbj")};
}

QList<Column> ndqsbColumns()
{
    return {text("nd"), text("dwbm"), text("gh"),    text("xm"),   text("sfzh"),
            yesno("y"), yesno("e"),   yesno("s"),    text("zryue"), text("pjgz")};
}

Table table(const char *name, QList<Column> columns, int since = kMonthlyVersion)
{
    return keyedTable(name, std::move(columns), since);
}

} // namespace

void addMonthlyTables(Definition &d)
{
    // The month's change records: an employee may have several.
    d.tables << table("BGLSB", bglsbColumns(), 1);
    // The month's back payments, one row per employee; positions 0 to 9 and 11 are
    // written by position.
    // One back-payment row per employee and unit: every writer selects it by staff number
    // and unit and updates it, or adds it when there is none; the key keeps a second
    // workstation from adding the same row at the same moment. Added by upgrade to a
    // database that had no key (refused, with the repeated keys named, where rows repeat).
    Table bjb = table("BJB", bjbColumns(), 1);
    for (Column &c : bjb.columns) {
        if (c.name == QLatin1String("gh")) {
            c.notNull = true;
        } else if (c.name == QLatin1String("dwbm")) {
            c.notNull = true;
            c.defaultSql = QStringLiteral("''");
        }
    }
    bjb.indexes << Index{{QStringLiteral("gh"), QStringLiteral("dwbm")}, true, 2, {}};
    d.tables << bjb;

    // The apportionment of every closed month, one row per person and month. No key:
    // the close archives the apportionment as it stands.
    Table fzbak = table("grb_fz_view_bak", {text("dwbm"),  text("dwmc"),  text("gh"),    text("xm"),    text("sfzh"),
                                            text("pjgz"),  text("dwyl"),  text("tz_yb"), text("yl"),    text("dwel"),
                                            text("tz_el"), text("el"),    text("dwsy"),  text("tz_sy"), text("sy"),
                                            text("dwgjj"), text("grgjj"), text("bz"),    text("bgny")},
                        1);
    d.tables << fzbak;

    // Archives filled by the month-end close: the same columns as their sources.
    d.tables << table("bgbak", bglsbColumns());
    d.tables << table("bjbak", bjbColumns());

    // Base adjustments, one row per confirmed adjustment; never archived or emptied.
    d.tables << table("JSTZB", {text("gh"),   text("xm"),   text("bglx"), text("jfbz"), number("pjgz"),
                                number("yl"), number("el"), number("sy"), text("bgny"), text("dwbm"),
                                number("pjgzgjj"), number("dwgjj"), number("grgjj")});

    // The annual list of the last closed year and the earlier lists. No unique key: a
    // staff number may occur twice in a unit, and the December close must not fail on it.
    d.tables << table("NDQSB", ndqsbColumns());
    d.tables << table("ndqsbbak", ndqsbColumns());

    // Employees removed at the close: every column of the employee table.
    if (const Table *grb = d.table(QStringLiteral("grb_d")))
        d.tables << table("grb_d_bak", grb->columns);

    // Stored queries. Codes sort by byte order on both engines; "%C" stands for the
    // collation PostgreSQL needs for that.
    auto view = [&d](const char *name, const char *sql) {
        d.views << codeOrderedView(name, QString::fromUtf8(sql), kMonthlyVersion);
    };

    // Change types offered in the change entry: those marked "1", by code.
    view("bglx", "SELECT bglx, bgsm, jfbz, xzbz, rid FROM BGLX_T WHERE bz = '1' ORDER BY bglx%C, rid");

    // The month's changes with the description of their type, in stored order.
    view("BGLSB_QUERY",
         "SELECT b.dwbm AS DWBM, b.gh, b.xm, t.bgsm, b.jfbz, b.pjgz, b.yl, b.el, b.sy, b.bgny, b.bglx, b.rid"
         " FROM BGLSB b LEFT JOIN BGLX_T t ON t.bglx = b.bglx ORDER BY b.rid");

    // Employees who start contributing this month: this month's flag "1", last
    // month's anything but "1" (also none).
    view("GRB_ADD",
         "SELECT g.dwbm, d.dwmc, g.gh, g.xm, g.pjgz, g.yld AS yl, g.eld AS el, g.SYD AS sy, g.rid"
         " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm"
         " WHERE g.bybz = '1' AND COALESCE(g.sybz, '') <> '1' ORDER BY g.rid");

    // Employees who stop contributing this month.
    view("GRB_DEL",
         "SELECT g.dwbm AS DWBM, d.dwmc AS DWMC, g.gh, g.xm, g.pjgz, g.yld AS yl, g.eld AS el, g.SYD AS sy, g.rid"
         " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm"
         " WHERE g.sybz = '1' AND g.bybz = '0' ORDER BY g.rid");

    // The archived changes of the closed months.
    view("bgb_tota",
         "SELECT b.dwbm, d.dwmc, b.gh, b.xm, t.bgsm, b.jfbz, b.pjgz, b.yl, b.el, b.sy, b.bgny, b.rid"
         " FROM bgbak b LEFT JOIN DWB d ON d.DWBM = b.dwbm LEFT JOIN BGLX_T t ON t.bglx = b.bglx ORDER BY b.rid");

    // The month's changes with their description at position 2.
    view("bglsb_bglx",
         "SELECT b.gh, b.dwbm, t.bgsm, b.bglx, b.bgny, b.rid"
         " FROM BGLSB b LEFT JOIN BGLX_T t ON t.bglx = b.bglx ORDER BY b.rid");

    // The month's changes that bring in a new person.
    view("bglsb_bglx_xz",
         "SELECT b.gh, b.dwbm, b.rid FROM BGLSB b JOIN BGLX_T t ON t.bglx = b.bglx"
         " WHERE t.xzbz = '1' ORDER BY b.rid");

    // Employees with their housing-fund base and amounts, by unit and staff number.
    view("grb_gjj",
         "SELECT g.dwbm AS DWBM, d.dwmc AS DWMC, g.gh AS GH, g.xm AS XM, g.gjjpjgz AS gjjPJGZ,"
         " g.dwgjj AS DWGJJ, g.grgjj AS GRGJJ, g.rid"
         " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm ORDER BY g.dwbm%C, val(g.gh), g.rid");

    // One row: the wage total of the annual list, an exact decimal sum (0 for no wages).
    d.views << dialectView("NDQSB_TOTA", kMonthlyVersion, [](const Dialect &x) {
        return QStringLiteral("SELECT val(%1) AS tota FROM NDQSB").arg(x.moneySum(QStringLiteral("pjgz")));
    });
}

} // namespace tas::schema
