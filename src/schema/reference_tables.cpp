#include "schema/tables.h"

namespace tas::schema {

void addReferenceTables(Definition &d)
{
    // Parameters: one row per code; the window pages through them in stored order,
    // which the hidden key keeps.
    Table csb;
    csb.name = QStringLiteral("CSB");
    csb.columns = {text("cs"), text("sm"), text("Val")};
    csb.primaryKey = {QStringLiteral("cs")};
    csb.surrogateKey = true;
    d.tables << csb;

    Table dwb;
    dwb.name = QStringLiteral("DWB");
    dwb.columns = {text("DWBM"), text("dwmc"), text("lxr"),  text("lxdh"),
                   text("lxdz"), text("yzbm"), text("jfrs"), text("bz")};
    dwb.primaryKey = {QStringLiteral("DWBM")};
    d.tables << dwb;

    Table bma;
    bma.name = QStringLiteral("bma");
    bma.columns = {text("bm"), text("BMsm1"), text("bmsm2"), text("bmsm3"), text("bmsm4"), text("bmsm5")};
    bma.primaryKey = {QStringLiteral("bm")};
    d.tables << bma;

    Table bglx;
    bglx.name = QStringLiteral("BGLX_T");
    bglx.columns = {text("bglx"), text("bgsm"), text("jfbz"), text("xzbz"), text("bz")};
    bglx.primaryKey = {QStringLiteral("bglx")};
    bglx.surrogateKey = true;
    d.tables << bglx;

    // Employees. The positions matter: xm 1, sfzh 4, pjgz 5, sybz 16, bybz 17. The pair
    // gh + dwbm is not enforced as a key; the hidden key names the one row looked up.
    Table grb;
    grb.name = QStringLiteral("grb_d");
    grb.columns = {text("gh"),     text("xm"),     text("CJGZNY"), text("gl92"),   text("sfzh"),
                   text("pjgz"),   text("yld"),    text("yl2d"),   text("eld"),    text("SYD"),
                   text("LJJFY"),  text("LJJFZE"), text("LJGRJF"), text("dnjfy"),  text("dnjfze"),
                   text("dngrjf"), text("sybz"),   text("bybz"),   text("bm"),     yesno("Y"),
                   yesno("e"),     yesno("s"),     text("gjjpjgz"), text("dwgjj"), text("grgjj"),
                   text("lxdh"),   text("lxdz"),   text("yzbm"),   text("zryue"),  text("dwbm")};
    grb.surrogateKey = true;
    d.tables << grb;

    Table fields;
    fields.name = QStringLiteral("FIELD_LIST");
    fields.columns = {text("field_name"), text("sm")};
    fields.surrogateKey = true;
    d.tables << fields;

    // The highest department code, by number ("10" is above "09" and "9").
    d.views << View{QStringLiteral("bm_max"), QStringLiteral("SELECT MAX(val(bm)) AS MAX_BMH FROM bma")};

    // One description per department: the non-empty descriptions, blank-separated.
    d.views << View{QStringLiteral("bm_view"),
                    QStringLiteral("SELECT bm, TRIM(COALESCE(BMsm1, '')"
                                   " || CASE WHEN COALESCE(bmsm2, '') <> '' THEN ' ' || bmsm2 ELSE '' END"
                                   " || CASE WHEN COALESCE(bmsm3, '') <> '' THEN ' ' || bmsm3 ELSE '' END"
                                   " || CASE WHEN COALESCE(bmsm4, '') <> '' THEN ' ' || bmsm4 ELSE '' END"
                                   " || CASE WHEN COALESCE(bmsm5, '') <> '' THEN ' ' || bmsm5 ELSE '' END) AS BMSM"
                                   " FROM bma")};

    // Every employee with the name of his unit; yl, yl2, el and sy are the month's
    // individual contributions.
    d.views << View{QStringLiteral("GRB"),
                    QStringLiteral("SELECT g.gh, g.xm, g.CJGZNY, g.gl92, g.sfzh, g.pjgz, g.yld AS yl, g.yl2d AS yl2,"
                                   " g.eld AS el, g.SYD AS sy, g.LJJFY, g.LJJFZE, g.LJGRJF, g.dnjfy, g.dnjfze, g.dngrjf,"
                                   " g.sybz, g.bybz, g.bm, g.Y, g.e, g.s, g.gjjpjgz, g.dwgjj, g.grgjj, g.lxdh, g.lxdz,"
                                   " g.yzbm, g.zryue, g.dwbm, d.dwmc, val(g.pjgz) AS pjgzyl, val(g.pjgz) AS pjgzel,"
                                   " val(g.pjgz) AS pjgzsy, g.rid"
                                   " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm")};

    // Employees with unit and department texts, for the employee query.
    d.views << View{QStringLiteral("grb_bm"),
                    QStringLiteral("SELECT g.dwbm AS DWBM, d.dwmc, g.gh AS GH, g.xm AS XM, g.sfzh AS SFZH, g.CJGZNY,"
                                   " g.gl92 AS GL92, g.pjgz AS pjGZ, g.yld AS YL, g.yl2d AS YL2, g.eld AS EL, g.SYD AS SY,"
                                   " b.BMsm1 AS bmsm1, b.bmsm2, b.bmsm3, b.bmsm4, b.bmsm5, g.bm, g.rid"
                                   " FROM grb_d g LEFT JOIN DWB d ON d.DWBM = g.dwbm LEFT JOIN bma b ON b.bm = g.bm")};
}

} // namespace tas::schema
