/*
 * Reads, saves and lists the units' prepaid accounts in DWje. Saving checks both typed amounts
 * before opening a transaction, then confirms the period inside it before the upsert, so the check
 * and the write belong to one transaction. The listings return whole result sets ordered by the
 * byte order of the unit code.
 */
#include "settlement/prepaid.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "monthly/period.h"
#include "settlement/money.h"

#include <QSqlQuery>

namespace tas::settlement {

std::optional<PrepaidAccount> readPrepaidAccount(const QSqlDatabase &db, const QString &dwbm)
{
    QSqlQuery q = exec(db, QStringLiteral("SELECT syjy, byxz, qtzc, qtzcbz FROM DWje WHERE dwbm = ?"), {dwbm});
    // Gives no value when no row exists, which tells a missing account apart from an empty one.
    if (!q.next())
        return std::nullopt;
    return PrepaidAccount{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

PrepaidSave savePrepaidAccount(const QSqlDatabase &db, const QString &dwbm, const QString &deposit,
                               const QString &outlay, const QString &note, const QString &period)
{
    QString d, o;
    // Both checks run before any transaction, so bad input touches nothing. The deposit is checked
    // first, so two bad amounts report BadDeposit.
    if (!typedAmount(deposit, &d))
        return PrepaidSave::BadDeposit;
    if (!typedAmount(outlay, &o))
        return PrepaidSave::BadOutlay;
    TransactionGuard tx(db);
    // The check runs inside the transaction. Returning here leaves commit() uncalled.
    if (!monthly::periodStillIs(db, period))
        return PrepaidSave::PeriodChanged;
    // A new account starts with syjy '0'. On conflict only byxz, qtzc, qtzcbz and bgny are
    // replaced, so syjy and byzc keep their stored values. Amounts are stored as the text of their
    // value, not as typed.
    exec(db,
         QStringLiteral("INSERT INTO DWje (dwbm, syjy, byxz, qtzc, qtzcbz, bgny) VALUES (?, '0', ?, ?, ?, ?)"
                        " ON CONFLICT (dwbm) DO UPDATE SET byxz = excluded.byxz, qtzc = excluded.qtzc,"
                        " qtzcbz = excluded.qtzcbz, bgny = excluded.bgny"),
         QVariantList{dwbm, numberText(val(QStringView(d))), numberText(val(QStringView(o))), note, period});
    tx.commit();
    return PrepaidSave::Saved;
}

ResultSet currentAccounts(const QSqlDatabase &db)
{
    return fetchAll(db, QStringLiteral("SELECT * FROM dwje_v ORDER BY %1")
                            .arg(dialectOf(db).byteOrder(QStringLiteral("\"单位编码\""))));
}

ResultSet archivedAccounts(const QSqlDatabase &db)
{
    const Dialect &d = dialectOf(db);
    // The ten columns are named explicitly. rid breaks ties between rows with the same code and
    // month.
    return fetchAll(db, QStringLiteral("SELECT \"单位编码\", \"单位名称\", \"上月结余\", \"本月新增\", \"本月支出\","
                                       " \"其他支出\", \"联系人\", \"联系电话\", \"变更年月\", \"其他支出备注\""
                                       " FROM dwje_bak ORDER BY %1, %2, rid")
                            .arg(d.byteOrder(QStringLiteral("\"单位编码\"")), d.byteOrder(QStringLiteral("\"变更年月\""))));
}

} // namespace tas::settlement
