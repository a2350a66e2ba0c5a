#include "schema/tables.h"

namespace tas::schema {

namespace {

Table &tableNamed(Definition &d, const char *name)
{
    for (Table &t : d.tables)
        if (t.name == QLatin1String(name))
            return t;
    throw DbError(QStringLiteral("table %1 is not defined").arg(QLatin1String(name)));
}

} // namespace

void addCalculatorTables(Definition &d)
{
    // The yearly average monthly wage that applies to a retirement in year nd; the
    // office keeps the rows, the enterprise pension calculator reads them.
    Table pjgz;
    pjgz.name = QStringLiteral("pjgz");
    pjgz.columns = {text("nd"), number("pjgz")};
    pjgz.primaryKey = {QStringLiteral("nd")};
    pjgz.sinceVersion = 2;
    d.tables << pjgz;

    // The employee look-up by staff number and unit.
    tableNamed(d, "grb_d").indexes << Index{{QStringLiteral("gh"), QStringLiteral("dwbm")}, false, 2, {}};
}

} // namespace tas::schema
