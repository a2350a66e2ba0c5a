#include "schema/tables.h"

namespace tas::schema {

void addMonthlyTables(Definition &d)
{
    // The month's change records: an employee may have several.
    Table bglsb;
    bglsb.name = QStringLiteral("BGLSB");
    bglsb.columns = {text("gh"),   text("xm"),   text("bglx"), text("jfbz"), number("pjgz"),
                     number("yl"), number("el"), number("sy"), text("bgny"), text("dwbm")};
    bglsb.surrogateKey = true;
    d.tables << bglsb;

    // The month's back payments, one row per employee; positions 0 to 9 and 11 are
    // written by position.
    Table bjb;
    bjb.name = QStringLiteral("BJB");
    bjb.columns = {text("gh"),       text("xm"),       number("ZHBJY"),  number("zhbjze"), number("ZHGRBJ"),
                   number("GRELBJ"), number("GRSYBJ"), number("DWYLBJ"), number("DWELBJ"), number("DWSYBJ"),
                   text("bgny"),     number("zryue"),  text("dwbm"),     number("dwgjjbj"), number("grgjjbj")};
    bjb.surrogateKey = true;
    d.tables << bjb;

    // The apportionment of every closed month, one row per person and month.
    Table fzbak;
    fzbak.name = QStringLiteral("grb_fz_view_bak");
    fzbak.columns = {text("dwbm"), text("dwmc"),  text("gh"),    text("xm"),    text("sfzh"),
                     text("pjgz"), text("dwyl"),  text("tz_yb"), text("yl"),    text("dwel"),
                     text("tz_el"), text("el"),   text("dwsy"),  text("tz_sy"), text("sy"),
                     text("dwgjj"), text("grgjj"), text("bz"),   text("bgny")};
    fzbak.surrogateKey = true;
    d.tables << fzbak;
}

} // namespace tas::schema
