// The month-end close window driven offscreen: who may use it, its questions before
// the close, its progress lines, and what it shows when the close is refused or fails.
#include "monthly/period.h"
#include "close_fixture.h"
#include "core/files.h"
#include "core/globals.h"
#include "damaged_file.h"
#include "failing_copy_files.h"
#include "monthly/month_end_close.h"
#include "monthly/windows/xtcs.h"
#include "recorders.h"
#include "test_database.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::fillCloseFixture;

class XtcsWindow : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_user = "SYSTEM";
    }
    void TearDown() override
    {
        g_user.clear();
        DbTest::TearDown();
    }
    xtcs *open()
    {
        auto *w = static_cast<xtcs *>(windowInstance("xtcs"));
        w->load();
        w->show();
        QApplication::processEvents();
        return w;
    }
    QString label(QWidget *w, int n) { return w->findChild<QLabel *>(QStringLiteral("Label%1").arg(n))->text(); }
    QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QStringList dataFiles() { return QDir(QDir(folder()).filePath("data")).entryList(QDir::Files); }
};

TEST_P(XtcsWindow, OnlyTheAdministratorMayUseIt)
{
    fillCloseFixture(db(), "200303", "200303");
    g_user = "guest";
    test::MessageRecorder rec;
    xtcs *w = open();
    ASSERT_EQ(rec.texts(), QStringList({"只有系统管理员才能进行月度初始化！"}));
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(monthly::currentPeriod(db()), "200303");
}

