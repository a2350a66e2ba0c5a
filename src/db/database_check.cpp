#include "db/database_check.h"

#include "core/files.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/schema.h"


namespace tas {

QString mainDatabaseName()
{
    if (localModeBuild())
        return programPath(QString::fromLatin1(kMainDatabaseFile));
    return QStringLiteral("数据源 %1").arg(buildDsn());
}

DatabaseCheck checkMainDatabase(const QSqlDatabase &db, const QString &where)
{
    DatabaseCheck c;
    c.programVersion = schema::mainSchema().version;
    try {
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
        if (e.cause() != DbCause::NotADatabase)
            throw;
        c.state = DatabaseState::NotADatabase;
        c.message = QStringLiteral("%1 不是数据库文件，或者已经损坏。\n请从备份恢复该文件；或将它移走，再运行 tas-setup 建立新的数据库。")
                        .arg(where);
        return c;
    }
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
    } else if (!dialectOf(db).writable(db)) {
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

} // namespace tas
