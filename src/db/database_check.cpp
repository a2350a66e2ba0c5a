/*
 * Examines an open connection to the main database and sorts it into one DatabaseState, with a
 * message for the user that names the database and says what to do. checkMainDatabase probes in a
 * fixed order: no relations at all, then the version table, then the stored version against this
 * release, then the write rights on the program's tables and on the database as a whole; the first
 * finding wins. checkDatabaseIntegrity is separate and reports only damage. mainDatabaseName
 * supplies the name used in these messages.
 */
#include "db/database_check.h"

#include "core/files.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"

#include <QDir>

namespace tas {

QString mainDatabaseName()
{
    // In local mode the name is the database file's path beside the program; otherwise it is the
    // data source.
    if (localModeBuild())
        return programPath(QString::fromLatin1(kMainDatabaseFile));
    return QStringLiteral("数据源 %1").arg(buildDsn());
}

namespace {

QStringList programTables()
{
    QStringList names;
    // Only the program's own tables are given to tablesNotWritable, so rights on other tables in
    // the same database play no part.
    for (const schema::Table &t : schema::mainSchema().tables)
        names << t.name;
    return names;
}

// "表 A、B、C 等 12 个表": the first few names and how many there are.
QString tableList(const QStringList &tables)
{
    // With five names A to E this gives "表 A、B、C 等 5 个表"; with three or fewer, every name is
    // listed.
    const qsizetype shown = 3;
    if (tables.size() <= shown)
        return QStringLiteral("表 %1").arg(tables.join(u'、'));
    return QStringLiteral("表 %1 等 %2 个表").arg(tables.mid(0, shown).join(u'、')).arg(tables.size());
}

} // namespace

DatabaseCheck checkMainDatabase(const QSqlDatabase &db, const QString &where)
{
    DatabaseCheck c;
    c.programVersion = schema::mainSchema().version;
    try {
        // The empty check comes first, so that an empty database is reported as Empty rather than
        // as NotOurs.
        if (dialectOf(db).relationCount(db) == 0) {
            c.state = DatabaseState::Empty;
            c.message = QStringLiteral("数据库 %1 是空的，还没有建立数据表。\n请先运行 tas-setup 建立数据库。").arg(where);
            return c;
        }
        if (!schema::relationExists(db, QStringLiteral("schema_version"))) {
            c.state = DatabaseState::NotOurs;
            c.message = QStringLiteral("数据库 %1 不是本程序的数据库：其中有其他程序的数据表，没有本程序的版本表。\n"
                                       "请检查程序文件夹（或数据源）是否选对；或将该数据库移走，再运行 tas-setup 建立新的数据库。")
                            .arg(where);
            return c;
        }
        c.storedVersion = schema::storedVersion(db);
    } catch (const DbError &e) {
        // Only a file that is no database becomes a finding; any other failure, such as a lost
        // server, reaches the caller.
        if (e.cause() != DbCause::NotADatabase)
            throw;
        c.state = DatabaseState::NotADatabase;
        c.message = QStringLiteral("%1 不是数据库文件，或者已经损坏。\n请从备份恢复该文件；或将它移走，再运行 tas-setup 建立新的数据库。")
                        .arg(where);
        return c;
    }
    // Write rights are checked only when the versions match. For example, stored 3 against program
    // 5 gives Older and nothing further is probed.
    if (c.storedVersion < c.programVersion) {
        c.state = DatabaseState::Older;
        c.message = QStringLiteral("数据库 %1 的版本（%2）低于本程序的版本（%3）。\n请先运行 tas-setup 升级数据库，再启动程序。")
                        .arg(where)
                        .arg(c.storedVersion)
                        .arg(c.programVersion);
    } else if (c.storedVersion > c.programVersion) {
        c.state = DatabaseState::Newer;
        c.message = QStringLiteral("数据库 %1 的版本（%2）高于本程序的版本（%3），是由新版程序建立的。\n请使用新版程序。")
                        .arg(where)
                        .arg(c.storedVersion)
                        .arg(c.programVersion);
    } else if (const QStringList refused = dialectOf(db).tablesNotWritable(db, programTables()); !refused.isEmpty()) {
        // The login may read but not change (some of) the tables; every save there fails.
        c.state = DatabaseState::ReadOnly;
        c.message = QStringLiteral("%1 的登录用户没有修改数据库中数据的权限（%2），程序无法正常保存数据。\n"
                                   "请让该数据源的登录用户有在程序的各个数据表中添加、修改和删除数据的权限。")
                        .arg(where, tableList(refused));
    } else if (!dialectOf(db).writable(db)) {
        // The table check has already passed here; the message then depends on the engine: file
        // and folder permissions for SQLite, the login's rights otherwise.
        c.state = DatabaseState::ReadOnly;
        if (dialectOf(db).engine() == Engine::SQLite)
            c.message = QStringLiteral("数据库 %1 是只读的，程序无法保存任何数据。\n请让当前用户对该文件及其所在的文件夹有写权限。")
                            .arg(where);
        else
            c.message = QStringLiteral("数据库 %1 是只读的，程序无法保存任何数据。\n请检查该数据源所连接的数据库及其登录用户："
                                       "让该用户有修改该数据库中数据的权限，并取消数据库或用户的只读设置。")
                            .arg(where);
    }
    return c;
}

DatabaseCheck checkDatabaseIntegrity(const QSqlDatabase &db, const QString &where, const QString &dataFolder)
{
    DatabaseCheck c;
    c.programVersion = schema::mainSchema().version;
    const QStringList found = dialectOf(db).damage(db);
    // When the dialect finds no damage, the state stays Ready and storedVersion stays 0.
    if (found.isEmpty())
        return c;
    c.state = DatabaseState::Damaged;
    // Each path ends its line, as the box shows a path on a line of its own: a path
    // inside a sentence would carry the rest of the line with it and leave the closing
    // mark on a line by itself.
    c.message = QStringLiteral("数据库已经损坏，其中部分数据无法正确读取：%1\n"
                               "请用 tas-restore 从以下文件夹中恢复最近的一份备份，再继续工作：%2")
                    .arg(where, QDir::toNativeSeparators(dataFolder));
    // The findings are kept one per line for the log, apart from the user's message.
    c.details = found.join(u'\n');
    return c;
}

} // namespace tas
