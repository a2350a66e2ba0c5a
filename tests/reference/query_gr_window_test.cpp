// The employee query and the month-by-month contribution query driven offscreen:
// criteria confirmed box by box, the count notice, the department list and the tip.
#include "code_window_driver.h"
#include "reference/windows/query_gr.h"
#include "reference/windows/qy_grbfz.h"
#include "ui/unit_pair.h"
#include "recorders.h"
#include "ui/data_grid.h"
#include "test_database.h"
#include "seed_rows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tas;
using tas::test::control;
using tas::test::focusName;
using tas::test::typeAndEnter;

class QueryWindows : public tas::test::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tas::test::seedUnits(db(), {{.dwbm = "001", .dwmc = "第一分公司"}, {.dwbm = "002", .dwmc = "第二分公司"}});
        exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES"
                   " ('01', '财务', '', '', '', ''), ('03', '销售', '', '', '', '')");
        tas::test::seedEmployees(db(), {{.gh = "10", .xm = "张三", .sfzh = "110101700101123", .bm = "01"},
                             {.gh = "9", .xm = "李四", .sfzh = "110101197001011242", .bm = "03"},
                             {.gh = "11", .dwbm = "002", .xm = "王五", .sfzh = "110101198512011251", .bm = "03"}});
    }
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        tas::test::openActive(*w);
        return w;
    }
    // Three archived months of the employees' contributions (the monthly query's rows).
    void archiveMonths()
    {
        exec(db(), "INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, sfzh, dwyl, tz_yb, bgny) VALUES"
                   " ('001', '第一分公司', '10', '张三', '110101700101123', '120.5', '0.5', '202602'),"
                   " ('001', '第一分公司', '10', '张三', '110101700101123', '100', '', '202601'),"
                   " ('001', '第一分公司', '9', '李四', '110101197001011242', '1', '', '202601')");
    }
    // The keys of the criteria typed through a Chinese input method find what their ASCII
    // text finds, something in each case.
    template <class W> void expectFullWidthKeysFindAsASCII()
    {
        struct Case {
            const char *box;
            QString ascii, typed;
        };
        const Case cases[] = {
            {"Textdwbm", "001", QStringLiteral("　００１")},
            {"Text1(0)", "9", QStringLiteral("　９")},
            {"Text1(2)", "110101197001011242", QStringLiteral("　１１０１０１１９７００１０１１２４２")},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.box);
            auto w = open<W>();
            typeAndEnter(*w, c.box, c.ascii);
            const QStringList found = query(*w);
            EXPECT_FALSE(found.isEmpty());
            auto *box = control<QLineEdit>(*w, c.box);
            box->clear();
            box->setFocus();
            tas::test::commitText(c.typed);
            EXPECT_EQ(box->text(), c.ascii);
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(query(*w), found);
        }
    }
    static QPushButton *button(QWidget &w, const char *name) { return control<QPushButton>(w, name); }
    // Runs "查询" and gives the staff numbers shown, in order.
    QStringList query(QWidget &w)
    {
        button(w, "Command1")->click();
        auto *grid = control<DataGrid>(w, "DataGrid1");
        QStringList out;
        int c = grid->result().column("工号");
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->resultRow(r)[c].toString();
        return out;
    }
};

