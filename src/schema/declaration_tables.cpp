#include "schema/tables.h"

namespace tas::schema {

namespace {

constexpr int kDeclarationVersion = 2;

// The 27 stored texts of a declaration: the pension sheet's a1 to a17, the period,
// then the medical sheet's lines. Writers address them by position.
QList<Column> declarationColumns()
{
    QList<Column> cols;
    for (int i = 1; i <= 17; ++i)
        cols << Column{QStringLiteral("a%1").arg(i), Type::Text};
    for (const char *name : {"ny", "sum_pjgz", "sum_dwelbj", "jbeldw", "fjeldw", "qtyjel", "sum_gr", "sum_el",
                             "eltcl1", "eltcl2"})
        cols << text(name);
    return cols;
}

} // namespace

void addDeclarationTables(Definition &d)
{
    // The declaration of the current month: at most one row per period.
    Table sbb;
    sbb.name = QStringLiteral("sbb");
    sbb.columns = declarationColumns();
    sbb.columns[17].notNull = true;
    sbb.primaryKey = {QStringLiteral("ny")};
    sbb.surrogateKey = true;
    sbb.sinceVersion = kDeclarationVersion;
    d.tables << sbb;

    // The declarations of the closed months, appended by the close.
    Table bak;
    bak.name = QStringLiteral("SBBBAK");
    bak.columns = declarationColumns();
    bak.surrogateKey = true;
    bak.sinceVersion = kDeclarationVersion;
    d.tables << bak;

    // Totals of the month's back payments for the declaration sheets: one row, each
    // column empty when there is no back payment.
    View sum;
    sum.name = QStringLiteral("bjb_sum");
    sum.sql = QStringLiteral("SELECT SUM(ZHGRBJ) AS sum_zhgrbj, SUM(GRELBJ) AS sum_grelbj, SUM(GRSYBJ) AS sum_grsybj,"
                             " SUM(DWYLBJ) AS sum_dwylbj, SUM(DWELBJ) AS sum_dwelbj, SUM(DWSYBJ) AS sum_dwsybj FROM BJB");
    sum.postgresSql = QStringLiteral(
        "SELECT SUM(ZHGRBJ::numeric)::double precision AS sum_zhgrbj, SUM(GRELBJ::numeric)::double precision AS sum_grelbj,"
        " SUM(GRSYBJ::numeric)::double precision AS sum_grsybj, SUM(DWYLBJ::numeric)::double precision AS sum_dwylbj,"
        " SUM(DWELBJ::numeric)::double precision AS sum_dwelbj, SUM(DWSYBJ::numeric)::double precision AS sum_dwsybj"
        " FROM BJB");
    sum.sinceVersion = kDeclarationVersion;
    d.views << sum;
}

} // namespace tas::schema
