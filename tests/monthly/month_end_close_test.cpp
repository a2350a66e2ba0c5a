// The month-end close: its result on a small month, all-or-nothing under injected
// failures and under a killed process, refusals before any change, and the copy of
// the database taken before it.
#include "monthly/period.h"
#include "close_fixture.h"
#include "damaged_file.h"
#include "core/files.h"
#include "db/database_copy.h"
#include "db/write_lock.h"
#include "declaration/declaration.h"
#include "failing_copy_files.h"
#include "monthly/annual_list.h"
#include "monthly/month_end_close.h"
#include "second_connection.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace tas;
using namespace tas::monthly;
using tas::test::databaseSnapshot;
using tas::test::fillCloseFixture;

TEST(Periods, MoveOnAndAreChecked)
{
    struct Case { const char *ny, *next; };
    const Case cases[] = {{"199912", "200001"}, {"200303", "200304"}, {"200312", "200401"}, {"200301", "200302"},
                          {"20033", ""},        {"2003033", ""},      {"200313", ""},       {"200300", ""},
                          {"2003a1", ""},       {" 20033", ""},       {"", ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(nextPeriod(c.ny), QString::fromLatin1(c.next)) << c.ny;
        EXPECT_EQ(validPeriod(c.ny), *c.next != 0) << c.ny;
    }
    EXPECT_TRUE(isDecember("200312"));
    EXPECT_FALSE(isDecember("200311"));
}

class MonthEndCloseTest : public tas::test::DbTest
{
protected:
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        for (const QVariantList &row : fetchAll(db(), sql, values).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const char *table) { return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    QString backupFolder() const { return QDir(folder()).filePath(QStringLiteral("data")); }
    // The fixture's month again, instead of what an earlier round left.
    void fillAnew(const char *ny)
    {
        exec(db(), "DELETE FROM CSB");
        for (const char *t : {"DWB", "BGLX_T", "grb_d", "BGLSB", "BJB", "sbb", "sbbmx", "DWje", "grb_fz", "NDQSB"})
            exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        fillCloseFixture(db(), ny, ny);
    }
};

TEST_P(MonthEndCloseTest, ArchivesAdvancesAndEmptiesTheMonth)
{
    fillCloseFixture(db(), "200303", "200303");
    MonthEndClose close(db());
    QStringList lines;
    close.setProgress([&](int line, const QString &text) { lines << QStringLiteral("%1 %2").arg(line).arg(text); });
    const CloseOutcome out = close.run("200303", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(out.newPeriod, "200304");
    EXPECT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.at(6), "7 系统新年月：200304");

    EXPECT_EQ(currentPeriod(db()), "200304");
    for (const char *t : {"BGLSB", "BJB", "sbb", "sbbmx"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(column("SELECT gh, bglx, bgny, dwbm FROM bgbak ORDER BY rid"),
              QStringList({"2|01|200303|B02", "9|02|200303|A01"}));
    EXPECT_EQ(column("SELECT gh, DWYLBJ, zryue, dwbm FROM bjbak"), QStringList({"10|400|2|A01"}));
    EXPECT_EQ(column("SELECT a1, a8, ny, sum_gr, a2 FROM SBBBAK"), QStringList({"93000|12345.6|200303|200|"}));
    // Settlements archived in code order.
    EXPECT_EQ(column("SELECT dwbm, ylhj, bgny FROM SBBMXBAK ORDER BY rid"), QStringList({"A01|100.5|200303", "B02|320.3|200303"}));
    // The accounts as they stood before the carry-forward.
    EXPECT_EQ(column("SELECT \"单位编码\", \"单位名称\", \"上月结余\", \"本月新增\", \"本月支出\", \"其他支出\", \"联系人\","
                     " \"变更年月\", \"其他支出备注\" FROM dwje_bak ORDER BY rid"),
              QStringList({"A01|甲厂|100|50|30.5|10|赵|200303|杂费", "B02|乙厂||0.1|0.2||钱|200303|"}));
    EXPECT_EQ(column("SELECT dwbm, gh, dwyl, tz_yb, bz, bgny FROM grb_fz_view_bak ORDER BY rid"),
              QStringList({"A01|10|225|-0.1||200303", "B02|2|20250|||200303"}));
    // Counters as number texts on both engines: never "11.0" or "9000.0".
    EXPECT_EQ(column("SELECT gh, zryue, dnjfy, dngrjf, dnjfze, sybz, bybz FROM grb_d ORDER BY rid"),
              QStringList({"10|11|11|880.6|1120.1|1|1", "2|1|1|9000|9000|1|1"}));
    EXPECT_EQ(column("SELECT gh, xm, bybz, zryue FROM grb_d_bak"), QStringList({"9|李四|0|3"}));
    // Balance carried forward, month columns cleared, new period.
    EXPECT_EQ(column("SELECT dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny FROM DWje ORDER BY dwbm"),
              QStringList({"A01|109.5|0|0|0| |200304", "B02|-0.1|0|0|0| |200304"}));
    // Not December: the annual list stays.
    EXPECT_EQ(column("SELECT nd, gh, pjgz FROM NDQSB"), QStringList({"2002|10|1500"}));
    EXPECT_EQ(count("ndqsbbak"), 0);
}

TEST_P(MonthEndCloseTest, DecemberBuildsTheAnnualList)
{
    fillCloseFixture(db(), "200312", "200312");
    const CloseOutcome out = MonthEndClose(db()).run("200312", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(currentPeriod(db()), "200401");
    EXPECT_EQ(column("SELECT nd, gh, pjgz FROM ndqsbbak"), QStringList({"2002|10|1500"}));
    // December counted among the months; staff numbers by number; the leaver is gone.
    EXPECT_EQ(column("SELECT nd, dwbm, gh, xm, sfzh, y, e, s, zryue, pjgz FROM NDQSB ORDER BY rid"),
              QStringList({"2003|B02|2|王五|110103|1|1|0|1|", "2003|A01|10|张三|110101|1|1|0|11|"}));
    EXPECT_EQ(column("SELECT DISTINCT zryue FROM grb_d"), QStringList({"0"}));
}

TEST_P(MonthEndCloseTest, LastMonthsApportionmentIsNotArchivedAgain)
{
    fillCloseFixture(db(), "200303", "200302");
    ASSERT_EQ(MonthEndClose(db()).run("200303", false).status, CloseOutcome::Status::Closed);
    EXPECT_EQ(count("grb_fz_view_bak"), 0);
    EXPECT_EQ(count("grb_fz"), 2); // the table keeps its rows until the next rebuild
}

TEST_P(MonthEndCloseTest, BothSavedSheetsAreArchivedAsTheMonthsOneDeclaration)
{
    fillCloseFixture(db(), "200303", "200303");
    exec(db(), "DELETE FROM sbb");
    // Both sheets saved through their own saves, the pension sheet twice.
    declaration::Sheet pension{"200303", "2003年03月", {}};
    for (int line = 1; line <= declaration::kPensionLines; ++line)
        pension.lines << QString::number(line * 10);
    declaration::Sheet medical{"200303", "2003年03月", {}};
    for (int line = 1; line <= declaration::kMedicalLines; ++line)
        medical.lines << QString::number(line) + ".5";
    declaration::savePensionSheet(db(), pension);
    declaration::saveMedicalSheet(db(), medical);
    declaration::savePensionSheet(db(), pension);
    const QString stored = QStringLiteral("SELECT %1 FROM %2");
    const QString columns = QStringLiteral("a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, ny, sum_pjgz, sum_dwelbj, jbeldw, fjeldw, qtyjel, sum_gr, sum_el, eltcl1, eltcl2");
    const QStringList declared = column(stored.arg(columns, "sbb"));
    ASSERT_EQ(declared.size(), 1);

    // A month already in the archive: the close fails and changes nothing.
    exec(db(), "INSERT INTO SBBBAK (ny, a1) VALUES ('200303', '1')");
    const QString before = databaseSnapshot(db());
    CloseOutcome out = MonthEndClose(db()).run("200303", false);
    EXPECT_EQ(out.status, CloseOutcome::Status::Failed);
    EXPECT_EQ(databaseSnapshot(db()), before);

    exec(db(), "DELETE FROM SBBBAK");
    out = MonthEndClose(db()).run("200303", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(column(stored.arg(columns, "SBBBAK")), declared); // the 27 texts as saved
    EXPECT_EQ(column("SELECT a1, a9, a17, ny, sum_pjgz, jbeldw, eltcl1, eltcl2 FROM SBBBAK"),
              QStringList({"10|90|170|200303|1.5|4.5|3.5|5.5"}));
    EXPECT_EQ(count("sbb"), 0);
}

TEST_P(MonthEndCloseTest, RefusesBeforeAnyChange)
{
    struct Case { const char *stored, *shown; CloseOutcome::Status status; };
    const Case cases[] = {
        {"200304", "200303", CloseOutcome::Status::PeriodChanged}, // closed elsewhere meanwhile
        {"20033", "20033", CloseOutcome::Status::InvalidPeriod},
        {"200313", "200313", CloseOutcome::Status::InvalidPeriod},
        {"2003031", "2003031", CloseOutcome::Status::InvalidPeriod},
    };
    fillCloseFixture(db(), "200303", "200303");
    for (const Case &c : cases) {
        exec(db(), "UPDATE CSB SET Val = ? WHERE cs = 'ny'", {c.stored});
        const QString before = databaseSnapshot(db());
        const CloseOutcome out = MonthEndClose(db()).run(c.shown, true);
        EXPECT_EQ(out.status, c.status) << c.stored;
        EXPECT_FALSE(out.message.isEmpty());
        EXPECT_EQ(databaseSnapshot(db()), before) << c.stored;
        EXPECT_FALSE(QDir(backupFolder()).exists()) << "no copy for a refused close";
    }
}

TEST_P(MonthEndCloseTest, AFailureAtAnyStatementLeavesTheDatabaseAsItWas)
{
    for (const char *ny : {"200303", "200312"}) {
        SCOPED_TRACE(ny);
        fillAnew(ny);
        const QString before = databaseSnapshot(db());
        int failAt = 1;
        for (;; ++failAt) {
            bool fired = false;
            MonthEndClose close(db());
            close.setStatementHook([&](int step) {
                if (step == failAt) {
                    fired = true;
                    throw DbError(QStringLiteral("injected failure"));
                }
            });
            const CloseOutcome out = close.run(QString::fromLatin1(ny), false);
            if (!fired) {
                EXPECT_EQ(out.status, CloseOutcome::Status::Closed);
                break;
            }
            EXPECT_EQ(out.status, CloseOutcome::Status::Failed) << "step " << failAt;
            EXPECT_EQ(out.technical, "injected failure");
            ASSERT_EQ(databaseSnapshot(db()), before) << "step " << failAt;
        }
        EXPECT_GE(failAt, 18) << "every statement was tried";
        EXPECT_EQ(currentPeriod(db()), nextPeriod(QString::fromLatin1(ny)));
    }
}

// The month's rows meeting rows of the same period in an archive (the month was
// closed before and rows of it were written again): the close names the archive and
// the period before its insert and changes nothing; nothing technical to log.
TEST_P(MonthEndCloseTest, RowsOfAnArchivedPeriodAreNamedBeforeAnyChange)
{
    struct Case { const char *archived, *named; };
    const Case cases[] = {
        {"INSERT INTO SBBBAK (ny, a1) VALUES ('200303', '1')", "结算数据备份表（SBBBAK）中已有2003年03月的记录"},
        {"INSERT INTO SBBMXBAK (dwbm, bgny) VALUES ('B02', '200303')", "单位结算数据备份表（SBBMXBAK）中已有2003年03月的记录"},
        {"INSERT INTO dwje_bak (\"单位编码\", \"变更年月\") VALUES ('A01', '200303')",
         "单位预存帐户备份表（dwje_bak）中已有2003年03月的记录"},
    };
    fillCloseFixture(db(), "200303", "200303");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        exec(db(), QString::fromUtf8(c.archived));
        const QString before = databaseSnapshot(db());
        const CloseOutcome out = MonthEndClose(db()).run("200303", false);
        EXPECT_EQ(out.status, CloseOutcome::Status::Failed);
        EXPECT_EQ(out.message, QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n") + QString::fromUtf8(c.named)
                                   + QStringLiteral("：这个月的数据已经备份过，不能再次备份。"));
        EXPECT_TRUE(out.technical.isEmpty());
        EXPECT_EQ(databaseSnapshot(db()), before);
        for (const char *archive : {"SBBBAK", "SBBMXBAK", "dwje_bak"})
            exec(db(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(archive)));
    }
    EXPECT_EQ(MonthEndClose(db()).run("200303", false).status, CloseOutcome::Status::Closed);
}

// A close that cannot write says why in the user's words: the cause the database
// gave, here a database that may only be read.
TEST_P(MonthEndCloseTest, AFailedCloseNamesItsCause)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    const bool sqlite = engine() == Engine::SQLite;
    exec(db(), sqlite ? "PRAGMA query_only = ON" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    const CloseOutcome out = MonthEndClose(db()).run("200303", false);
    exec(db(), sqlite ? "PRAGMA query_only = OFF" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    EXPECT_EQ(out.status, CloseOutcome::Status::Failed);
    EXPECT_EQ(out.message, QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n") + causeText(DbCause::ReadOnly));
    EXPECT_FALSE(out.technical.isEmpty());
    EXPECT_EQ(databaseSnapshot(db()), before);
}

// The balance carried forward is money: the exact sum of the balance and the month's
// deposits, outlays and other outlays, never a binary remainder of them (added as
// doubles, the first gives -2.77555756156289e-17 and the third -18437.2159999996).
TEST_P(MonthEndCloseTest, TheBalanceCarriedForwardIsTheExactSumOfTheMonth)
{
    struct Case { const char *syjy, *byxz, *byzc, *qtzc, *carried; };
    const Case cases[] = {
        {"0.3", "", "0.1", "0.2", "0"},
        {"1000.3", "0", "1000.1", " 0.2", "0"},
        {"12351.654", "7276782.36", "7307569.83", "1.4", "-18437.216"},
        {"488.551", "16195146.56", "16226102.42", "3.5", "-30470.809"},
        {"11537.685", "19637549.01", "18949249.71", "8.7", "699828.285"},
        {"9758.351", "16121776.85", "17012038.12", "4.5", "-880507.419"},
    };
    fillCloseFixture(db(), "200303", "200303");
    exec(db(), "DELETE FROM DWje");
    QStringList carried;
    for (const Case &c : cases) {
        const QString unit = QStringLiteral("U%1").arg(carried.size());
        exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, qtzcbz, bgny) VALUES (?, ?, ?, ?, ?, '', '200303')",
             {unit, c.syjy, c.byxz, c.byzc, c.qtzc});
        carried << unit + QLatin1Char('|') + QString::fromLatin1(c.carried);
    }
    const CloseOutcome out = MonthEndClose(db()).run("200303", false);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(column("SELECT dwbm, syjy FROM DWje ORDER BY dwbm"), carried);
}

// A total the close carries forward beyond the largest number (amounts stored before
// typed amounts were checked) stops the close, naming the total, and nothing is
// written: never a total of 0.
TEST_P(MonthEndCloseTest, ATotalBeyondTheLargestNumberStopsTheCloseNamed)
{
    struct Case { const char *amounts; QVariant value; const char *named; };
    const Case cases[] = {
        {"UPDATE grb_d SET yld = ?, dngrjf = ?, dnjfze = ? WHERE gh = '10'", 1e308, "当年缴费总额（dnjfze、yld、yl2d）"},
        {"UPDATE grb_d SET yld = ?, dngrjf = ?, dnjfze = ? WHERE gh = '10'", -1e308, "当年缴费总额（dnjfze、yld、yl2d）"},
        // The largest double: its 15 digits are beyond it.
        {"UPDATE grb_d SET dngrjf = ? WHERE gh = '2'", QStringLiteral("1.7976931348623157e308"),
         "当年个人缴费（dngrjf、yld）"},
        {"UPDATE DWje SET syjy = ?, byxz = ?, qtzc = '-1e308' WHERE dwbm = 'B02'", QStringLiteral(" 1e308"),
         "上月结余（syjy、byxz、byzc、qtzc）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        fillAnew("200303");
        const QString sql = QString::fromLatin1(c.amounts);
        exec(db(), sql, QVariantList(sql.count(QLatin1Char('?')), c.value));
        const QString before = databaseSnapshot(db());
        const CloseOutcome out = MonthEndClose(db()).run("200303", false);
        EXPECT_EQ(out.status, CloseOutcome::Status::Failed);
        EXPECT_EQ(out.message, QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n%1 的金额合计超出了数值范围，"
                                              "操作未完成。请检查 %1 中是否有过大的金额。")
                                   .arg(QString::fromUtf8(c.named)));
        EXPECT_EQ(databaseSnapshot(db()), before);
    }
}

// The copy of the month is taken once: a second call finds it and writes nothing.
// Leftovers of a copy cut short (its temporary file and the journal beside it) are
// removed by the next copy into the folder, whatever month they were for.
TEST_P(MonthEndCloseTest, TheCopyOfTheMonthIsTakenOnceAndClearsLeftovers)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    QDir().mkpath(backupFolder());
    for (const char *name : {".db200302.4d2.part", ".db200302.4d2.part-journal", ".db200303.99.part-journal"}) {
        QFile f(QDir(backupFolder()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString path = takeMonthCopy(db(), backupFolder(), "200303");
    EXPECT_EQ(path, QDir(backupFolder()).filePath("db200303.sqlite"));
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"db200303.sqlite"}));
    EXPECT_EQ(takeMonthCopy(db(), backupFolder(), "200303"), QString());
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"db200303.sqlite"}));
    {
        QString error;
        QSqlDatabase copy = openSqlite("month_copy", path, false, &error);
        ASSERT_TRUE(copy.isValid()) << error.toStdString();
        EXPECT_EQ(databaseSnapshot(copy), before);
        copy.close();
    }
    QSqlDatabase::removeDatabase("month_copy");
}

TEST_P(MonthEndCloseTest, AnotherHolderOfTheLockMakesItWaitThenRefuse)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    QString error;
    const QString name = QStringLiteral("other_workstation");
    {
        QSqlDatabase other;
        if (engine() == Engine::SQLite) {
            other = openSqlite(name, QDir(folder()).filePath(QString::fromLatin1(kMainDatabaseFile)), false, &error);
            ASSERT_TRUE(other.isValid()) << error.toStdString();
            exec(other, "BEGIN IMMEDIATE");
        } else {
            const QString schemaName = scalar(db(), "SELECT current_schema()").toString();
            other = openOdbc(name, qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
            ASSERT_TRUE(other.isValid()) << error.toStdString();
            exec(other, QStringLiteral("SET search_path TO %1").arg(schemaName));
            ASSERT_TRUE(other.transaction());
            exec(other, "LOCK TABLE CSB IN EXCLUSIVE MODE");
        }
        MonthEndClose close(db());
        close.setLockWaitSeconds(1);
        const CloseOutcome out = close.run("200303", true);
        EXPECT_EQ(out.status, CloseOutcome::Status::Busy) << out.technical.toStdString();
        EXPECT_EQ(databaseSnapshot(db()), before);
        if (engine() == Engine::SQLite)
            exec(other, "ROLLBACK");
        else
            other.rollback();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_EQ(MonthEndClose(db()).run("200303", false).status, CloseOutcome::Status::Closed);
}

TEST_P(MonthEndCloseTest, ASaveReadingThePeriodWaitsForTheClose)
{
    fillCloseFixture(db(), "200303", "200303");
    QString error;
    const QString name = QStringLiteral("saving_workstation");
    {
        QSqlDatabase other;
        if (engine() == Engine::SQLite) {
            other = openSqlite(name, QDir(folder()).filePath(QString::fromLatin1(kMainDatabaseFile)), false, &error);
        } else {
            const QString schemaName = scalar(db(), "SELECT current_schema()").toString();
            other = openOdbc(name, qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
            if (other.isValid())
                exec(other, QStringLiteral("SET search_path TO %1").arg(schemaName));
        }
        ASSERT_TRUE(other.isValid()) << error.toStdString();
        // The close holds its lock; a save on another workstation reads the period in
        // its transaction and must wait rather than go on with the old one.
        {
            WriteLockTransaction close(db(), 1);
            TransactionGuard save(other);
            if (engine() == Engine::SQLite) {
                exec(other, "PRAGMA busy_timeout = 200");
                EXPECT_EQ(currentPeriodForWrite(other), "200303"); // reading is allowed ...
                EXPECT_THROW(exec(other, "INSERT INTO BGLSB (gh) VALUES ('1')"), DbError); // ... writing waits
            } else {
                exec(other, "SET LOCAL lock_timeout = '200ms'");
                EXPECT_THROW(currentPeriodForWrite(other), DbError);
            }
        }
        EXPECT_EQ(currentPeriodForWrite(other), "200303"); // no close running: read at once
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// An edit of the annual list typed on another workstation while a December close runs
// (the close rebuilds the list): the edit waits for the close, which completes, and
// then finds the period moved on and saves nothing.
TEST_P(MonthEndCloseTest, AnAnnualListEditDuringACloseWaitsAndLetsTheCloseComplete)
{
    fillCloseFixture(db(), "200312", "200312");
    const test::DatabasePlace place = test::databasePlace(db());
    const qint64 rid = scalar(db(), "SELECT MIN(rid) FROM NDQSB").toLongLong();
    const QString typedOver = scalar(db(), "SELECT COALESCE(pjgz, '') FROM NDQSB WHERE rid = ?", {rid}).toString();
    std::optional<ListEdit> edited;
    std::string failure;
    std::thread other;
    MonthEndClose close(db());
    close.setStatementHook([&](int step) {
        if (step != 1)
            return;
        other = test::onSecondWorkstation(
            place,
            [&](const QSqlDatabase &db2) { edited = setAnnualListValue(db2, "200312", rid, "pjgz", typedOver, "1800"); },
            &failure);
        QThread::msleep(300);
    });
    const CloseOutcome out = close.run("200312", false);
    if (other.joinable())
        other.join();
    EXPECT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    ASSERT_EQ(failure, "");
    EXPECT_EQ(edited, ListEdit::PeriodChanged);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM NDQSB WHERE pjgz = '1800'").toInt(), 0);
}

TEST_P(MonthEndCloseTest, TheCopyHoldsTheMonthBeforeTheCloseAndRestoresIt)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    MonthEndClose close(db());
    close.setBackupFolder(backupFolder());
    const CloseOutcome out = close.run("200303", true);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed) << out.technical.toStdString();
    EXPECT_EQ(out.backupPath, QDir(backupFolder()).filePath("db200303.sqlite"));
    const QString after = databaseSnapshot(db());

    // The copy opens as a database of this program holding the month before the close.
    {
        QString error;
        QSqlDatabase copy = openSqlite("copy_check", out.backupPath, false, &error);
        ASSERT_TRUE(copy.isValid()) << error.toStdString();
        EXPECT_EQ(databaseSnapshot(copy), before);
        copy.close();
    }
    QSqlDatabase::removeDatabase("copy_check");
    // Only the finished copy is left in the folder.
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"db200303.sqlite"}));

    restoreDatabaseCopy(db(), out.backupPath);
    EXPECT_EQ(databaseSnapshot(db()), before);
    // Closing the restored month again gives the same rows, and keeps the first copy.
    const QByteArray first = [&] { QFile f(out.backupPath); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const CloseOutcome again = close.run("200303", true);
    ASSERT_EQ(again.status, CloseOutcome::Status::Closed) << again.technical.toStdString();
    EXPECT_EQ(again.backupPath, QDir(backupFolder()).filePath("db200303-2.sqlite"));
    EXPECT_EQ(databaseSnapshot(db()), after);
    QFile f(out.backupPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

// The copy keeps every text and number as it is: texts with the characters that
// need quoting in transit, empty texts apart from missing ones, and numbers to their
// last binary digit.
TEST_P(MonthEndCloseTest, TheCopyKeepsAwkwardTextsAndNumbersExactly)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString texts[] = {QStringLiteral("a,\"b\"\\c (d) "), QString(), QStringLiteral(""), QStringLiteral(" "),
                             QStringLiteral("line\nnext\ttab"), QStringLiteral("()"), QStringLiteral("\"\""),
                             QStringLiteral("NULL"), QStringLiteral("中文，（）"), QStringLiteral("\\")};
    int n = 100;
    for (const QString &t : texts)
        exec(db(), "INSERT INTO grb_d (gh, xm, lxdz, dwbm, bybz) VALUES (?, ?, ?, 'A01', '1')",
             {QString::number(++n), t.isNull() ? QVariant() : QVariant(t), t.isNull() ? QVariant() : QVariant(t + t)});
    const double numbers[] = {0.1 + 0.2, 1e-7, -123456789.123456789, 1e300, 5e-324, 0};
    for (double x : numbers)
        exec(db(), "INSERT INTO sbbmx (dwbm, ylhj, bgny) VALUES (?, ?, '200303')", {QString::number(++n), x});
    exec(db(), "INSERT INTO DWje (dwbm, syjy) VALUES ('x,\"y\"', NULL)");
    const QString copy = writeDatabaseCopy(db(), folder(), "awkward");
    {
        QString error;
        QSqlDatabase file = openSqlite("awkward_copy", copy, false, &error);
        ASSERT_TRUE(file.isValid()) << error.toStdString();
        EXPECT_EQ(databaseSnapshot(file), databaseSnapshot(db()));
        file.close();
    }
    QSqlDatabase::removeDatabase("awkward_copy");
}

// Without its copy the close changes nothing, and its message says why the copy could
// not be written: the window shows it, as the log may be unwritable for the same cause.
TEST_P(MonthEndCloseTest, NoCopyNoCloseAndTheCauseIsShown)
{
    using test::FailingCopyFiles;
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    const QString lead = QStringLiteral("无法备份数据库到 %1，月度初始化没有执行。\n").arg(QDir::toNativeSeparators(backupFolder()));
    struct Case {
        const char *name;
        std::optional<FailingCopyFiles::Failure> failure; // none: a file where the folder should be
        DbCause cause;
        QString words;
    };
    const Case cases[] = {
        {"a file in the folder's place", std::nullopt, DbCause::Other,
         QStringLiteral("无法建立文件夹 %1：路径中已有同名的文件。").arg(QDir::toNativeSeparators(backupFolder()))},
        {"disk full", FailingCopyFiles::Failure::DiskFull, DbCause::DiskFull,
         QStringLiteral("磁盘已满，备份没有写成。请腾出磁盘空间后再试。")},
        {"read-only", FailingCopyFiles::Failure::ReadOnly, DbCause::ReadOnly,
         QStringLiteral("备份的文件夹不能写入（只读，或没有写权限）。请检查该文件夹的写权限。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backupFolder()).removeRecursively();
        QFile::remove(backupFolder());
        if (!c.failure) {
            QFile blocker(backupFolder());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        std::optional<FailingCopyFiles> failing;
        if (c.failure)
            failing.emplace(*c.failure);
        MonthEndClose close(db());
        close.setBackupFolder(backupFolder());
        const CloseOutcome out = close.run("200303", true);
        EXPECT_EQ(out.status, CloseOutcome::Status::BackupFailed);
        EXPECT_EQ(out.message, lead + c.words);
        EXPECT_FALSE(out.technical.isEmpty());
        EXPECT_EQ(databaseSnapshot(db()), before);
        // The copy of the month (the window's every press) fails with the same cause.
        try {
            takeMonthCopy(db(), backupFolder(), "200303");
            ADD_FAILURE() << "copy written";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), c.words);
            EXPECT_EQ(e.cause(), c.cause);
        }
        failing.reset();
        if (c.failure) {
            EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing left behind";
        }
    }
}

// The close run by a separate process that the kill test ends at a random moment.
// It does nothing unless that test starts it.
TEST(CloseChild, DISABLED_Run)
{
    const QString target = qEnvironmentVariable("TAS_CLOSE_CHILD_TARGET");
    if (target.isEmpty())
        GTEST_SKIP();
    QString error;
    QSqlDatabase db;
    if (qEnvironmentVariable("TAS_CLOSE_CHILD_ENGINE") == "SQLite") {
        db = openSqlite(QString::fromLatin1(kMainConnection), target, false, &error);
    } else {
        db = openOdbc(QString::fromLatin1(kMainConnection), qEnvironmentVariable("TAS_TEST_DSN", QStringLiteral("tasunet")), &error);
        if (db.isValid())
            exec(db, QStringLiteral("SET search_path TO %1").arg(target));
    }
    ASSERT_TRUE(db.isValid()) << error.toStdString();
    MonthEndClose close(db);
    // A short pause before each statement spreads the close over some milliseconds.
    close.setStatementHook([](int) { QThread::usleep(1500); });
    fputs("go\n", stdout);
    fflush(stdout);
    const CloseOutcome out = close.run("200303", false);
    EXPECT_EQ(out.status, CloseOutcome::Status::Closed);
}

TEST_P(MonthEndCloseTest, AKilledCloseLeavesTheDatabaseBeforeOrAfter)
{
    fillCloseFixture(db(), "200303", "200303");
    const QString before = databaseSnapshot(db());
    const QString copy = writeDatabaseCopy(db(), folder(), "start");
    ASSERT_EQ(MonthEndClose(db()).run("200303", false).status, CloseOutcome::Status::Closed);
    const QString after = databaseSnapshot(db());
    restoreDatabaseCopy(db(), copy);
    ASSERT_EQ(databaseSnapshot(db()), before);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAS_CLOSE_CHILD_ENGINE", engine() == Engine::SQLite ? "SQLite" : "PostgreSQL");
    env.insert("TAS_CLOSE_CHILD_TARGET", engine() == Engine::SQLite
                                             ? QDir(folder()).filePath(QString::fromLatin1(kMainDatabaseFile))
                                             : scalar(db(), "SELECT current_schema()").toString());
    int sawBefore = 0, sawAfter = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=CloseChild.DISABLED_Run"});
        ASSERT_TRUE(child.waitForStarted());
        while (!child.readAllStandardOutput().contains("go") && child.state() == QProcess::Running)
            child.waitForReadyRead(5000);
        QThread::usleep(QRandomGenerator::global()->bounded(60000));
        child.kill();
        child.waitForFinished();
        QSqlDatabase conn = db();
        QString error;
        ASSERT_TRUE(reopenConnection(conn, &error)) << error.toStdString();
        if (engine() == Engine::PostgreSQL)
            exec(conn, QStringLiteral("SET search_path TO %1").arg(env.value("TAS_CLOSE_CHILD_TARGET")));
        const QString now = databaseSnapshot(db());
        ASSERT_TRUE(now == before || now == after) << "round " << round;
        (now == before ? sawBefore : sawAfter)++;
        // Also after a rollback: PostgreSQL's identity sequences do not roll back.
        restoreDatabaseCopy(db(), copy);
    }
    // Not a timing requirement, only a note of where the kills landed.
    RecordProperty("killed_before", sawBefore);
    RecordProperty("killed_after", sawAfter);
}

TAS_BOTH_ENGINES(MonthEndCloseTest);

// A database file with a damaged page: the close refuses it before its copy, names
// the damage with the advice to bring back a copy from data/ (not tas-setup, which
// repairs nothing), and no copy of the damage is kept under the month's name. (The
// server's pages are not the client's to check: the sound database on both engines
// is closed and copied by the tests above.)
TEST(DamagedDatabase, IsNeitherClosedNorKeptAsTheMonthsCopy)
{
    tas::test::TestDatabase t(Engine::SQLite);
    ASSERT_TRUE(t.ok()) << t.why().toStdString();
    fillCloseFixture(t.db(), "200303", "200303");
    tas::test::growWithRows(t.db());
    tas::test::damageMiddlePage(QDir(t.folder()).filePath(QString::fromLatin1(kMainDatabaseFile)));
    const QString data = QDir(t.folder()).filePath("data");
    auto said = [&](const QString &message) {
        for (const QString &part : {QStringLiteral("已经损坏"), QStringLiteral("tas-restore"), data})
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("tas-setup"))) << message.toStdString();
    };
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with its copy" : "without a copy");
        MonthEndClose close(t.db());
        int statements = 0;
        close.setStatementHook([&](int) { ++statements; });
        const CloseOutcome out = close.run("200303", backup);
        EXPECT_EQ(out.status, CloseOutcome::Status::Damaged) << out.message.toStdString();
        said(out.message);
        EXPECT_TRUE(out.message.contains(QStringLiteral("月度初始化没有执行"))) << out.message.toStdString();
        EXPECT_FALSE(out.technical.isEmpty());
        EXPECT_EQ(statements, 0);
        EXPECT_TRUE(out.backupPath.isEmpty());
    }
    // The copy the window takes on every press.
    try {
        takeMonthCopy(t.db(), data, "200303");
        ADD_FAILURE() << "copy written";
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbCause::NotADatabase);
        said(e.message());
        EXPECT_FALSE(e.technical().isEmpty());
    }
    EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Any statement that meets the damage gives the same advice.
    try {
        scalar(t.db(), "SELECT COUNT(*) FROM CSB WHERE sm <> ''");
        ADD_FAILURE() << "the damaged page was read";
    } catch (const DbError &e) {
        EXPECT_EQ(e.cause(), DbCause::NotADatabase);
        EXPECT_TRUE(e.message().contains(QStringLiteral("tas-restore"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("tas-setup"))) << e.message().toStdString();
    }
}

