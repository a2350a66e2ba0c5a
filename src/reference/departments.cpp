/*
 * Reads and writes the bma department table through the db helpers: the full list, the look-up of
 * one code, the next free code, and adding or rewriting one row. The look-up and the update both
 * add "bm <> ?" bound to "00", so the default department is never found or rewritten. The list and
 * addDepartment do not exclude it.
 */
#include "reference/departments.h"

#include "core/numbers.h"

#include <cmath>

namespace tas::reference {

namespace {

// Five descriptions, an absent one as the empty text.
QVariantList fiveTexts(const QStringList &descriptions)
{
    // descriptions.value(i) gives an empty text past the end of the list, so fewer than five
    // descriptions still bind five values; any beyond five are dropped.
    QVariantList v;
    for (int i = 0; i < 5; ++i)
        v << descriptions.value(i);
    return v;
}

} // namespace

ResultSet loadDepartments(const QSqlDatabase &db)
{
    // Codes sort by number first, then as text for equal numbers, so "9" comes before "10".
    return fetchAll(db, QStringLiteral("SELECT bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5 FROM bma ORDER BY val(bm), bm"));
}

DepartmentFound lookupDepartment(const QSqlDatabase &db, const QString &code)
{
    ResultSet rs = fetchAll(db,
                            QStringLiteral("SELECT bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5 FROM bma"
                                           " WHERE bm <> ? AND bm = ?"),
                            {kDefaultDepartment, code});
    DepartmentFound f;
    // rows counts every match; only the first row's values are copied.
    f.rows = int(rs.rows.size());
    if (f.rows > 0) {
        const QVariantList &row = rs.rows[0];
        f.bm = row[0].toString();
        for (int i = 1; i <= 5; ++i)
            f.descriptions << (row[i].isNull() ? QString() : row[i].toString());
    }
    return f;
}

QString highestDepartmentCode(const QSqlDatabase &db)
{
    // bm_max gives the highest code by its number, so "10" counts above "09".
    return numberText(val(scalar(db, QStringLiteral("SELECT MAX_BMH FROM bm_max"))));
}

QString departmentCodeAfter(const QString &highest)
{
    // For example, "09" gives 9 + 1 = 10, which stays "10"; "5" gives "06". A number of three or
    // more digits is not cut, so "99" gives "100".
    const long long next = std::llround(val(QStringView(highest))) + 1;
    return QString::number(next).rightJustified(2, u'0');
}

bool updateDepartment(const QSqlDatabase &db, const QString &code, const QStringList &descriptions)
{
    QVariantList values = fiveTexts(descriptions);
    // The values follow the placeholders: five descriptions, then "00" for "bm <> ?", then the
    // code.
    values << kDefaultDepartment << code;
    QSqlQuery q = exec(db,
                       QStringLiteral("UPDATE bma SET BMsm1 = ?, bmsm2 = ?, bmsm3 = ?, bmsm4 = ?, bmsm5 = ?"
                                      " WHERE bm <> ? AND bm = ?"),
                       values);
    return q.numRowsAffected() > 0;
}

DepartmentAdded addDepartment(const QSqlDatabase &db, const QString &code, const QStringList &descriptions)
{
    QVariantList values{code};
    values << fiveTexts(descriptions);
    const Inserted r = insertRow(
        db, QStringLiteral("INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES (?, ?, ?, ?, ?, ?)"), values);
    return r == Inserted::Row ? DepartmentAdded::Added : DepartmentAdded::CodeTaken;
}

} // namespace tas::reference