TEST_P(QueryWindows, CriteriaAreTheBoxesAsTheyStand)
{
    test::MessageRecorder rec;
    auto w = open<query_gr>();
    EXPECT_EQ(focusName(), "Textdwbm");
    typeAndEnter(*w, "Textdwbm", "001");
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), "第一分公司");
    EXPECT_EQ(focusName(), "Text1(0)");
    typeAndEnter(*w, "Text1(0)", "9");
    for (const char *box : {"Text1(1)", "Text1(2)", "Text1(3)"}) {
        EXPECT_EQ(focusName(), box);
        QTest::keyClick(control<QLineEdit>(*w, box), Qt::Key_Return);
    }
    EXPECT_EQ(focusName(), "Check1");
    EXPECT_EQ(query(*w), QStringList{"9"});

    // A new staff number counts without Enter, and so does an emptied box.
    control<QLineEdit>(*w, "Text1(0)")->setText("10");
    EXPECT_EQ(query(*w), QStringList{"10"});
    control<QLineEdit>(*w, "Text1(0)")->clear();
    EXPECT_EQ(query(*w), (QStringList{"9", "10"}));
    typeAndEnter(*w, "Text1(0)", "");
    EXPECT_EQ(query(*w), (QStringList{"9", "10"}));
    // So does a unit code, whose name the query shows.
    control<QLineEdit>(*w, "Textdwbm")->setText("002");
    EXPECT_EQ(query(*w), QStringList{"11"});
    EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), "第二分公司");

    // A unit that does not exist refuses the query, with or without Enter: the rows
    // shown stay, the focus goes back to the code.
    for (bool enter : {true, false}) {
        if (enter) {
            typeAndEnter(*w, "Textdwbm", "009");
            EXPECT_EQ(control<QLineEdit>(*w, "Textdwmc")->text(), kNoSuchUnit);
        } else {
            control<QLineEdit>(*w, "Textdwbm")->setText("009");
        }
        rec.clear();
        EXPECT_EQ(query(*w), QStringList{"11"});
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, "没有单位编码为“009”的单位，请重新输入单位编码！");
        EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(focusName(), "Textdwbm");
    }
    control<QLineEdit>(*w, "Textdwbm")->setText("  ");
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "11"}));

    // The sex boxes: the space key ticks and moves on, as a click does.
    control<QCheckBox>(*w, "Check1")->setFocus();
    QTest::keyClick(control<QCheckBox>(*w, "Check1"), Qt::Key_Space);
    EXPECT_EQ(focusName(), "Check2");
    EXPECT_EQ(query(*w), (QStringList{"10", "11"}));
    QTest::keyClick(control<QCheckBox>(*w, "Check2"), Qt::Key_A);
    EXPECT_EQ(focusName(), "Command1");
    control<QCheckBox>(*w, "Check2")->click();
    EXPECT_EQ(query(*w), QStringList{});
}

TEST_P(QueryWindows, ABirthDateOfTheWrongLengthRefusesTheQuery)
{
    struct Case { const char *typed; QStringList shown; };
    const Case cases[] = {
        {"70", {"9", "10"}},       // the year, of either length of number
        {"8512", {"11"}},          // year and month
        {"  ", {"9", "10", "11"}}, // blanks restrict nothing
        {"197", {}},               // refused
        {"1", {}},                 // refused
    };
    for (bool enter : {false, true}) {
        test::MessageRecorder rec;
        auto w = open<qy_grbfz>();
        exec(db(), "DELETE FROM grb_fz_view_bak");
        exec(db(), "INSERT INTO grb_fz_view_bak (dwbm, gh, sfzh, bgny) SELECT dwbm, gh, sfzh, '202601' FROM grb_d");
        for (const Case &c : cases) {
            if (enter)
                typeAndEnter(*w, "Text1(3)", c.typed);
            else
                control<QLineEdit>(*w, "Text1(3)")->setText(c.typed);
            rec.clear();
            const QStringList shownBefore = query(*w);
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(shownBefore, c.shown) << c.typed;
                continue;
            }
            ASSERT_EQ(rec.messages().size(), 1) << c.typed;
            EXPECT_EQ(rec.last().text, "出生年月请输入两位年份或四位年月！");
            EXPECT_EQ(focusName(), "Text1(3)");
        }
    }
}

TEST_P(QueryWindows, ABirthYearTypedThroughAChineseInputMethodSelects)
{
    test::MessageRecorder rec;
    auto w = open<query_gr>();
    auto *birth = control<QLineEdit>(*w, "Text1(3)");
    birth->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf16(u"８５１２"));
    QApplication::sendEvent(birth, &typed);
    EXPECT_EQ(birth->text(), "8512");
    EXPECT_EQ(query(*w), QStringList{"11"});
}

TEST_P(QueryWindows, KeysTypedThroughAChineseInputMethodFindTheSameRows)
{
    archiveMonths();
    test::MessageRecorder rec;
    expectFullWidthKeysFindAsASCII<query_gr>();
    expectFullWidthKeysFindAsASCII<qy_grbfz>();
}

// An ID with a check letter finds its person in both queries typed by keys with the
// letter "x", "X" or "Ｘ", in ASCII or full width, after an ideographic blank.
TEST_P(QueryWindows, AnIdFindsItsPersonWhateverTheFormOfItsCheckLetter)
{
    test::MessageRecorder rec;
    archiveMonths();
    for (const char *table : {"grb_d", "grb_fz_view_bak"})
        exec(db(), QStringLiteral("UPDATE %1 SET sfzh = '11010119700101124X' WHERE gh = '9'").arg(QLatin1String(table)));
    const QString typed[] = {QStringLiteral("11010119700101124x"), QStringLiteral("11010119700101124X"),
                             QStringLiteral("　１１０１０１１９７００１０１１２４Ｘ"), QStringLiteral("１１０１０１１９７００１０１１２４ｘ")};
    auto findsByKeys = [&](auto window) {
        for (const QString &t : typed) {
            SCOPED_TRACE(t.toStdString());
            auto w = window();
            auto *box = control<QLineEdit>(*w, "Text1(2)");
            box->setFocus();
            tas::test::typeText(t);
            EXPECT_EQ(box->text(), "11010119700101124X");
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(query(*w), QStringList{"9"});
        }
    };
    findsByKeys([this] { return open<query_gr>(); });
    findsByKeys([this] { return open<qy_grbfz>(); });
}

