#include "schema/tables.h"

namespace tas::schema {

namespace {

constexpr int kDeclarationVersion = 2;

// The 27 texts of a month's declaration, in their fixed order: the pension sheet's
// lines 1 to 17, the period, then the medical sheet's stored lines. Writers, the
// archive copy and the history viewers rely on this order.
QList<Column> declarationColumns()
{
    return {text("a1"),     text("a2"),         text("a3"),     text("a4"),     text("a5"),     text("a6"),
            text("a7"),     text("a8"),         text("a9"),     text("a10"),    text("a11"),    text("a12"),
            text("a13"),    text("a14"),        text("a15"),    text("a16"),    text("a17"),    text("ny"),
            text("sum_pjgz"), text("sum_dwelbj"), text("jbeldw"), text("fjeldw"), text("qtyjel"), text("sum_gr"),
            text("sum_el"), text("eltcl1"),     text("eltcl2")};
}

// The sums of the amounts, each exact and empty when no row has a value (the sheets
// tell "no back payment" from a sum of 0).
View sumView(const char *name, const QList<std::pair<const char *, const char *>> &sums, const char *tail,
             int sinceVersion)
{
    return dialectView(name, sinceVersion, [&](const Dialect &x) {
        QStringList columns;
        for (const auto &[column, alias] : sums)
            columns << QStringLiteral("%1 AS %2").arg(x.moneySumOrNull(QString::fromLatin1(column)),
                                                     QString::fromLatin1(alias));
        return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QString::fromLatin1(tail);
    });
}

} // namespace

void addDeclarationTables(Definition &d)
{
    // The declaration of the current month: at most one row per period.
    Table sbb;
    sbb.name = QStringLiteral("sbb");
    sbb.columns = declarationColumns();
    sbb.unique = {{QStringLiteral("ny")}};
    sbb.surrogateKey = true;
    sbb.sinceVersion = kDeclarationVersion;
    d.tables << sbb;

    // The declarations of the closed months, one row per month: a repeated archive
    // of the same month fails instead of doubling the history.
    Table bak;
    bak.name = QStringLiteral("SBBBAK");
    bak.columns = declarationColumns();
    bak.unique = {{QStringLiteral("ny")}};
    bak.surrogateKey = true;
    bak.sinceVersion = kDeclarationVersion;
    d.tables << bak;

    // Sums over the employees who contribute this month: base, pension, medical and
    // unemployment amounts, and their number.
    d.views << sumView("grb_sum",
                       {{"pjgz", "sum_pjgz"}, {"yld", "sum_yl"}, {"eld", "sum_el"}, {"SYD", "sum_sy"}},
                       ", COUNT(*) AS jfrs FROM grb_d WHERE bybz = '1'", kDeclarationVersion);

    // Sums of this month's back payments: individual pension, medical, unemployment,
    // employer pension, medical, unemployment.
    d.views << sumView("bjb_sum",
                       {{"ZHGRBJ", "sum_zhgrbj"},
                        {"GRELBJ", "sum_grelbj"},
                        {"GRSYBJ", "sum_grsybj"},
                        {"DWYLBJ", "sum_dwylbj"},
                        {"DWELBJ", "sum_dwelbj"},
                        {"DWSYBJ", "sum_dwsybj"}},
                       " FROM BJB", kDeclarationVersion);
}

} // namespace tas::schema
