// The month-end close on a damaged database file opened as the program opens it (by a
// file: URI): the message names the file as the program's other messages do, each path
// at the end of its line.
#include "close_fixture.h"
#include "damaged_file.h"
#include "core/files.h"
#include "db/database_check.h"
#include "db/db.h"
#include "monthly/month_end_close.h"
#include "test_database.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::monthly;

TEST(DamagedDatabase, TheMessageNamesTheDatabaseFileAsTheStartUpDoes)
{
    tas::test::TestDatabase t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.why().toStdString();
    tas::test::fillCloseFixture(t.db(), "200303", "200303");
    tas::test::growWithRows(t.db());
    g_conn().close();
    QSqlDatabase::removeDatabase(QString::fromLatin1(kMainConnection));
    QString error;
    ASSERT_TRUE(openMainDatabase(&error)) << error.toStdString();
    tas::test::damageMiddlePage(QDir(t.folder()).filePath(QString::fromLatin1(kMainDatabaseFile)));
    const QString data = QDir(t.folder()).filePath("data");
    const QString advice = QStringLiteral("数据库已经损坏，其中部分数据无法正确读取：%1\n"
                                          "请用 tas-restore 从以下文件夹中恢复最近的一份备份，再继续工作：%2")
                               .arg(mainDatabaseName(), QDir::toNativeSeparators(data));
    if (localModeBuild()) {
        EXPECT_EQ(mainDatabaseName(), QDir::toNativeSeparators(QDir(t.folder()).filePath("DB.sqlite")));
    }
    MonthEndClose close(t.db());
    EXPECT_EQ(close.run("200303", true).message.toStdString(), (advice + QStringLiteral("\n月度初始化没有执行。")).toStdString());
    try {
        takeMonthCopy(t.db(), data, "200303");
        ADD_FAILURE() << "copy written";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message().toStdString(), advice.toStdString());
    }
}
