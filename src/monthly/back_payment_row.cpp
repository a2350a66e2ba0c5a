#include "monthly/back_payment_row.h"

#include "core/numbers.h"
#include "db/db.h"

#include <QStringList>
#include <cmath>

namespace tas::monthly {

namespace {

const char *const kColumns[BjbAmountCount] = {"ZHBJY",  "zhbjze", "ZHGRBJ", "GRELBJ",  "GRSYBJ", "DWYLBJ",
                                              "DWELBJ", "DWSYBJ", "zryue",  "dwgjjbj", "grgjjbj"};

QString text(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Amounts are double columns; through ODBC they may come back as text.
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? numberText(d) : v.toString();
}

} // namespace

bool withinBoxLimit(BjbAmount a, double value)
{
    switch (a) {
    case ZHBJY:
        return std::abs(value) <= kMostMonthsSoFar;
    case zryue:
        return std::abs(value) <= kMonthsOfAYear;
    default:
        return std::abs(value) < kLargestTypedAmount;
    }
}

QString bjbColumn(BjbAmount a)
{
    return QString::fromLatin1(kColumns[a]);
}

BackPaymentOutcome writeBackPaymentRow(const QSqlDatabase &db, const BackPaymentWrite &w, const QString &period)
{
    TransactionGuard tx(db);
    // Adds the row, or does nothing when it is there; a concurrent adder of the same
    // row waits for this transaction and then finds it.
    QSqlQuery added = exec(db,
                           QStringLiteral("INSERT INTO BJB (gh, dwbm, xm, bgny) VALUES (?, ?, ?, ?)"
                                          " ON CONFLICT (gh, dwbm) DO NOTHING"),
                           {w.gh, w.dwbm, w.xm.value_or(QStringLiteral("")), w.bgny.value_or(period)});
    const bool isNew = added.numRowsAffected() == 1;
    // Held against other writers until the end of the transaction.
    exec(db, QStringLiteral("UPDATE BJB SET gh = gh WHERE gh = ? AND dwbm = ?"), {w.gh, w.dwbm});

    QStringList addColumns;
    for (int i = 0; i < BjbAmountCount; ++i)
        if (w.amounts[i].how == ColumnWrite::Add)
            addColumns << bjbColumn(BjbAmount(i));
    QVariantList old;
    if (!addColumns.isEmpty()) {
        ResultSet rs = fetchAll(db, QStringLiteral("SELECT %1 FROM BJB WHERE gh = ? AND dwbm = ?").arg(addColumns.join(", ")),
                                {w.gh, w.dwbm});
        if (rs.rows.isEmpty())
            throw DbError(QStringLiteral("补缴记录已不存在！"));
        old = rs.rows.first();
    }

    QStringList sets;
    QVariantList values;
    if (w.xm) {
        sets << QStringLiteral("xm = ?");
        values << *w.xm;
    }
    if (w.bgny) {
        sets << QStringLiteral("bgny = ?");
        values << *w.bgny;
    }
    int a = 0;
    for (int i = 0; i < BjbAmountCount; ++i) {
        const AmountWrite &aw = w.amounts[i];
        if (aw.how == ColumnWrite::Leave)
            continue;
        double v = aw.value;
        if (aw.how == ColumnWrite::Add) {
            // Money: the exact sum of the two 15-digit values, kept to 15 digits. A sum
            // the record window could not hold is not written (nor anything else), nor
            // one beyond the largest number, whose 15 digits would read as 0.
            ExactSum sum;
            sum.add(val(old[a++]));
            sum.add(aw.value);
            if (!sum.inRange())
                return BackPaymentOutcome::SumTooLarge;
            v = val(QStringView(numberText(sum.value())));
            if (!withinBoxLimit(BjbAmount(i), v))
                return BackPaymentOutcome::SumTooLarge;
        }
        sets << bjbColumn(BjbAmount(i)) + QStringLiteral(" = ?");
        values << v;
    }
    if (!sets.isEmpty()) {
        values << w.gh << w.dwbm;
        exec(db, QStringLiteral("UPDATE BJB SET %1 WHERE gh = ? AND dwbm = ?").arg(sets.join(", ")), values);
    }
    tx.commit();
    return isNew ? BackPaymentOutcome::Added : BackPaymentOutcome::Updated;
}

std::optional<BackPaymentRow> readBackPaymentRow(const QSqlDatabase &db, const QString &gh, const QString &dwbm)
{
    QStringList cols;
    for (const char *c : kColumns)
        cols << QString::fromLatin1(c);
    ResultSet rs = fetchAll(db,
                            QStringLiteral("SELECT gh, xm, bgny, %1 FROM BJB WHERE gh = ? AND dwbm = ? ORDER BY rid")
                                .arg(cols.join(", ")),
                            {gh, dwbm});
    if (rs.rows.isEmpty())
        return std::nullopt;
    const QVariantList &r = rs.rows.first();
    BackPaymentRow row;
    row.gh = r[0].isNull() ? QString() : r[0].toString();
    row.xm = r[1].isNull() ? QString() : r[1].toString();
    row.bgny = r[2].isNull() ? QString() : r[2].toString();
    for (int i = 0; i < BjbAmountCount; ++i)
        row.amounts[i] = text(r[3 + i]);
    return row;
}

} // namespace tas::monthly
