// The settlement windows offscreen: messages through the recording seam, the Enter
// chains, what the buttons write and print.
#include "code_window_driver.h"
#include "monthly/period.h"
#include "settlement/apportionment.h"
#include "settlement/unit_settlement.h"
#include "settlement/windows/DWJE.h"
#include "settlement/windows/ZH_MX.h"
#include "settlement/windows/sb_mx.h"
#include "ui/busy.h"
#include "ui/data_grid.h"
#include "workbook/print.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace tas;
using namespace tas::test;

namespace {

void installation(const QSqlDatabase &db)
{
    reference::seedInstallation(db, QDate(2026, 3, 15));
    exec(db, "UPDATE CSB SET Val = '202603' WHERE cs = 'ny'");
    exec(db, "INSERT INTO DWB (DWBM, dwmc) VALUES ('001', '一分厂'), ('002', '二分厂')");
    exec(db, "INSERT INTO grb_d (gh, xm, pjgz, yld, eld, SYD, bybz, dwbm) VALUES"
             " ('1', '张三', '200', '16', '4', '1', '1', '001'), ('2', '李四', '234.5', '18.8', '4.7', '1.2', '1', '001'),"
             " ('3', '王五', '813', '65', '16.3', '4.1', '1', '002')");
}

QString labelText(QWidget &w, const char *name)
{
    auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

class ZhMxWindow : public WindowTest<ZH_MX>
{
protected:
    void seed() override
    {
        installation(db());
        settlement::rebuildApportionment(db(), "202603");
    }
    DataGrid *grid() { return control<DataGrid>(*w, "DataGrid1"); }
    // Types into a cell of the grid as a user does, ending with Enter.
    void typeIntoCell(int row, int column, const QString &text, Qt::Key end = Qt::Key_Return)
    {
        DataGrid *g = grid();
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, column));
        QTest::keyClick(g, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, g);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, end);
        QCoreApplication::processEvents();
    }
    QString adjustment(const char *gh) { return scalar(db(), "SELECT TZ_YB FROM grb_fz WHERE gh = ?", {QString(gh)}).toString(); }
};

TEST_P(ZhMxWindow, AnAdjustmentIsStoredInItsRowAndEnterRecalculates)
{
    EXPECT_EQ(labelText(*w, "yl1"), "280.8");
    EXPECT_EQ(labelText(*w, "yl2"), "280.8");
    EXPECT_FALSE(control<QLabel>(*w, "j1")->isVisible());
    typeIntoCell(0, 7, "0.5");
    EXPECT_EQ(adjustment("1"), "0.5");
    EXPECT_EQ(adjustment("2"), "");
    EXPECT_EQ(labelText(*w, "yl2"), "281.3");
    EXPECT_EQ(labelText(*w, "yl1"), "280.8");
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_TRUE(control<QLabel>(*w, "j1")->isVisible());
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(control<QLabel>(*w, "j2")->isVisible());
    EXPECT_FALSE(control<QLabel>(*w, "j1")->isVisible());
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(control<QLabel>(*w, "j1")->isVisible());
    EXPECT_TRUE(rec.messages().isEmpty());
}