TEST_P(QueryWindows, CountNoticeLastRowAndButtons)
{
    test::MessageRecorder rec;
    auto w = open<query_gr>();
    EXPECT_FALSE(button(*w, "Command2")->isEnabled());
    EXPECT_FALSE(button(*w, "Command4")->isEnabled());
    typeAndEnter(*w, "Text1(1)", "无此人");
    EXPECT_EQ(query(*w), QStringList{});
    EXPECT_EQ(rec.last().text, "找不到符合条件的数据！请重新查询 ");
    EXPECT_FALSE(button(*w, "Command2")->isEnabled());

    typeAndEnter(*w, "Text1(1)", "");
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "11"}));
    EXPECT_EQ(rec.last().text, "共找到符合条件的数据3 条     ");
    EXPECT_EQ(rec.last().title, "提示");
    auto *grid = control<DataGrid>(*w, "DataGrid1");
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->model()->headerData(12, Qt::Horizontal).toString(), "部门说明");
    EXPECT_TRUE(button(*w, "Command2")->isEnabled());
    EXPECT_TRUE(button(*w, "Command4")->isEnabled());

    // An empty result afterwards leaves the buttons as they were.
    typeAndEnter(*w, "Text1(1)", "无此人");
    query(*w);
    EXPECT_TRUE(button(*w, "Command2")->isEnabled());
    EXPECT_EQ(grid->rowCount(), 0);
}

// A query over many employees takes seconds: both windows run it with the wait cursor.
TEST_P(QueryWindows, TheQueryRunsWithTheWaitCursor)
{
    test::MessageRecorder rec;
    auto check = [&](QWidget &w) {
        QList<Qt::CursorShape> cursorAtRead;
        auto *grid = control<DataGrid>(w, "DataGrid1");
        QObject::connect(grid->model(), &QAbstractItemModel::modelReset, &w, [&] {
            cursorAtRead << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
        });
        query(w);
        ASSERT_FALSE(cursorAtRead.isEmpty());
        EXPECT_EQ(cursorAtRead.last(), Qt::WaitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    };
    check(*open<query_gr>());
    check(*open<qy_grbfz>());
}

TEST_P(QueryWindows, DepartmentListRestrictsByTheTickedCodes)
{
    test::MessageRecorder rec;
    auto w = open<query_gr>();
    auto *list = control<QListWidget>(*w, "List1");
    auto *check3 = control<QCheckBox>(*w, "Check3");
    EXPECT_FALSE(list->isVisible());
    check3->click();
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "03销售");
    EXPECT_EQ(list->item(1)->text(), "01财务");
    check3->click(); // every click adds the departments once more
    EXPECT_EQ(list->count(), 4);

    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(query(*w), QStringList{"10"});
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "11"}));
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(query(*w), (QStringList{"9", "11"}));
    // With no department ticked there is no department restriction.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "11"}));

    // "重新查询": the tick is cleared (a click: the list grows once more), the list hidden.
    check3->setChecked(true);
    button(*w, "Command4")->click();
    EXPECT_FALSE(check3->isChecked());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(focusName(), "Textdwbm");
}

TEST_P(QueryWindows, CriteriaPanelWithTheDepartmentListFitsTheWindowAsItOpens)
{
    exec(db(), "INSERT INTO bma (bm, BMsm1, bmsm2, bmsm3, bmsm4, bmsm5) VALUES ('04', '人事', '', '', '', ''),"
               " ('05', '技术', '', '', '', ''), ('06', '后勤', '', '', '', ''), ('07', '质检', '', '', '', '')");
    auto w = open<query_gr>();
    const QSize opened = w->size();
    control<QCheckBox>(*w, "Check3")->click();
    QApplication::processEvents();
    // The window need not grow, and every box, caption and button of the panel keeps
    // at least the room it needs.
    const QSize needed = w->layout()->totalMinimumSize();
    EXPECT_LE(needed.height(), opened.height());
    EXPECT_LE(needed.width(), opened.width());
    auto *panel = control<QWidget>(*w, "Frame1");
    for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible())
            continue;
        EXPECT_TRUE(panel->rect().contains(c->geometry())) << c->objectName().toStdString();
        EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
        EXPECT_GE(c->height(), c->minimumSizeHint().height()) << c->objectName().toStdString();
    }
    // Six departments show at once without scrolling.
    auto *list = control<QListWidget>(*w, "List1");
    ASSERT_GE(list->count(), 6);
    EXPECT_GE(list->viewport()->height(), 6 * list->sizeHintForRow(0));
}

