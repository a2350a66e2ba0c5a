#include "schema/tables.h"

#include <algorithm>

namespace tas::schema {

namespace {

bool hasView(const Definition &d, const QString &name)
{
    return std::any_of(d.views.cbegin(), d.views.cend(),
                       [&](const View &v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Adds the table unless the month's tables define it already.
void addTable(Definition &d, const Table &t)
{
    if (!d.table(t.name))
        d.tables << t;
}

void addView(Definition &d, const View &v)
{
    if (!hasView(d, v.name))
        d.views << v;
}

} // namespace

void addMonthlyEntryTables(Definition &d)
{
    // Archived change records of the closed months: the columns of BGLSB.
    Table bgbak;
    bgbak.name = QStringLiteral("bgbak");
    bgbak.columns = {text("gh"),   text("xm"),   text("bglx"), text("jfbz"), number("pjgz"),
                     number("yl"), number("el"), number("sy"), text("bgny"), text("dwbm")};
    bgbak.surrogateKey = true;
    addTable(d, bgbak);

    // Base adjustments, one row per confirmed adjustment; only ever appended.
    Table jstzb;
    jstzb.name = QStringLiteral("JSTZB");
    jstzb.columns = {text("gh"),   text("xm"),   text("bglx"), text("jfbz"),      number("pjgz"),
                     number("yl"), number("el"), number("sy"), text("bgny"),      text("dwbm"),
                     number("pjgzgjj"), number("dwgjj"), number("grgjj")};
    jstzb.surrogateKey = true;
    addTable(d, jstzb);

    // The change types offered in the change entry, with their place in code order
    // (byte order on both engines).
    addView(d, View{QStringLiteral("bglx"),
                    QStringLiteral("SELECT bglx, bgsm, jfbz, xzbz, ROW_NUMBER() OVER (ORDER BY bglx, rid) AS ord"
                                   " FROM BGLX_T WHERE bz = '1'"),
                    QStringLiteral("SELECT bglx, bgsm, jfbz, xzbz, ROW_NUMBER() OVER (ORDER BY bglx COLLATE \"C\", rid) AS ord"
                                   " FROM BGLX_T WHERE bz = '1'")});

    // The month's change records with the change type's description.
    addView(d, View{QStringLiteral("BGLSB_QUERY"),
                    QStringLiteral("SELECT b.dwbm AS DWBM, b.gh, b.xm, t.bgsm, b.jfbz, b.pjgz, b.yl, b.el, b.sy,"
                                   " b.bgny, b.bglx, b.rid"
                                   " FROM BGLSB b LEFT JOIN BGLX_T t ON t.bglx = b.bglx")});

    // Employees who start contributing this month: contributing now, not last month.
    addView(d, View{QStringLiteral("GRB_ADD"),
                    QStringLiteral("SELECT g.dwbm, d.dwmc, g.gh, g.xm, g.pjgz, g.yld AS yl, g.eld AS el, g.SYD AS sy, g.rid"
                                   " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm"
                                   " WHERE g.bybz = '1' AND COALESCE(g.sybz, '') <> '1'")});

    // Employees who stop contributing this month: contributed last month, not now.
    addView(d, View{QStringLiteral("GRB_DEL"),
                    QStringLiteral("SELECT g.dwbm AS DWBM, d.dwmc AS DWMC, g.gh, g.xm, g.pjgz, g.yld AS yl, g.eld AS el,"
                                   " g.SYD AS sy, g.rid"
                                   " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm"
                                   " WHERE g.sybz = '1' AND g.bybz = '0'")});

    // The archived changes with the unit's name and the change type's description.
    addView(d, View{QStringLiteral("bgb_tota"),
                    QStringLiteral("SELECT a.dwbm, d.dwmc, a.gh, a.xm, t.bgsm, a.jfbz, a.pjgz, a.yl, a.el, a.sy, a.bgny, a.rid"
                                   " FROM bgbak a LEFT JOIN DWB d ON d.DWBM = a.dwbm"
                                   " LEFT JOIN BGLX_T t ON t.bglx = a.bglx")});

    // One employee's change records with their descriptions (third column).
    addView(d, View{QStringLiteral("bglsb_bglx"),
                    QStringLiteral("SELECT b.gh, b.dwbm, t.bgsm, b.rid"
                                   " FROM BGLSB b LEFT JOIN BGLX_T t ON t.bglx = b.bglx")});

    // Change records whose type brings a new person in.
    addView(d, View{QStringLiteral("bglsb_bglx_xz"),
                    QStringLiteral("SELECT b.gh, b.dwbm, b.rid"
                                   " FROM BGLSB b JOIN BGLX_T t ON t.bglx = b.bglx WHERE t.xzbz = '1'")});

    // Employees with their housing-fund base and amounts.
    addView(d, View{QStringLiteral("grb_gjj"),
                    QStringLiteral("SELECT g.dwbm AS DWBM, d.dwmc AS DWMC, g.gh AS GH, g.xm AS XM, g.gjjpjgz AS gjjPJGZ,"
                                   " g.dwgjj AS DWGJJ, g.grgjj AS GRGJJ, g.rid"
                                   " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm")});
}

} // namespace tas::schema
