/*
 * Writes typed test rows. RowWriter collects column and value pairs and skips every optional that
 * is empty. It then builds one INSERT with a ? placeholder for each value, so values are bound
 * while table and column names go into the SQL text. seedUnit and seedEmployee map each field of
 * their row struct to its column in DWB or grb_d. The list versions insert the rows one by one in
 * the order given.
 */
#include "seed_rows.h"

#include "db/db.h"

#include <QStringList>
#include <QVariantList>

namespace tas::test {

namespace {

// The columns given and their values, written as one row.
class RowWriter
{
public:
    explicit RowWriter(const char *table) : m_table(QString::fromLatin1(table)) {}
    // A plain QString is always written, even when empty.
    RowWriter &set(const char *column, const QString &value)
    {
        m_columns << QString::fromLatin1(column);
        m_values << value;
        return *this;
    }
    // An empty optional leaves the column out of the statement entirely, so the database's NULL or
    // default applies.
    RowWriter &set(const char *column, const Text &value)
    {
        return value ? set(column, *value) : *this;
    }
    RowWriter &set(const char *column, const std::optional<int> &value)
    {
        if (value) {
            m_columns << QString::fromLatin1(column);
            m_values << *value;
        }
        return *this;
    }
    void insert(const QSqlDatabase &db) const
    {
        // For example, set("DWBM", "001").set("dwmc", "X") gives INSERT INTO DWB (DWBM, dwmc)
        // VALUES (?, ?), with "001" and "X" bound in that order.
        exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(m_table, m_columns.join(QStringLiteral(", ")),
                          QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
             m_values);
    }

private:
    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
};

} // namespace

// DWBM and dwmc are always written, "001" and the default name unless the row sets others.
void seedUnit(const QSqlDatabase &db, const UnitRow &u)
{
    RowWriter("DWB")
        .set("DWBM", u.dwbm)
        .set("dwmc", u.dwmc)
        .set("lxr", u.lxr)
        .set("lxdh", u.lxdh)
        .set("lxdz", u.lxdz)
        .set("yzbm", u.yzbm)
        .set("jfrs", u.jfrs)
        .set("bz", u.bz)
        .insert(db);
}

void seedUnits(const QSqlDatabase &db, std::initializer_list<UnitRow> units)
{
    for (const UnitRow &u : units)
        seedUnit(db, u);
}

// gh and dwbm are always written. Y, e and s go in as integers, and every other column as text
// when set.
void seedEmployee(const QSqlDatabase &db, const EmployeeRow &r)
{
    RowWriter("grb_d")
        .set("gh", r.gh)
        .set("dwbm", r.dwbm)
        .set("xm", r.xm)
        .set("CJGZNY", r.CJGZNY)
        .set("gl92", r.gl92)
        .set("sfzh", r.sfzh)
        .set("pjgz", r.pjgz)
        .set("yld", r.yld)
        .set("yl2d", r.yl2d)
        .set("eld", r.eld)
        .set("SYD", r.SYD)
        .set("LJJFY", r.LJJFY)
        .set("LJJFZE", r.LJJFZE)
        .set("LJGRJF", r.LJGRJF)
        .set("dnjfy", r.dnjfy)
        .set("dnjfze", r.dnjfze)
        .set("dngrjf", r.dngrjf)
        .set("sybz", r.sybz)
        .set("bybz", r.bybz)
        .set("bm", r.bm)
        .set("Y", r.Y)
        .set("e", r.e)
        .set("s", r.s)
        .set("gjjpjgz", r.gjjpjgz)
        .set("dwgjj", r.dwgjj)
        .set("grgjj", r.grgjj)
        .set("lxdh", r.lxdh)
        .set("lxdz", r.lxdz)
        .set("yzbm", r.yzbm)
        .set("zryue", r.zryue)
        .insert(db);
}

void seedEmployees(const QSqlDatabase &db, std::initializer_list<EmployeeRow> employees)
{
    for (const EmployeeRow &r : employees)
        seedEmployee(db, r);
}

} // namespace tas::test
