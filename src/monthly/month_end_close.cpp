#include "monthly/month_end_close.h"

#include "core/files.h"
#include "db/database_check.h"
#include "db/database_copy.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/write_lock.h"
#include "monthly/period.h"

#include <QDir>
#include <QFileInfo>

namespace tas::monthly {

QString currentPeriodForWrite(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = 'ny' ORDER BY rid") + rowShareLock(db))
        .toString()
        .trimmed();
}

int changeRecordCount(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB")).toInt();
}

QString takeMonthCopy(const QSqlDatabase &db, const QString &folder, const QString &period)
{
    const QString stem = QStringLiteral("db") + period;
    if (QFileInfo::exists(QDir(folder).filePath(stem + QLatin1Char('.') + QString::fromLatin1(kCopyExtension))))
        return QString();
    const DatabaseCheck sound = checkDatabaseIntegrity(db, mainDatabaseName(), folder);
    if (sound.state != DatabaseState::Ready)
        throw DbError(DbCause::NotADatabase, sound.message, sound.details, QString());
    return writeDatabaseCopy(db, folder, stem);
}

bool validPeriod(const QString &ny)
{
    if (ny.size() != 6)
        return false;
    for (QChar c : ny)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    int month = ny.mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

bool isDecember(const QString &ny)
{
    return validPeriod(ny) && ny.mid(4, 2) == QLatin1String("12");
}

QString nextPeriod(const QString &ny)
{
    if (!validPeriod(ny))
        return QString();
    int year = ny.left(4).toInt();
    int month = ny.mid(4, 2).toInt();
    if (month == 12) {
        ++year;
        month = 1;
    } else {
        ++month;
    }
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

MonthEndClose::MonthEndClose(const QSqlDatabase &db) : m_db(db) {}

void MonthEndClose::statement(const QString &sql, const QVariantList &values)
{
    ++m_step;
    if (m_hook)
        m_hook(m_step);
    if (m_log)
        m_log(sql, values);
    exec(m_db, sql, values);
}

void MonthEndClose::progress(int line, const QString &text)
{
    if (m_progress)
        m_progress(line, text);
}

namespace {

QString names(const QStringList &cols)
{
    QStringList q;
    for (const QString &c : cols)
        q << schema::quoted(c);
    return q.join(QStringLiteral(", "));
}

QStringList columnsOf(const char *table)
{
    QStringList cols;
    if (const schema::Table *t = schema::mainSchema().table(QString::fromLatin1(table)))
        for (const schema::Column &c : t->columns)
            cols << c.name;
    return cols;
}

// Stops the close before an archive insert when the archive holds rows of the same
// period already (the month was archived by an earlier close, and rows of it were
// written again afterwards): names the archive and the period, instead of failing on
// the archive's key. keyMatch joins the month's rows s to the archive's rows b.
void refuseArchivedPeriod(const QSqlDatabase &db, const QString &caption, const char *archive, const QString &month,
                          const QString &period, const QString &keyMatch)
{
    const QVariant found = scalar(db, QStringLiteral("SELECT MIN(s.%1) FROM %2 s JOIN %3 b ON %4")
                                          .arg(period, month, schema::quoted(QString::fromLatin1(archive)), keyMatch));
    if (!found.isValid() || found.isNull())
        return;
    const QString p = found.toString().trimmed();
    throw DbRefusal(QStringLiteral("%1（%2）中已有%3的记录：这个月的数据已经备份过，不能再次备份。")
                        .arg(caption, QString::fromLatin1(archive), validPeriod(p) ? periodCaption(p) : p));
}

// Appends every row of the source to the archive, naming the columns on both sides.
QString appendSql(const char *archive, const QString &source, const QStringList &cols, const QString &tail)
{
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 %4")
        .arg(schema::quoted(QString::fromUtf8(archive)), names(cols), source, tail);
}

} // namespace

void MonthEndClose::closeStatements(const QString &ny, const QString &next)
{
    const Dialect &dialect = dialectOf(m_db);
    const QString unitOrder = dialect.byteOrder(QStringLiteral("dwbm"));

    statement(appendSql("bgbak", QStringLiteral("BGLSB"), columnsOf("BGLSB"), QStringLiteral("ORDER BY rid")));
    progress(1, QStringLiteral("当月变更数据备份已完成！"));
    statement(appendSql("bjbak", QStringLiteral("BJB"), columnsOf("BJB"), QStringLiteral("ORDER BY rid")));
    progress(2, QStringLiteral("当月补缴数据备份已完成！"));
    refuseArchivedPeriod(m_db, QStringLiteral("结算数据备份表"), "SBBBAK", QStringLiteral("sbb"), QStringLiteral("ny"),
                         QStringLiteral("b.ny = s.ny"));
    statement(appendSql("SBBBAK", QStringLiteral("sbb"), columnsOf("SBBBAK"), QStringLiteral("ORDER BY rid")));
    progress(3, QStringLiteral("当月结算数据备份已完成！"));
    refuseArchivedPeriod(m_db, QStringLiteral("单位结算数据备份表"), "SBBMXBAK", QStringLiteral("sbbmx"),
                         QStringLiteral("bgny"), QStringLiteral("b.dwbm = s.dwbm AND b.bgny = s.bgny"));
    statement(appendSql("SBBMXBAK", QStringLiteral("SBBMX_BF"), columnsOf("SBBMXBAK"),
                        QStringLiteral("ORDER BY ") + unitOrder));
    progress(4, QStringLiteral("当月结算数据(单位）备份已完成！"));
    refuseArchivedPeriod(m_db, QStringLiteral("单位预存帐户备份表"), "dwje_bak", QStringLiteral("DWje"),
                         QStringLiteral("bgny"),
                         QStringLiteral("b.\"单位编码\" = s.dwbm AND b.\"变更年月\" = s.bgny"));
    statement(appendSql("dwje_bak", QStringLiteral("dwje_v"), columnsOf("dwje_bak"),
                        QStringLiteral("ORDER BY ") + dialect.byteOrder(QStringLiteral("\"单位编码\""))));
    progress(5, QStringLiteral("当月单位预存帐户信息备份已完成！"));
    // The apportionment is archived only when it was made for the month being
    // closed: a month without a new apportionment still holds last month's rows.
    statement(appendSql("grb_fz_view_bak", QStringLiteral("grb_fz_view"), columnsOf("grb_fz_view_bak"),
                        QStringLiteral("WHERE bgny = ? ORDER BY %1, val(gh), %2").arg(unitOrder, dialect.byteOrder(QStringLiteral("gh")))),
              {ny});

    // The leavers go to the archive as they stand; then one pass over the employee
    // table raises the counters of the contributing employees, carries this month's
    // flag into last month's and, in December, starts the months anew once the annual
    // list has taken them (with this month counted).
    const bool december = isDecember(ny);
    statement(appendSql("grb_d_bak", QStringLiteral("grb_d"), columnsOf("grb_d"),
                        QStringLiteral("WHERE bybz = '0' ORDER BY rid")));
    statement(QStringLiteral("DELETE FROM grb_d WHERE bybz = '0'"));
    auto counted = [](const char *column, const QString &raised) {
        return QStringLiteral("CASE WHEN bybz = '1' THEN %2 ELSE %1 END").arg(QLatin1String(column), raised);
    };
    // The year's totals are money: the exact sum of the total and the month's amounts,
    // as every money sum (a total beyond the largest number stops the close, named).
    auto yearTotal = [&](const char *caption, const QStringList &terms) {
        return dialect.moneyTotal(terms, {}, QStringLiteral("%1（%2）").arg(QString::fromUtf8(caption), terms.join(u'、')));
    };
    const QString months = counted("zryue", QStringLiteral("numtext(val(zryue) + 1)"));
    if (december) {
        const QStringList list = columnsOf("NDQSB");
        statement(appendSql("ndqsbbak", QStringLiteral("NDQSB"), list, QStringLiteral("ORDER BY rid")));
        statement(QStringLiteral("DELETE FROM NDQSB"));
        statement(QStringLiteral("INSERT INTO NDQSB (nd, dwbm, gh, xm, sfzh, y, e, s, zryue, pjgz)"
                                 " SELECT ?, dwbm, gh, xm, sfzh, Y, e, s, %1, '' FROM grb_d ORDER BY val(gh), rid")
                      .arg(months),
                  {ny.left(4)});
    }
    // Outside December a row whose counters and flags stay as they are is not written.
    statement(QStringLiteral("UPDATE grb_d SET zryue = %1, dnjfy = %2, dngrjf = %3, dnjfze = %4, sybz = bybz%5")
                  .arg(december ? QStringLiteral("'0'") : months,
                       counted("dnjfy", QStringLiteral("numtext(val(dnjfy) + 1)")),
                       counted("dngrjf", yearTotal("当年个人缴费", {QStringLiteral("dngrjf"), QStringLiteral("yld")})),
                       counted("dnjfze", yearTotal("当年缴费总额", {QStringLiteral("dnjfze"), QStringLiteral("yld"),
                                                                    QStringLiteral("yl2d")})),
                       december ? QString() : QStringLiteral(" WHERE bybz = '1' OR sybz IS DISTINCT FROM bybz")));
    progress(6, QStringLiteral("当月个人帐户备份已完成！"));

    // The balance carried forward from the month's own columns, which then start anew:
    // money, the exact sum of the four amounts, never a binary remainder of them.
    statement(QStringLiteral("UPDATE DWje SET syjy = %1, byxz = '0', byzc = '0', qtzc = '0', qtzcbz = ' '")
                  .arg(dialect.moneyTotal({QStringLiteral("syjy"), QStringLiteral("byxz")},
                                          {QStringLiteral("byzc"), QStringLiteral("qtzc")},
                                          QStringLiteral("上月结余（syjy、byxz、byzc、qtzc）"))));

    statement(QStringLiteral("UPDATE CSB SET Val = ? WHERE cs = 'ny'"), {next});
    progress(7, QStringLiteral("系统新年月：") + next);
    statement(QStringLiteral("UPDATE DWje SET bgny = ?"), {next});
    statement(QStringLiteral("DELETE FROM BGLSB"));
    progress(8, QStringLiteral("当月变更数据已清空！"));
    statement(QStringLiteral("DELETE FROM BJB"));
    progress(9, QStringLiteral("当月补缴数据已清空！"));
    statement(QStringLiteral("DELETE FROM sbb"));
    progress(10, QStringLiteral("当月结算数据已清空！"));
    statement(QStringLiteral("DELETE FROM sbbmx"));
    progress(11, QStringLiteral("当月结算数据（单位）已清空！"));
}

CloseOutcome MonthEndClose::run(const QString &shownPeriod, bool backup)
{
    CloseOutcome out;
    m_step = 0;
    try {
        WriteLockTransaction tx(m_db, m_lockWait);
        // Under the lock: the period must still be the one the window showed, and a
        // period that can move on. Nothing has been changed yet.
        const QString ny = currentPeriod(m_db).value_or(QString());
        if (ny != shownPeriod.trimmed()) {
            out.status = CloseOutcome::Status::PeriodChanged;
            out.message = QStringLiteral("当前年月已是 %1，不再是本窗口显示的 %2：本月可能已由其他工作站初始化。\n月度初始化没有执行。")
                              .arg(ny, shownPeriod.trimmed());
            return out;
        }
        if (!validPeriod(ny)) {
            out.status = CloseOutcome::Status::InvalidPeriod;
            out.message = QStringLiteral("参数表中的当前年月“%1”不是有效的年月（YYYYMM）。\n月度初始化没有执行。").arg(ny);
            return out;
        }
        const QString next = nextPeriod(ny);
        const QString folder = m_backupFolder.isEmpty() ? programPath(QString::fromLatin1(kDataFolder)) : m_backupFolder;
        // Neither closed nor copied: the copy would keep the damage under the month's
        // name, and the close would build on it.
        const DatabaseCheck sound = checkDatabaseIntegrity(m_db, mainDatabaseName(), folder);
        if (sound.state != DatabaseState::Ready) {
            out.status = CloseOutcome::Status::Damaged;
            out.message = sound.message + QStringLiteral("\n月度初始化没有执行。");
            out.technical = sound.details;
            return out;
        }
        if (backup) {
            try {
                out.backupPath = writeDatabaseCopy(m_db, folder, QStringLiteral("db") + ny);
            } catch (const DbError &e) {
                out.status = CloseOutcome::Status::BackupFailed;
                out.message = QStringLiteral("无法备份数据库到 %1，月度初始化没有执行。").arg(QDir::toNativeSeparators(folder));
                // Why, unless the database gave no more than that it failed (the
                // log has its words).
                if (e.message() != causeText(DbCause::Other))
                    out.message += QLatin1Char('\n') + e.message();
                out.technical = e.technical();
                return out;
            }
        }
        ++m_step;
        if (m_hook)
            m_hook(m_step);
        closeStatements(ny, next);
        ++m_step;
        if (m_hook)
            m_hook(m_step);
        tx.commit();
        out.status = CloseOutcome::Status::Closed;
        out.newPeriod = next;
        out.message = QStringLiteral("月度初始化已完成，系统新年月：%1。").arg(next);
        return out;
    } catch (const WriteLockTransaction::LockBusy &e) {
        out.status = CloseOutcome::Status::Busy;
        out.message = QStringLiteral("其他工作站正在使用数据库，请稍后再试。\n月度初始化没有执行。");
        out.technical = e.message();
    } catch (const DbError &e) {
        // What stopped it, in the user's words (the cause, or the archive and the
        // period); the log may be unwritable for the same cause.
        out.status = CloseOutcome::Status::Failed;
        out.message = QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n") + e.message();
        if (!dynamic_cast<const DbRefusal *>(&e))
            out.technical = e.technical();
    }
    return out;
}

} // namespace tas::monthly
