/*
 * Writes one BJB row per staff number and unit. Each requested column is first checked against the
 * main schema's BJB number columns. Then, in one transaction, a bare row with the name and period
 * is inserted when none exists, and the name and amounts are updated on the row with that key.
 */
#include "calculators/bjb_writer_stopgap.h"

#include "db/db.h"
#include "db/schema.h"

#include <stdexcept>

namespace tas::calculators {

namespace {

// Turns a null string into an empty one, so the key, name and period are bound as empty strings
// rather than null.
QString notNull(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

void writeBackPayment(const QSqlDatabase &db, const QString &gh, const QString &dwbm, const QString &xm,
                      const QList<BackPaymentColumn> &columns, const QString &period)
{
    const schema::Table *bjb = schema::mainSchema().table(QStringLiteral("BJB"));
    QStringList sets{QStringLiteral("xm = ?")};
    QVariantList values{notNull(xm)};
    for (const BackPaymentColumn &c : columns) {
        bool known = false;
        for (const schema::Column &col : bjb->columns)
            known = known || (col.name == c.name && col.type == schema::Type::Number);
        if (!known)
            throw std::invalid_argument("not an amount column of BJB");
        sets << c.name + QStringLiteral(" = ?");
        values << c.value;
    }
    // The staff number and unit come after the amounts because they fill the WHERE placeholders,
    // which follow the SET list.
    values << notNull(gh) << notNull(dwbm);

    TransactionGuard tx(db);
    // ON CONFLICT keeps an existing row as it is, including its bgny, so the UPDATE below finds a
    // row either way.
    exec(db, QStringLiteral("INSERT INTO BJB (gh, dwbm, xm, bgny) VALUES (?, ?, ?, ?) ON CONFLICT (gh, dwbm) DO NOTHING"),
         {notNull(gh), notNull(dwbm), notNull(xm), notNull(period)});
    exec(db, QStringLiteral("UPDATE BJB SET %1 WHERE gh = ? AND dwbm = ?").arg(sets.join(QStringLiteral(", "))), values);
    tx.commit();
}

} // namespace tas::calculators