// The restore command on a copy: nothing without --yes, the copy's rows with it.
TEST(RestoreCommand, BringsACopyBackOnlyWhenConfirmed)
{
    tas::test::TestDatabase t(Engine::SQLite);
    ASSERT_TRUE(t.ok());
    fillCloseFixture(t.db(), "200303", "200303");
    const QString before = databaseSnapshot(t.db());
    // A crashed copy's leftover is cleared by the next copy.
    QDir(t.folder()).mkdir("data");
    QFile stale(QDir(t.folder()).filePath("data/.db200303.1234.part"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    MonthEndClose close(t.db());
    const CloseOutcome out = close.run("200303", true);
    ASSERT_EQ(out.status, CloseOutcome::Status::Closed);
    EXPECT_FALSE(stale.exists());
    const QString after = databaseSnapshot(t.db());

    QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
    const QString tool = stage + "/tas-restore";
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(60000);
        return p.exitCode();
    };
    EXPECT_EQ(run({"--folder", t.folder(), out.backupPath}), 2);
    EXPECT_EQ(databaseSnapshot(t.db()), after);
    EXPECT_EQ(run({"--folder", t.folder(), "--yes", out.backupPath}), 0);
    // The database file was replaced: the program starts again on the new one.
    QSqlDatabase conn = t.db();
    QString error;
    ASSERT_TRUE(reopenConnection(conn, &error)) << error.toStdString();
    EXPECT_EQ(databaseSnapshot(t.db()), before);
    EXPECT_EQ(run({"--folder", t.folder(), "--yes", t.folder() + "/data/none.sqlite"}), 1);
}
