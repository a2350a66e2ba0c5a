// A month worked and closed from the main menu with the keyboard alone: each window is
// opened through the menu's tool and the window seam, and driven only by keys sent to
// the control that has the focus (typing, Enter, Tab), as a user without a mouse would.
// The month: a change, a new person, a base adjustment, a back payment, a cancellation,
// both declaration sheets saved and written out, and the close by the administrator.
#include "code_window_driver.h"
#include "core/files.h"
#include "core/globals.h"
#include "declaration/declaration.h"
#include "month_fixture.h"
#include "monthly/period.h"
#include "recorders.h"
#include "shell/windows/caista.h"
#include "test_database.h"
#include "fake_printer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace tas;
using namespace tas::test;

namespace {

// Typing over the whole text of the focused box: select it all, then type.
void typeOver(const QString &text)
{
    press(Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

// Tab (or Shift+Tab) until the named control has the focus, as a user looks for it.
void tabTo(const QString &name, bool backwards = false)
{
    for (int i = 0; i < 40 && focusName() != name; ++i)
        press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(focusName(), name) << "Tab never reached " << name.toStdString();
}

void expectFocus(const char *name)
{
    EXPECT_EQ(focusName(), QString::fromLatin1(name));
}

void activate(QWidget *w)
{
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
}

// Enter in the unit box, then the staff number and Enter in the next one.
void lookUp(const char *unit, const char *gh)
{
    expectFocus("Textdwbm");
    typeText(QString::fromLatin1(unit));
    press(Qt::Key_Return);
    typeText(QString::fromLatin1(gh));
    press(Qt::Key_Return);
}

// Tab to the exit button and press Enter on it.
void leaveBy(const char *exitButton)
{
    tabTo(QString::fromLatin1(exitButton));
    press(Qt::Key_Return);
}

class MonthByKeyboard : public MonthTest
{
protected:
    std::unique_ptr<FakePrinter> printer;

    void SetUp() override
    {
        MonthTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        copyStagedTemplates(folder(), {declaration::kPensionWorkbook, declaration::kMedicalWorkbook});
        printer = std::make_unique<FakePrinter>();
        g_user = "SYSTEM";
    }
    void TearDown() override
    {
        printer.reset();
        g_user.clear();
        MonthTest::TearDown();
    }
    int count(const char *sql) { return scalar(db(), sql).toInt(); }
    QString text(const char *sql) { return scalar(db(), sql).toString(); }
};

} // namespace

TEST_P(MonthByKeyboard, AMonthIsWorkedAndClosedFromTheMenu)
{
    MessageRecorder rec;
    QStringList opened;
    // Each window as it comes up through the seam: shown and active, driven by keys,
    // and expected to have closed itself when its drive ends.
    std::map<QString, std::function<void(TasDialog *)>> drivers;
    WindowRecorder windows([&](TasDialog *w) {
        opened << w->formName();
        w->show();
        activate(w);
        auto d = drivers.find(w->formName());
        if (d != drivers.end())
            d->second(w);
        else
            ADD_FAILURE() << "no drive for " << w->formName().toStdString();
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible()) << w->formName().toStdString() << " stayed open; focus at " << focusName().toStdString();
        if (w->isVisible())
            w->reject();
        return w->result();
    });

    // The monthly change entry: 王五 of unit 002 stops contributing; then a new person
    // comes into unit 001 through the new-person entry.
    drivers["ylgrbg"] = [&](TasDialog *w) {
        lookUp("002", "7");
        expectFocus("c(8)"); // the exit button; the change types lie before it
        tabTo("c(4)", true);  // 停保
        press(Qt::Key_Return);
        expectFocus("Text1");
        press(Qt::Key_Tab, Qt::ShiftModifier);
        expectFocus("Textdwbm");
        typeOver("001");
        press(Qt::Key_Return);
        typeText("9");
        press(Qt::Key_Return); // not found: the new-person types are offered
        expectFocus("Text1");
        tabTo("c(1)"); // 新参保
        press(Qt::Key_Return);
        activate(w); // back from the new-person entry
        expectFocus("Text1");
        leaveBy("c(8)");
    };
    drivers["ryadd"] = [&](TasDialog *) {
        expectFocus("Text1(1)");
        typeText("赵六");
        press(Qt::Key_Return);
        press(Qt::Key_Return); // start of work: the change period
        press(Qt::Key_Return); // service before 1993: "0000"
        expectFocus("Text1(4)");
        typeText("110101198001011230");
        press(Qt::Key_Return);
        expectFocus("Text1(5)");
        typeText("5000");
        press(Qt::Key_Return);
        expectFocus("T_pjgz_gjj");
        typeOver("5000");
        press(Qt::Key_Return);
        expectFocus("Command1");
        press(Qt::Key_Return);
    };
    // The base adjustment: 张三's base from 5000 to 6000.
    drivers["jstz"] = [&](TasDialog *) {
        lookUp("001", "7");
        expectFocus("newjs");
        typeOver("6000");
        press(Qt::Key_Return);
        expectFocus("newjsgjj");
        press(Qt::Key_Return);
        for (const char *box : {"bjdwyl", "bjdwel", "bjdwsy", "bjgryl", "bjgrel", "bjgrsy"}) {
            expectFocus(box);
            press(Qt::Key_Return);
        }
        expectFocus("Command1");
        press(Qt::Key_Return);
        expectFocus("Text1");
        leaveBy("Command2");
    };
    // The back-payment record: the new person has no row yet; one is added.
    drivers["bjb"] = [&](TasDialog *) {
        lookUp("001", "9");
        expectFocus("Text1(2)");
        typeText("2");
        for (int box = 2; box <= 13; ++box) {
            if (box == 8)
                typeText("300");
            press(Qt::Key_Return);
        }
        expectFocus("Command1");
        press(Qt::Key_Return);
        expectFocus("Text1(1)");
        leaveBy("Command2");
    };
    // The cancellation of 王五's change: he contributes again.
    drivers["bg_dele"] = [&](TasDialog *) {
        lookUp("002", "7");
        expectFocus("Command1");
        press(Qt::Key_Return);
        expectFocus("Text1");
        leaveBy("Command2");
    };
    // The two declaration sheets: saved, then written out and printed.
    drivers["sb"] = [&](TasDialog *) {
        expectFocus("Command1"); // 保存
        press(Qt::Key_Return);
        tabTo("Command3"); // 报表输出
        press(Qt::Key_Return);
        leaveBy("Command2");
    };
    drivers["sb_el"] = [&](TasDialog *) {
        expectFocus("Command3"); // 保存
        press(Qt::Key_Return);
        tabTo("Command1"); // 报表输出
        press(Qt::Key_Return);
        leaveBy("Command2");
    };
    // The close.
    drivers["xtcs"] = [&](TasDialog *) {
        expectFocus("Command1");
        press(Qt::Key_Return);
        expectFocus("Command2");
        press(Qt::Key_Return);
    };

    caista menu;
    menu.load();
    for (const char *tool : {"b_bybg", "B_JSTZ", "b_bj", "b_bgdele", "b_ylsysb", "b_elsb", "a_ydcsh"}) {
        const QList<QAction *> actions = menu.toolActions(QString::fromLatin1(tool));
        ASSERT_FALSE(actions.isEmpty()) << tool;
        ASSERT_TRUE(actions.first()->isEnabled()) << tool;
        actions.first()->trigger();
        ASSERT_FALSE(HasFailure()) << "stalled in the window of " << tool << "; messages so far:\n"
                                   << rec.texts().join('\n').toStdString();
    }
    EXPECT_EQ(opened, QStringList({"ylgrbg", "ryadd", "jstz", "bjb", "bg_dele", "sb", "sb_el", "xtcs"}));

    const QString pension = programPath(QString::fromUtf8(kReportFolder) + "/" + QString::fromUtf8(declaration::kPensionWorkbook));
    const QString medical = programPath(QString::fromUtf8(kReportFolder) + "/" + QString::fromUtf8(declaration::kMedicalWorkbook));
    EXPECT_EQ(rec.texts(), QStringList({
                               "         王五  停保 变更已完成！            ",
                               "此工号人员不存在!",
                               "     9  赵六  人员新增变更已完成！",
                               "调整数据已保存！",
                               "该人员未进行过补缴计算器计算，建议可先经过计算器计算 !   ",
                               "该人员补缴数据已添加！",
                               "此工号人员本月有变更！",
                               "本月变更已删除!",
                               "申报信息已保存!",
                               "文件已输出至：" + pension + "   ",
                               "申报信息已保存!",
                               "文件已输出至：" + medical + "   ",
                               "确实需要月度初始化吗？",
                               "当前月份是200312将生成年度工资总额清算表！",
                               rec.texts().value(14), // the completion notice naming the copy
                           }));
    EXPECT_TRUE(rec.texts().value(14).startsWith("月度初始化已完成。")) << rec.texts().value(14).toStdString();
    EXPECT_EQ(printer->printed(), QStringList({QString::fromUtf8(declaration::kPensionWorkbook),
                                               QString::fromUtf8(declaration::kMedicalWorkbook)}));

    // The month as the close left it.
    EXPECT_EQ(monthly::currentPeriod(db()), "200401");
    for (const char *table : {"BGLSB", "BJB", "sbb"})
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    EXPECT_EQ(text("SELECT gh || '|' || xm || '|' || jfbz || '|' || bgny FROM bgbak"), "9|赵六|1|200312");
    EXPECT_EQ(count("SELECT COUNT(*) FROM bjbak"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bjbak WHERE gh = '9' AND dwbm = '001' AND DWYLBJ = 300 AND ZHBJY = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM JSTZB WHERE gh = '7' AND dwbm = '001'"), 1);
    // Both sheets in the one archived declaration of the month.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SBBBAK"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SBBBAK WHERE ny = '200312' AND a1 <> '' AND a17 <> '' AND sum_pjgz <> ''"
                    " AND eltcl2 <> ''"),
              1);
    // 李四 stopped contributing last month and is gone; 王五 contributes again.
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM grb_d_bak WHERE gh = '8'"), 1);
    EXPECT_EQ(text("SELECT bybz FROM grb_d WHERE gh = '7' AND dwbm = '002'"), "1");
    EXPECT_EQ(text("SELECT pjgz FROM grb_d WHERE gh = '7' AND dwbm = '001'"), "6000");
    // December: the annual list of 2003 holds everyone who stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NDQSB WHERE nd = '2003'"), 3);
    EXPECT_TRUE(QDir(programPath("data")).exists("db200312.sqlite")) << QDir(programPath("data")).entryList().join(' ').toStdString();
}

TAS_BOTH_ENGINES(MonthByKeyboard);
