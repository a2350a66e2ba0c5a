// A failure escaping any handler of a window (a button's slot, a key handler, a timer)
// is shown once in Chinese, without SQL, its details are logged owner-only in the
// program folder, and the program goes on.
#include "core/files.h"
#include "db/db.h"
#include "recorders.h"
#include "ui/application.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tas;

namespace {

// A box whose key handler runs the given action.
class ThrowingBox : public QLineEdit
{
public:
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (onKey)
            onKey();
        QLineEdit::keyPressEvent(e);
    }
};

enum class Where { Slot, KeyHandler, Timer };

struct FailureCase {
    const char *name;
    Where where;
    std::function<void()> fail;
    QString cause;    // the user's words expected in the message
    QString detail;   // expected in the log
};

const QString kStatement = QStringLiteral("INSERT INTO bma (bm) VALUES (?)");

} // namespace

TEST(ErrorPolicy, EveryHandlersFailureIsShownInChineseAndLogged)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    const FailureCase cases[] = {
        {"duplicate key from a button", Where::Slot,
         [] { throw DbError(DbCause::Duplicate, QStringLiteral("UNIQUE constraint failed: bma.bm"), kStatement); },
         causeText(DbCause::Duplicate), kStatement},
        {"disk full from a key handler", Where::KeyHandler,
         [] { throw DbError(DbCause::DiskFull, QStringLiteral("database or disk is full"), kStatement); },
         causeText(DbCause::DiskFull), QStringLiteral("database or disk is full")},
        {"workbook from a timer", Where::Timer,
         [] { throw WorkbookError(QStringLiteral("工作表部件 xl/worksheets/sheet1.xml 没有单元格数据（sheetData）")); },
         QStringLiteral("报表工作簿文件出错"), QStringLiteral("sheetData")},
        {"anything else from a button", Where::Slot, [] { throw std::logic_error("index out of range"); },
         QStringLiteral("程序内部错误"), QStringLiteral("index out of range")},
        {"not even an exception class", Where::Slot, [] { throw 42; }, QStringLiteral("程序内部错误"),
         QStringLiteral("unknown exception")},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageRecorder messages;
        QWidget window;
        QPushButton button(QStringLiteral("保存"), &window);
        ThrowingBox box;
        box.setParent(&window);
        int clicks = 0;
        bool armed = true;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            if (armed && c.where == Where::Slot)
                c.fail();
        });
        box.onKey = [&] {
            if (armed && c.where == Where::KeyHandler)
                c.fail();
        };
        window.show();
        switch (c.where) {
        case Where::Slot:
            QTest::mouseClick(&button, Qt::LeftButton);
            break;
        case Where::KeyHandler:
            QTest::keyClick(&box, Qt::Key_A);
            break;
        case Where::Timer:
            QTimer::singleShot(0, &window, [&] { c.fail(); });
            QTest::qWait(20);
            break;
        }
        ASSERT_EQ(messages.messages().size(), 1);
        const Message &m = messages.last();
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_TRUE(m.text.startsWith(c.cause)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QString::fromLatin1(kErrorLogFile))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QLatin1String("INSERT"))) << m.text.toStdString();

        QFile log(QDir(dir.path()).filePath(QString::fromLatin1(kErrorLogFile)));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(c.detail));
        EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                  QFileDevice::Permissions());

        // The program goes on: the same button works afterwards.
        armed = false;
        const int before = clicks;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(clicks, before + 1);
        EXPECT_EQ(messages.messages().size(), 1);
    }
    setProgramFolder(QString());
}

TEST(ErrorPolicy, AFailureWhileTheMessageIsUpIsLoggedNotShownAgain)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    test::MessageRecorder messages;
    QPushButton button(QStringLiteral("保存"));
    int failures = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++failures;
        throw DbError(DbCause::Busy, QStringLiteral("database is locked #%1").arg(failures), kStatement);
    });
    // While the first message is up, the failing handler runs again (as a repaint would).
    messages.onMessage([&](const Message &) {
        if (failures < 3)
            QTest::mouseClick(&button, Qt::LeftButton);
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(failures, 2);
    ASSERT_EQ(messages.messages().size(), 1);
    QFile log(QDir(dir.path()).filePath(QString::fromLatin1(kErrorLogFile)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("#1")) && logged.contains(QStringLiteral("#2"))) << logged.toStdString();
    setProgramFolder(QString());
}

TEST(OwnerOnlyFiles, WhatTheProgramCreatesOnlyItsOwnerReads)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    const QDir d(dir.path());
    ASSERT_TRUE(QDir().mkpath(d.filePath(QStringLiteral("社会保险报表打印/月报"))));
    {
        QFile f(d.filePath(QStringLiteral("社会保险报表打印/个人信息.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(appendToErrorLog(QStringLiteral("测试"), QStringLiteral("details")));
    {
        QString error;
        QSqlDatabase db = openSqlite(QStringLiteral("t_owner"), d.filePath(QStringLiteral("DB.sqlite")), true, &error);
        ASSERT_TRUE(db.isValid()) << error.toStdString();
        exec(db, QStringLiteral("CREATE TABLE t (k TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t_owner"));
    // A report filled from a template of the staged program folder.
    {
        Workbook book(QDir(qEnvironmentVariable("TAS_STAGE_DIR")).filePath(QStringLiteral("print/grbxx.xlsx")));
        book.save(d.filePath(QStringLiteral("社会保险报表打印/个人信息报表.xlsx")));
    }
    for (const char *made : {"社会保险报表打印", "社会保险报表打印/月报", "社会保险报表打印/个人信息.xlsx",
                             "社会保险报表打印/个人信息报表.xlsx", "tas-errors.log", "DB.sqlite"}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(d.filePath(QString::fromUtf8(made))).constData(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 077, 0u) << made;
    }
    setProgramFolder(QString());
}