TEST_P(QueryWindows, PointingAtTheQuestionMarkShowsTheTip)
{
    auto w = open<query_gr>();
    test::WindowRecorder windows;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(control<QLabel>(*w, "Label6"), &enter);
    EXPECT_EQ(windows.opened(), QStringList{"frmTip"});
}

TEST_P(QueryWindows, MonthlyQueryShowsTheArchivedMonths)
{
    archiveMonths();
    test::MessageRecorder rec;
    auto w = open<qy_grbfz>();
    EXPECT_EQ(w->findChild<QCheckBox *>("Check3"), nullptr);
    auto *grid = control<DataGrid>(*w, "DataGrid1");
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "10"}));
    EXPECT_EQ(rec.last().text, "共找到符合条件的数据3 条     ");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "年月");
    EXPECT_EQ(grid->model()->headerData(14, Qt::Horizontal).toString(), "身份证号");
    EXPECT_EQ(grid->value(2, 5).toString(), "121");
    EXPECT_EQ(grid->value(2, 14).toString(), "110101700101123");
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // An 18-character identity number can be typed whole and selects its owner.
    typeAndEnter(*w, "Text1(2)", "110101197001011242");
    EXPECT_EQ(query(*w), QStringList{"9"});
}


TEST_P(QueryWindows, ReopeningStartsWithNeutralCriteria)
{
    // Criteria set by Enter and by mouse clicks on the check boxes, then the window closed.
    test::MessageRecorder rec;
    auto w = open<query_gr>();
    typeAndEnter(*w, "Textdwbm", "001");
    typeAndEnter(*w, "Text1(0)", "9");
    auto *c1 = control<QCheckBox>(*w, "Check1");
    QTest::mouseClick(c1, Qt::LeftButton, {}, QPoint(6, c1->height() / 2));
    EXPECT_EQ(focusName(), "Check2");
    auto *c3 = control<QCheckBox>(*w, "Check3");
    QTest::mouseClick(c3, Qt::LeftButton, {}, QPoint(6, c3->height() / 2));
    auto *list = control<QListWidget>(*w, "List1");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(query(*w), QStringList{});
    w->reject();
    // Opened again: no criterion, no list, no result, no export.
    tas::test::openActive(*w);
    EXPECT_EQ(focusName(), "Textdwbm");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(c1->isChecked());
    EXPECT_FALSE(button(*w, "Command2")->isEnabled());
    EXPECT_EQ(control<DataGrid>(*w, "DataGrid1")->rowCount(), 0);
    EXPECT_EQ(query(*w), (QStringList{"9", "10", "11"}));
}

// Keys only: the sex ticked by Space after five Tabs from the unit code is input: Escape
// asks before throwing it away, in both query windows.
template <class W> void expectATickBySpaceIsInput(std::unique_ptr<W> w)
{
    using tas::test::press;
    tas::test::MessageRecorder rec;
    ASSERT_EQ(focusName(), "Textdwbm");
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "Check1");
    press(Qt::Key_Space);
    EXPECT_TRUE(control<QCheckBox>(*w, "Check1")->isChecked());
    rec.answer(MsgAnswer::No);
    press(Qt::Key_Escape);
    EXPECT_EQ(rec.texts(), QStringList({"放弃已输入的内容吗？"}));
    EXPECT_TRUE(w->isVisible());
    press(Qt::Key_Escape); // Yes
    EXPECT_FALSE(w->isVisible());
}

TEST_P(QueryWindows, ASexTickedBySpaceIsInputThatEscapeAsksAbout)
{
    {
        SCOPED_TRACE("query_gr");
        expectATickBySpaceIsInput(open<query_gr>());
    }
    {
        SCOPED_TRACE("qy_grbfz");
        expectATickBySpaceIsInput(open<qy_grbfz>());
    }
}

TAS_BOTH_ENGINES(QueryWindows);