TEST_P(XtcsWindow, EnterOnConfirmClosesTheMonthAndShowsTheCopy)
{
    fillCloseFixture(db(), "200303", "200303");
    test::MessageRecorder rec;
    xtcs *w = open();
    EXPECT_EQ(w->findChild<QLabel *>("old")->text(), "200303");
    EXPECT_EQ(label(w, 7), "月度初始化 将完成以下任务               ");
    ASSERT_TRUE(button(w, "Command1")->hasFocus());
    QTest::keyClick(button(w, "Command1"), Qt::Key_Return);
    // Changes exist: one question, then the completion with the path of the copy.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].text, "确实需要月度初始化吗？");
    EXPECT_EQ(rec.messages()[0].title, "系统初始");
    EXPECT_TRUE(rec.last().text.endsWith(QDir::toNativeSeparators(QDir(folder()).filePath("data/db200303.sqlite"))))
        << rec.last().text.toStdString();
    EXPECT_EQ(monthly::currentPeriod(db()), "200304");
    EXPECT_EQ(label(w, 7), "当月变更数据备份已完成！");
    EXPECT_EQ(label(w, 13), "系统新年月：200304");
    EXPECT_EQ(label(w, 17), "当月结算数据（单位）已清空！");
    // The close's own copy is the month's copy: no second one.
    EXPECT_EQ(dataFiles(), QStringList({"db200303.sqlite"}));
    EXPECT_FALSE(button(w, "Command1")->isEnabled());
    EXPECT_TRUE(button(w, "Command2")->hasFocus());
    QTest::keyClick(button(w, "Command2"), Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
}

TEST_P(XtcsWindow, CannotBeClosedWhileTheCloseRuns)
{
    fillCloseFixture(db(), "200303", "200303");
    test::MessageRecorder rec;
    xtcs *w = open();
    // Runs while the close paints its first progress line.
    QStringList seen;
    QTimer::singleShot(0, w, [&] {
        seen << monthly::currentPeriod(db()).value_or(QString());
        w->reject();
        w->close();
        seen << (w->isVisible() ? "visible" : "closed");
    });
    button(w, "Command1")->click();
    EXPECT_EQ(seen, QStringList({"200303", "visible"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(monthly::currentPeriod(db()), "200304");
    w->reject();
    EXPECT_FALSE(w->isVisible());
}

TEST_P(XtcsWindow, AnswersNoChangeNothingButTakeTheCopyOfTheMonth)
{
    struct Case { bool withChanges; QList<MsgAnswer> answers; int questions; };
    const Case cases[] = {
        {true, {MsgAnswer::No}, 1},
        {false, {MsgAnswer::No}, 1},
        {false, {MsgAnswer::Yes, MsgAnswer::No}, 2},
    };
    fillCloseFixture(db(), "200303", "200303");
    for (const Case &c : cases) {
        if (!c.withChanges)
            exec(db(), "DELETE FROM BGLSB");
        const QString before = test::databaseSnapshot(db());
        test::MessageRecorder rec;
        for (MsgAnswer a : c.answers)
            rec.answer(a);
        xtcs *w = open();
        button(w, "Command1")->click();
        ASSERT_EQ(rec.messages().size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(rec.last().text, "当前月无变更记录，确实需要月度初始化吗？");
        }
        EXPECT_EQ(test::databaseSnapshot(db()), before);
        // The copy named after the month shown, taken at the first press only.
        EXPECT_EQ(dataFiles(), QStringList({"db200303.sqlite"}));
        EXPECT_FALSE(button(w, "Command1")->isEnabled());
        EXPECT_TRUE(button(w, "Command2")->isEnabled());
        w->reject();
    }
}

TEST_P(XtcsWindow, TheDecemberNoticeComesBeforeAnyChange)
{
    fillCloseFixture(db(), "200312", "200312");
    test::MessageRecorder rec;
    QStringList periodAtMessage;
    rec.onMessage([&](const Message &) { periodAtMessage << monthly::currentPeriod(db()).value_or(QString()); });
    xtcs *w = open();
    button(w, "Command1")->click();
    ASSERT_GE(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[1].text, "当前月份是200312将生成年度工资总额清算表！");
    EXPECT_EQ(rec.messages()[1].title, "特别提示");
    EXPECT_EQ(rec.messages()[1].icon, MsgIcon::None);
    EXPECT_EQ(periodAtMessage.mid(0, 2), QStringList({"200312", "200312"}));
    EXPECT_EQ(monthly::currentPeriod(db()), "200401");
}

TEST_P(XtcsWindow, AFailedCloseMarksItsLinesUndone)
{
    fillCloseFixture(db(), "200303", "200303");
    xtcs *w = open();
    // The settlement table is gone: the close fails at its settlement archive, after
    // three lines were reported.
    exec(db(), engine() == Engine::SQLite ? "DROP TABLE sbbmx" : "DROP TABLE sbbmx CASCADE");
    test::MessageRecorder rec;
    button(w, "Command1")->click();
    // The cause in the user's words, and where the details were logged.
    EXPECT_EQ(rec.last().text, QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n") + causeText(DbCause::Other)
                                   + QStringLiteral("\n详细情况已记入日志文件 %1。")
                                         .arg(QDir::toNativeSeparators(programPath(QString::fromLatin1(kErrorLogFile)))));
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(label(w, 7), "当月变更数据备份已完成！（已撤销）");
    EXPECT_EQ(label(w, 9), "当月结算数据备份已完成！（已撤销）");
    EXPECT_EQ(label(w, 10), "");
    EXPECT_EQ(monthly::currentPeriod(db()), "200303");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM bgbak").toInt(), 0);
    EXPECT_TRUE(button(w, "Command2")->isEnabled());
}

// When the log of failures cannot be written either (the cause may be the same, a
// full disk or a read-only folder), the message still names the cause.
TEST_P(XtcsWindow, TheCauseIsShownAlsoWhenTheLogCannotBeWritten)
{
    fillCloseFixture(db(), "200303", "200303");
    ASSERT_TRUE(QDir().mkpath(programPath(QString::fromLatin1(kErrorLogFile)))); // a folder where the log should be
    xtcs *w = open();
    const bool sqlite = engine() == Engine::SQLite;
    exec(db(), sqlite ? "PRAGMA query_only = ON" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    test::MessageRecorder rec;
    button(w, "Command1")->click();
    exec(db(), sqlite ? "PRAGMA query_only = OFF" : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.last().text,
              QStringLiteral("月度初始化没有完成，数据库已保持初始化之前的状态。\n") + causeText(DbCause::ReadOnly));
    EXPECT_EQ(monthly::currentPeriod(db()), "200303");
    w->reject();
}

// A copy that cannot be written says why, at the close and at the copy a press that
// closes nothing takes, also when the log cannot be written for the same cause.
TEST_P(XtcsWindow, AFailedCopyShowsItsCause)
{
    fillCloseFixture(db(), "200303", "200303");
    ASSERT_TRUE(QDir().mkpath(programPath(QString::fromLatin1(kErrorLogFile)))); // a folder where the log should be
    const QString data = QDir::toNativeSeparators(QDir(folder()).filePath("data"));
    const QString full = QStringLiteral("磁盘已满，备份没有写成。请腾出磁盘空间后再试。");
    const test::FailingCopyFiles failing(test::FailingCopyFiles::Failure::DiskFull);
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        test::MessageRecorder rec;
        rec.answer(answer);
        xtcs *w = open();
        button(w, "Command1")->click();
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_EQ(rec.last().text, answer == MsgAnswer::Yes
                                       ? QStringLiteral("无法备份数据库到 %1，月度初始化没有执行。\n").arg(data) + full
                                       : QStringLiteral("无法备份数据库到 %1。\n").arg(data) + full);
        EXPECT_EQ(monthly::currentPeriod(db()), "200303");
        EXPECT_EQ(dataFiles(), QStringList());
        w->reject();
    }
}

TEST_P(XtcsWindow, APeriodClosedElsewhereIsRefused)
{
    fillCloseFixture(db(), "200303", "200303");
    xtcs *w = open();
    exec(db(), "UPDATE CSB SET Val = '200304' WHERE cs = 'ny'");
    test::MessageRecorder rec;
    button(w, "Command1")->click();
    EXPECT_TRUE(rec.last().text.startsWith("当前年月已是 200304")) << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM BGLSB").toInt(), 2);
    // The press still ends with the copy named after the month shown at load.
    EXPECT_EQ(dataFiles(), QStringList({"db200303.sqlite"}));
}

TAS_BOTH_ENGINES(XtcsWindow);

// A database file with a damaged page: one warning names the damage, whatever the
// answer, and no copy of it is kept. (Only a file's pages can be damaged so.)
class XtcsDamagedDatabase : public XtcsWindow {};

TEST_P(XtcsDamagedDatabase, NamesTheDamageOnceAndKeepsNoCopy)
{
    fillCloseFixture(db(), "200303", "200303");
    test::growWithRows(db());
    test::damageMiddlePage(QDir(folder()).filePath(QString::fromLatin1(kMainDatabaseFile)));
    const QString data = QDir::toNativeSeparators(QDir(folder()).filePath("data"));
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        test::MessageRecorder rec;
        rec.answer(answer);
        xtcs *w = open();
        button(w, "Command1")->click();
        QStringList warnings;
        for (const Message &m : rec.messages())
            if (m.icon == MsgIcon::Exclamation)
                warnings << m.text;
        ASSERT_EQ(warnings.size(), 1) << warnings.join("\n---\n").toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("已经损坏"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("tas-restore"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(data)) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(kErrorLogFile))) << warnings[0].toStdString();
        EXPECT_EQ(dataFiles(), QStringList());
        w->reject();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, XtcsDamagedDatabase, ::testing::Values(Engine::SQLite), tas::test::engineName);