// An adjustment ended by Down or Tab is stored as one ended by Enter, and the adjusted
// totals follow it at once.
TEST_P(ZhMxWindow, TheAdjustedTotalsFollowAnAdjustmentWhateverKeyEndsIt)
{
    const std::pair<Qt::Key, const char *> ends[] = {{Qt::Key_Down, "281.3"}, {Qt::Key_Tab, "281.8"}};
    for (const auto &[key, total] : ends) {
        typeIntoCell(key == Qt::Key_Down ? 0 : 1, 7, "0.5", key);
        EXPECT_EQ(labelText(*w, "yl2"), total) << key;
        EXPECT_EQ(labelText(*w, "yl1"), "280.8") << key;
    }
    EXPECT_EQ(adjustment("1"), "0.5");
    EXPECT_EQ(adjustment("2"), "0.5");
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(ZhMxWindow, AnAdjustmentIsStoredAndShownAsTheNumberTyped)
{
    struct Case { const char *typed; const char *stored; };
    const Case cases[] = {{"12.", "12"}, {"-0", "0"}, {"0012.50", "12.5"}, {"12\t", "12"}, {".5", "0.5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeIntoCell(0, 7, QString::fromUtf8(c.typed));
        EXPECT_EQ(adjustment("1"), QString::fromUtf8(c.stored));
        EXPECT_EQ(grid()->value(0, 7).toString(), QString::fromUtf8(c.stored));
    }
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_P(ZhMxWindow, TypedTextThatIsNotAnAmountIsRefusedAndTheOldValueKept)
{
    for (const QString &typed : {QStringLiteral("1,000"), QStringLiteral("12abc")}) {
        rec.clear();
        typeIntoCell(1, 7, typed);
        ASSERT_EQ(rec.messages().size(), 1) << typed.toStdString();
        EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rec.last().text.contains("调整金额必须是数字")) << rec.last().text.toStdString();
        EXPECT_EQ(adjustment("2"), "");
        EXPECT_EQ(grid()->value(1, 7).toString(), "");
    }
}

TEST_P(ZhMxWindow, TheRowSelectorRereadsOnceWithItsMessage)
{
    grid()->selectRow(2);
    emit grid()->verticalHeader()->sectionClicked(2);
    ASSERT_EQ(rec.texts(), QStringList{"重新 汇总！"});
    EXPECT_EQ(rec.last().title, "提示信息");
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    // Moving the cursor between cells shows nothing.
    grid()->setCurrentIndex(grid()->model()->index(1, 3));
    EXPECT_EQ(rec.messages().size(), 1);
}

TEST_P(ZhMxWindow, RebuildAsksBeforeDiscardingAdjustments)
{
    typeIntoCell(0, 7, "0.5");
    rec.answer(MsgAnswer::No);
    control<QPushButton>(*w, "Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(adjustment("1"), "0.5");
    rec.clear();
    rec.answer(MsgAnswer::Yes);
    control<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(rec.texts().last(), "计算已完成！");
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(adjustment("1"), "");
    EXPECT_EQ(grid()->rowCount(), 3);
    // The totals are those of the rebuilt table at once, without the adjustment.
    EXPECT_EQ(labelText(*w, "yl2"), "280.8");
}

// The rebuild and the reading of its rows run as busy work: the wait cursor, input
// dropped; the question before it is asked, and the message after it shown, with the
// window at rest.
TEST_P(ZhMxWindow, TheRebuildShowsItselfBusy)
{
    typeIntoCell(0, 7, "0.5");
    QList<bool> busyAtMessage;
    rec.onMessage([&](const Message &) { busyAtMessage << BusyWork::active(); });
    QList<Qt::CursorShape> cursorAtRead;
    QObject::connect(grid()->model(), &QAbstractItemModel::modelReset, w.get(), [&] {
        cursorAtRead << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    control<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList({"本月已有1人的手工调整，重新分解到个人将清除这些调整。确实需要重新分解吗？", "计算已完成！"}));
    EXPECT_EQ(busyAtMessage, QList<bool>({false, false}));
    ASSERT_FALSE(cursorAtRead.isEmpty());
    EXPECT_EQ(cursorAtRead.last(), Qt::WaitCursor);
    EXPECT_FALSE(BusyWork::active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// "计算已完成！" comes when the work is done: the rebuilt grids and totals are shown
// by then. An Escape pressed while the work runs is dropped, as in every wait, and
// closes neither the message unread nor the window; one pressed once the message is
// answered closes the window.
TEST_P(ZhMxWindow, TheRebuildSaysItIsDoneOnceTheGridsAndTotalsAreShown)
{
    typeIntoCell(0, 7, "0.5");
    ASSERT_EQ(labelText(*w, "yl2"), "281.3");
    const auto postEscape = [this] {
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    };
    QMetaObject::Connection duringTheWork =
        QObject::connect(grid()->model(), &QAbstractItemModel::modelReset, w.get(), postEscape);
    QStringList shownAtDone;
    rec.onMessage([&](const Message &m) {
        if (m.text != QStringLiteral("计算已完成！"))
            return;
        shownAtDone << labelText(*w, "yl2") << grid()->value(0, 7).toString() << labelText(*w, "yl1");
        QObject::disconnect(duringTheWork);
        postEscape();
    });
    control<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(rec.texts().last(), "计算已完成！");
    EXPECT_EQ(shownAtDone, QStringList({"280.8", "", "280.8"}));
    EXPECT_TRUE(w->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
}

// A base stored before typed amounts were checked whose sums are beyond the largest
// number: the rebuild is refused naming the sum before it is committed, the
// apportionment and the totals on screen stay as they were.
TEST_P(ZhMxWindow, ARebuildWhoseSumIsBeyondTheLargestNumberWritesNothing)
{
    exec(db(), "UPDATE grb_d SET pjgz = '1e308'");
    control<QPushButton>(*w, "Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(" / ").toStdString();
    EXPECT_TRUE(rec.last().text.startsWith(
        QStringLiteral("pjgz 的金额合计超出了数值范围，操作未完成。请检查 pjgz 中是否有过大的金额。")))
        << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT pjgz FROM grb_fz WHERE gh = '2'").toString(), "234.5");
    EXPECT_EQ(labelText(*w, "pjgz"), "1247.5");
    EXPECT_EQ(labelText(*w, "yl1"), "280.8");
    EXPECT_EQ(grid()->value(0, 4).toString(), "200");
}

TEST_P(ZhMxWindow, RebuildWithoutAPeriodIsRefused)
{
    exec(db(), "DELETE FROM CSB WHERE cs = 'ny'");
    w->load();
    control<QPushButton>(*w, "Command1")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains("当前年月")) << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM grb_fz WHERE bgny = '202603'").toInt(), 3);
}

TEST_P(ZhMxWindow, AfterTheMonthClosedElsewhereNothingIsWritten)
{
    exec(db(), "UPDATE CSB SET Val = '202604' WHERE cs = 'ny'");
    typeIntoCell(0, 7, "0.5");
    EXPECT_EQ(rec.texts(), QStringList{monthly::periodChangedNotice()});
    EXPECT_EQ(adjustment("1"), "");
    EXPECT_EQ(grid()->value(0, 7).toString(), "");
    rec.clear();
    control<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(rec.texts(), QStringList{monthly::periodChangedNotice()});
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM grb_fz WHERE bgny = '202603'").toInt(), 3);
}

TAS_BOTH_ENGINES(ZhMxWindow);

class DwjeWindow : public WindowTest<DWJE>
{
protected:
    void seed() override { installation(db()); }
};

TEST_P(DwjeWindow, SavesOnlyToTheUnitLookedUp)
{
    auto *save = control<QPushButton>(*w, "Csave");
    EXPECT_FALSE(save->isEnabled());
    typeAndEnter(*w, "Textdwbm", "009");
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), "     没有该单位！！！！");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(focusName(), "Textdwbm");
    typeAndEnter(*w, "Textdwbm", "001");
    EXPECT_EQ(control<QLineEdit>(*w, "Text1")->text(), "0");
    EXPECT_EQ(focusName(), "Text2");
    EXPECT_TRUE(save->isEnabled());
    // Changing the code box withdraws the save until the next look-up.
    control<QLineEdit>(*w, "Textdwbm")->setText("002");
    EXPECT_FALSE(save->isEnabled());
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text2", "1,000");
    EXPECT_EQ(focusName(), "Csave");
    QTest::keyClick(save, Qt::Key_Return);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains("本月新增必须是数字"));
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM DWje").toInt(), 0);
    rec.clear();
    control<QLineEdit>(*w, "Text2")->setText("1000");
    control<QLineEdit>(*w, "Text4")->setText("备注");
    save->click();
    EXPECT_EQ(rec.texts(), QStringList{"数据已保存!"});
    EXPECT_EQ(rec.last().title, "提示 ");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(focusName(), "Command1");
    EXPECT_EQ(scalar(db(), "SELECT dwbm || '|' || byxz || '|' || qtzcbz || '|' || bgny FROM DWje").toString(),
              "001|1000|备注|202603");
}

// A unit code handed over at once by a Chinese input method, after an ideographic blank
// and in full width, is looked up as the code it reads.
TEST_P(DwjeWindow, ACodeTypedThroughAChineseInputMethodIsLookedUp)
{
    auto *code = control<QLineEdit>(*w, "Textdwbm");
    code->setFocus();
    commitText(QStringLiteral("　００１"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), "001");
    EXPECT_EQ(control<QLineEdit>(*w, "Text1")->text(), "0");
    EXPECT_EQ(focusName(), "Text2");
    EXPECT_TRUE(control<QPushButton>(*w, "Csave")->isEnabled());
}

TEST_P(DwjeWindow, AfterTheMonthClosedElsewhereTheAccountIsNotWritten)
{
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text2", "1000");
    exec(db(), "UPDATE CSB SET Val = '202604' WHERE cs = 'ny'");
    control<QPushButton>(*w, "Csave")->click();
    EXPECT_EQ(rec.texts(), QStringList{monthly::periodChangedNotice()});
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM DWje").toInt(), 0);
}

TAS_BOTH_ENGINES(DwjeWindow);

class SbMxWindow : public WindowTest<sb_mx>
{
protected:
    QTemporaryDir tools;
    PrintTools saved = printTools();
    void seed() override
    {
        installation(db());
        settlement::rebuildApportionment(db(), "202603");
        QString stage = qEnvironmentVariable("TAS_STAGE_DIR");
        if (stage.isEmpty())
            stage = QCoreApplication::applicationDirPath() + "/../stage";
        QDir(folder()).mkdir("print");
        QFile::copy(stage + "/print/单位表2.xlsx", folder() + "/print/单位表2.xlsx");
        // LibreOffice stands in by a script that converts every workbook given and
        // counts its runs; lp notes the titles in the order they come.
        script("soffice", "#!/bin/sh\necho run >> \"" + tools.filePath("runs") + "\"\nout=\nfor a; do\n"
                          "  if [ \"$prev\" = --outdir ]; then out=\"$a\"; fi; prev=\"$a\"\ndone\n"
                          "for a; do case \"$a\" in *.xlsx) n=$(basename \"$a\" .xlsx); printf '%%PDF' > \"$out/$n.pdf\";; esac; done\n");
        script("lp", "#!/bin/sh\necho \"$2\" >> \"" + tools.filePath("printed") + "\"\n");
        script("lp-refusing", "#!/bin/sh\nexit 1\n");
        PrintTools t;
        t.soffice = tools.filePath("soffice");
        t.lp = tools.filePath("lp");
        setPrintTools(t);
    }
    void TearDown() override
    {
        setPrintTools(saved);
        WindowTest<sb_mx>::TearDown();
    }
    void script(const QString &name, const QString &text)
    {
        QFile f(tools.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList lines(const char *file)
    {
        QFile f(tools.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_P(SbMxWindow, OpensWithTheFirstUnitPreviewedAndThePrintsDisabled)
{
    EXPECT_EQ(labelText(*w, "dwbm"), "001");
    EXPECT_EQ(labelText(*w, "dwmc"), "   一分厂");
    EXPECT_EQ(labelText(*w, "yl3"), "22.5");
    EXPECT_EQ(labelText(*w, "jfrs"), "2");
    EXPECT_EQ(labelText(*w, "yl5"), "97.8");
    EXPECT_FALSE(control<QPushButton>(*w, "Command1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*w, "Command3")->isEnabled());
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 0);
}

TEST_P(SbMxWindow, GenerationAsksBeforeUsingAnotherMonthsApportionment)
{
    exec(db(), "UPDATE grb_fz SET bgny = '202602'");
    rec.answer(MsgAnswer::No);
    control<QPushButton>(*w, "Command4")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.contains("202602")) << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 0);
    rec.clear();
    rec.answer(MsgAnswer::Yes);
    control<QPushButton>(*w, "Command4")->click();
    EXPECT_EQ(rec.texts().last(), "单位报表已生成！报表可打印！");
    EXPECT_EQ(rec.last().title, "数据存盘....");
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 2);
    EXPECT_EQ(labelText(*w, "dwbm"), "002");
    EXPECT_TRUE(control<QPushButton>(*w, "Command3")->isEnabled());
}

TEST_P(SbMxWindow, PrintingAllUnitsRunsLibreOfficeOnceInUnitOrderAndNamesSkippedUnits)
{
    control<QPushButton>(*w, "Command4")->click();
    exec(db(), "INSERT INTO DWB (DWBM, dwmc) VALUES ('000', '新单位')"); // added after the generation
    rec.clear();
    // The run is busy work from its first workbook to its last message (wait cursor,
    // input held back).
    QList<bool> busyAtMessage;
    rec.onMessage([&](const Message &) { busyAtMessage << BusyWork::active(); });
    control<QPushButton>(*w, "Command3")->click();
    rec.onMessage({});
    EXPECT_EQ(busyAtMessage, (QList<bool>{true, true}));
    EXPECT_FALSE(BusyWork::active());
    EXPECT_EQ(lines("runs").size(), 1);
    // Each print job is titled by the report and its unit.
    EXPECT_EQ(lines("printed"), (QStringList{"单位表2（001 一分厂）.xlsx", "单位表2（002 二分厂）.xlsx"}));
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[0].text.contains("000")) << rec.messages()[0].text.toStdString();
    EXPECT_EQ(rec.last().text, "报表打印已完成！");
    EXPECT_EQ(labelText(*w, "dwbm"), "002");

    // A refused print job stops the run: no completion notice.
    PrintTools t = printTools();
    t.lp = tools.filePath("lp-refusing");
    setPrintTools(t);
    rec.clear();
    control<QPushButton>(*w, "Command3")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    // The warning names the report and the unit that failed, not a temporary file.
    EXPECT_TRUE(rec.last().text.startsWith("无法打印 单位表2（001 一分厂）.xlsx：")) << rec.last().text.toStdString();
    EXPECT_FALSE(rec.last().text.contains("00001")) << rec.last().text.toStdString();
}

TEST_P(SbMxWindow, AfterTheMonthClosedElsewhereNoSettlementIsGenerated)
{
    exec(db(), "UPDATE CSB SET Val = '202604' WHERE cs = 'ny'");
    control<QPushButton>(*w, "Command4")->click();
    EXPECT_EQ(rec.texts(), QStringList{monthly::periodChangedNotice()});
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 0);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM DWje").toInt(), 0);
    EXPECT_FALSE(control<QPushButton>(*w, "Command3")->isEnabled());
}

// A figure beyond the largest number: the generation is refused naming it, with no
// "单位报表已生成！" and nothing stored; a unit's preview is refused likewise, its figures
// left empty beside its code rather than another unit's or 0.
TEST_P(SbMxWindow, AFigureBeyondTheLargestNumberIsRefusedNamedAndNothingShownAsZero)
{
    exec(db(), "UPDATE grb_fz SET dwyl = '1e308', TZ_YB = '1e308' WHERE gh = '1'");
    exec(db(), "INSERT INTO DWje (dwbm, syjy, byxz, byzc, qtzc, bgny) VALUES ('002', '1e308', '1e308', '0', '0', '202603')");
    rec.clear();
    control<QPushButton>(*w, "Command4")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith("养老保险缴纳合计（dwyl、DWYLBJ、yl、ZHGRBJ、TZ_YB） 的金额合计超出了数值范围，操作未完成。"))
        << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 0);
    EXPECT_EQ(scalar(db(), "SELECT byzc FROM DWje").toString(), "0");
    EXPECT_FALSE(control<QPushButton>(*w, "Command3")->isEnabled());
    rec.clear();
    control<QListWidget>(*w, "List1")->setCurrentRow(1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith("本月结余（syjy、byxz、byzc、qtzc） 的金额合计超出了数值范围，操作未完成。"))
        << rec.last().text.toStdString();
    EXPECT_EQ(labelText(*w, "dwbm"), "002");
    for (const char *figure : {"byjy", "yl5", "syjy"})
        EXPECT_EQ(labelText(*w, figure), "") << figure;
    EXPECT_EQ(labelText(*w, "yl3"), "22.5");
}

TAS_BOTH_ENGINES(SbMxWindow);

// A failure part-way leaves nothing behind and ends in a message, not the program.
TEST_P(SbMxWindow, AFailingGenerationChangesNothingAndSaysSo)
{
    if (engine() == Engine::SQLite) {
        exec(db(), "CREATE TRIGGER refuse_jfrs BEFORE UPDATE ON DWB BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        exec(db(), "CREATE FUNCTION refuse_jfrs() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$");
        exec(db(), "CREATE TRIGGER refuse_jfrs BEFORE UPDATE ON DWB FOR EACH ROW EXECUTE FUNCTION refuse_jfrs()");
    }
    control<QPushButton>(*w, "Command4")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    // The cause in the user's words; the driver's own text goes only to the log.
    EXPECT_TRUE(rec.last().text.startsWith(causeText(DbCause::Other))) << rec.last().text.toStdString();
    EXPECT_FALSE(rec.last().text.contains("refused")) << rec.last().text.toStdString();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM sbbmx").toInt(), 0);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM DWje").toInt(), 0);
    EXPECT_FALSE(control<QPushButton>(*w, "Command3")->isEnabled());
}
