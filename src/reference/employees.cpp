/*
 * Reads one employee row of grb_d by staff number and unit code into a record of texts and flags,
 * checks the formatted boxes by their length, looks up a department description in bm_view, and
 * writes the record back. saveEmployee depends on rid, gh and dwbm being as findEmployee filled
 * them. Inside one transaction it re-counts that row and updates only when exactly one row still
 * matches, so a record must come from findEmployee before it is saved.
 */
#include "reference/employees.h"

#include "core/numbers.h"
#include "db/db.h"

namespace tas::reference {

namespace {

QString text(const QVariant &v)
{
    // A NULL column reads as a null QString, which stored() later writes back as the empty text
    // rather than NULL.
    return v.isNull() ? QString() : v.toString();
}

// Yes/no columns hold 1 or 0; a missing value is no.
bool yes(const QVariant &v)
{
    return !v.isNull() && v.toInt() != 0;
}

// An empty box is written as the empty text, never as a missing value.
QVariant stored(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

EmployeeFound findEmployee(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    ResultSet rs = fetchAll(db,
                            QStringLiteral("SELECT rid, dwbm, gh, xm, CJGZNY, gl92, sfzh, LJJFY, LJJFZE, LJGRJF, dnjfy,"
                                           " dnjfze, dngrjf, bm, lxdh, lxdz, yzbm, Y, e, s"
                                           " FROM grb_d WHERE gh = ? AND dwbm = ? ORDER BY rid"),
                            {gh, dwbm});
    EmployeeFound f;
    // The count lets the caller tell none, one and several matches apart; with several, ORDER BY
    // rid makes the record the one with the lowest rid.
    f.rows = int(rs.rows.size());
    if (f.rows == 0)
        return f;
    const QVariantList &row = rs.rows.first();
    EmployeeRecord &r = f.record;
    r.rid = row[0].toLongLong();
    // The pointers follow the SELECT's column order, from index 1 (dwbm) to 16 (yzbm); c then goes
    // on to 17–19 for Y, e and s, so a new column must be added to both in step.
    QString *texts[] = {&r.dwbm,  &r.gh,     &r.xm,     &r.CJGZNY, &r.gl92, &r.sfzh, &r.LJJFY, &r.LJJFZE,
                        &r.LJGRJF, &r.dnjfy, &r.dnjfze, &r.dngrjf, &r.bm,   &r.lxdh, &r.lxdz,  &r.yzbm};
    int c = 1;
    for (QString *t : texts)
        *t = text(row[c++]);
    r.Y = yes(row[c++]);
    r.e = yes(row[c++]);
    r.s = yes(row[c++]);
    return f;
}

std::optional<QString> departmentText(const QSqlDatabase &db, const QString &code)
{
    ResultSet rs = fetchAll(db, QStringLiteral("SELECT BMSM FROM bm_view WHERE bm = ?"), {code});
    if (rs.rows.isEmpty())
        return std::nullopt;
    return text(rs.rows.first().first());
}

std::optional<QString> fieldProblem(EmployeeField field, const QString &text)
{
    // Only the length is compared, so "abcdef" passes StartOfWork just as "199001" does; digits
    // are not checked.
    const qsizetype n = text.size();
    switch (field) {
    case EmployeeField::StartOfWork:
        if (n != 6)
            return QStringLiteral("参加工作年月 格式不对 ！4位年2位月");
        break;
    case EmployeeField::Service92:
        if (n != 4)
            return QStringLiteral("92年底前工龄 格式不对 ！4位 年年月月");
        break;
    case EmployeeField::IdentityNumber:
        if (n != 15 && n != 18)
            return QStringLiteral("身份证号 格式不对 ！15/18位 ");
        break;
    }
    return std::nullopt;
}

std::optional<FieldProblem> recordProblem(const EmployeeRecord &r)
{
    const std::pair<EmployeeField, const QString *> fields[] = {
        {EmployeeField::StartOfWork, &r.CJGZNY},
        {EmployeeField::Service92, &r.gl92},
        {EmployeeField::IdentityNumber, &r.sfzh},
    };
    // Fields are checked in array order and only the first failing one is reported.
    for (const auto &[field, value] : fields)
        if (auto problem = fieldProblem(field, *value))
            return FieldProblem{field, *problem};
    return std::nullopt;
}

EmployeeSaved saveEmployee(const QSqlDatabase &db, const EmployeeRecord &r)
{
    TransactionGuard tx(db);
    const QVariantList key{r.rid, r.gh, r.dwbm};
    // The row must still be the one looked up: same hidden key, same staff number and unit.
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d WHERE rid = ? AND gh = ? AND dwbm = ?"), key).toLongLong() != 1)
        return EmployeeSaved::ChangedMeanwhile;
    QVariantList values;
    const QString sfzh = typedKeyText(r.sfzh, KeyKind::IdNumber); // stored as the queries look it up
    for (const QString *t : {&r.gh, &r.xm, &r.CJGZNY, &r.gl92, &sfzh, &r.LJJFY, &r.LJJFZE, &r.LJGRJF, &r.dnjfy,
                             &r.dnjfze, &r.dngrjf, &r.bm, &r.lxdh, &r.lxdz, &r.yzbm})
        values << stored(*t);
    // key comes last to fill the WHERE markers rid, gh, dwbm in order, after the three flags
    // written as 1 or 0.
    values << (r.Y ? 1 : 0) << (r.e ? 1 : 0) << (r.s ? 1 : 0) << key;
    exec(db,
         QStringLiteral("UPDATE grb_d SET gh = ?, xm = ?, CJGZNY = ?, gl92 = ?, sfzh = ?, LJJFY = ?, LJJFZE = ?,"
                        " LJGRJF = ?, dnjfy = ?, dnjfze = ?, dngrjf = ?, bm = ?, lxdh = ?, lxdz = ?, yzbm = ?,"
                        " Y = ?, e = ?, s = ? WHERE rid = ? AND gh = ? AND dwbm = ?"),
         values);
    tx.commit();
    return EmployeeSaved::Saved;
}

} // namespace tas::reference
