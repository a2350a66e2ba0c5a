/*
 * Reads and writes DWB rows through the db helpers, always naming the eight columns in the order
 * of kUnitColumns. columnValues builds that order for inserts and updates, and findUnit reads rows
 * back by position in it. addUnit and updateUnit turn their outcome into a UnitSaved, while
 * unitName and queryUnits only read.
 */
#include "reference/units.h"

namespace tas::reference {

namespace {

const QString kUnitColumns = QStringLiteral("DWBM, dwmc, lxr, lxdh, lxdz, yzbm, jfrs, bz");

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The eight columns in the order of kUnitColumns, an empty box as the empty text.
QVariantList columnValues(const Unit &u)
{
    QVariantList v;
    for (const QString &t : {u.dwbm, u.dwmc, u.lxr, u.lxdh, u.lxdz, u.yzbm, u.jfrs, u.bz})
        v << t;
    return v;
}

} // namespace

UnitRows findUnit(const QSqlDatabase &db, const QString &code)
{
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT %1 FROM DWB WHERE DWBM = ?").arg(kUnitColumns), {code});
    UnitRows f;
    // Counts every matching row but keeps only the first; r[i] follows kUnitColumns, so changing
    // that list means reordering these reads.
    f.rows = int(rs.rows.size());
    if (f.rows > 0) {
        const QVariantList &r = rs.rows[0];
        f.unit = Unit{textOf(r[0]), textOf(r[1]), textOf(r[2]), textOf(r[3]),
                      textOf(r[4]), textOf(r[5]), textOf(r[6]), textOf(r[7])};
    }
    return f;
}

std::optional<QString> unitName(const QSqlDatabase &db, const QString &code)
{
    const UnitRows f = findUnit(db, code);
    if (f.rows == 0)
        return std::nullopt;
    // Returns the first row's name even when several units share the code.
    return f.unit.dwmc;
}

UnitSaved addUnit(const QSqlDatabase &db, const Unit &u)
{
    // The per-unit settlement works on codes of exactly three characters.
    if (u.dwbm.size() != kUnitCodeLength)
        return UnitSaved::NotThreeCharacters;
    // Any outcome of insertRow other than Inserted::Row is reported as CodeTaken.
    const Inserted r = insertRow(db, QStringLiteral("INSERT INTO DWB (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(kUnitColumns),
                                 columnValues(u));
    return r == Inserted::Row ? UnitSaved::Saved : UnitSaved::CodeTaken;
}

UnitSaved updateUnit(const QSqlDatabase &db, const Unit &u)
{
    // mid(1) drops the code so that the seven values fill the SET list in order, and the code is
    // appended for the WHERE; no affected row means there is no such unit.
    QSqlQuery q = exec(db,
                       QStringLiteral("UPDATE DWB SET dwmc = ?, lxr = ?, lxdh = ?, lxdz = ?, yzbm = ?, jfrs = ?,"
                                      " bz = ? WHERE DWBM = ?"),
                       columnValues(u).mid(1) << u.dwbm);
    return q.numRowsAffected() > 0 ? UnitSaved::Saved : UnitSaved::NoSuchUnit;
}

ResultSet queryUnits(const QSqlDatabase &db, bool byName, const QString &text)
{
    QString sql = QStringLiteral("SELECT %1 FROM DWB").arg(kUnitColumns);
    QVariantList values;
    if (!text.isEmpty()) {
        // The text is bound to the single placeholder that either condition adds; an empty text
        // applies no filter.
        sql += QStringLiteral(" WHERE ") + (byName ? containsLiteral(db, QStringLiteral("dwmc")) : QStringLiteral("DWBM = ?"));
        values << text;
    }
    return fetchAll(db, sql + QStringLiteral(" ORDER BY DWBM"), values);
}

} // namespace tas::reference
