// The parameter window driven offscreen: who may open it, when it only shows, what
// Enter and "保存" store, and the exit that recomputes the employees.
#include "reference/windows/csb.h"
#include "code_window_driver.h"
#include "keyboard_walk.h"
#include "reference/seed.h"
#include "recorders.h"
#include "core/globals.h"
#include "ui/busy.h"
#include "test_database.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;

class CsbWindow : public tas::test::InstallationTest
{
protected:
    void more() override
    {
        exec(db(), "INSERT INTO grb_d (gh, dwbm, pjgz, gjjpjgz, yld) VALUES ('1', '001', '5000', '0', 'old')");
    }

    // Opens the window as the menu does; it stays on screen until the test closes it.
    csb *open()
    {
        auto *w = static_cast<csb *>(windowInstance("csb"));
        w->load();
        w->show();
        QApplication::processEvents();
        return w;
    }
    template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }
    QLineEdit *box(QWidget *w, int i) { return child<QLineEdit>(w, QStringLiteral("Text1(%1)").arg(i).toLatin1()); }
    QPushButton *button(QWidget *w, int i) { return child<QPushButton>(w, QStringLiteral("Command1(%1)").arg(i).toLatin1()); }
    QString yld() { return scalar(db(), "SELECT yld FROM grb_d").toString(); }
};

TEST_P(CsbWindow, OnlyTheAdministratorMayOpenIt)
{
    g_user = "guest";
    test::MessageRecorder rec;
    csb *w = open();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "只有系统管理员才能修改参数表！");
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(rec.messages().size(), 1); // the refusal runs no exit
}

TEST_P(CsbWindow, WithRecordsOfTheMonthItOnlyShows)
{
    exec(db(), "INSERT INTO BJB (gh, xm) VALUES ('1', '张三')");
    test::MessageRecorder rec;
    csb *w = open();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "本月已有变更或补缴，要修改参数必须删除变更和补缴！");
    EXPECT_EQ(rec.last().title, "提示信息");
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(box(w, 0)->text(), "ny");
    for (QWidget *c : {static_cast<QWidget *>(box(w, 1)), static_cast<QWidget *>(box(w, 2)),
                       static_cast<QWidget *>(button(w, 0))})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    button(w, 2)->click();
    EXPECT_EQ(rec.last().text, "参数值未作修改！");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(yld(), "old");
}

TEST_P(CsbWindow, EnterStoresAChangedValueAndTheExitRecomputes)
{
    test::MessageRecorder rec;
    csb *w = open();
    w->findChild<QScrollBar *>("HScroll1")->setValue(2);
    ASSERT_EQ(box(w, 0)->text(), "ylgr");
    // Enter without a change stores nothing and says nothing.
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_TRUE(rec.messages().isEmpty());

    box(w, 1)->setText("个人养老");
    QTest::keyClick(box(w, 1), Qt::Key_Return);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, "参数说明不得随意修改,更不可修改其原意！");

    box(w, 2)->setText("9x");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(rec.last().text, "参数值必须是数字！");
    EXPECT_EQ(reference::csb_val(db(), "ylgr"), "8");
    // The focus coming back when the message box closes does not make the refused
    // text the box's starting text: Enter refuses it again.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(box(w, 2), &back);
    const qsizetype shownBefore = rec.messages().size();
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(rec.messages().size(), shownBefore + 1);
    EXPECT_EQ(rec.last().text, "参数值必须是数字！");

    box(w, 2)->setText("10");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(rec.last().text, "个人养老   10");
    EXPECT_EQ(rec.last().title, "关键参数，请仔细核对 ！");
    EXPECT_EQ(rec.last().icon, MsgIcon::Information);
    EXPECT_EQ(reference::csb_val(db(), "ylgr"), "10");
    EXPECT_EQ(scalar(db(), "SELECT sm FROM CSB WHERE cs = 'ylgr'").toString(), "个人养老");
    EXPECT_EQ(yld(), " 500"); // the employees follow the stored rate at once: 5000 x 10 %

    // A second change counts too; "保存" after it stores like Enter, then again nothing.
    box(w, 2)->setText("8.5");
    button(w, 0)->click();
    EXPECT_EQ(reference::csb_val(db(), "ylgr"), "8.5");
    const qsizetype shown = rec.messages().size();
    button(w, 0)->click();
    EXPECT_EQ(rec.messages().size(), shown);

    button(w, 2)->click();
    EXPECT_EQ(rec.last().text, "参数值已作修改，现在进行个人基本信息初始化！");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(yld(), " 425"); // 5000 x 8.5 %
}

// Storing a rate or limit recomputes every employee with it; leaving then rewrites
// nothing (an amount changed behind the window's back stays as it is), while a value
// the recomputation does not read is still followed by the recomputation on leaving.
TEST_P(CsbWindow, LeavingRecomputesOnlyWhatNoStoreRecomputed)
{
    struct Case {
        std::vector<std::pair<int, QString>> stores; // scroll position, value
        QString afterLeaving;
    };
    const Case cases[] = {
        {{{2, "9"}}, "stale"},                   // ylgr, recomputed when stored
        {{{18, "新名称"}}, " 400"},              // qymc: 5000 x 8 % on leaving
        {{{2, "9"}, {18, "新名称"}}, " 450"},    // the name came after the recomputation
        {{{18, "新名称"}, {2, "9"}}, "stale"},   // the rate's recomputation came after the name
    };
    for (const Case &c : cases) {
        exec(db(), "UPDATE CSB SET Val = '8' WHERE cs = 'ylgr'");
        exec(db(), "UPDATE CSB SET Val = '本企业' WHERE cs = 'qymc'");
        test::MessageRecorder rec;
        csb *w = open();
        for (const auto &[position, value] : c.stores) {
            w->findChild<QScrollBar *>("HScroll1")->setValue(position);
            box(w, 2)->setText(value);
            QTest::keyClick(box(w, 2), Qt::Key_Return);
        }
        exec(db(), "UPDATE grb_d SET yld = 'stale'");
        button(w, 2)->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(rec.last().text, "参数值已作修改，现在进行个人基本信息初始化！");
        EXPECT_EQ(yld().toStdString(), c.afterLeaving.toStdString()) << c.stores.size() << " stores, the last at " << c.stores.back().first;
    }
}

TEST_P(CsbWindow, ALowerLimitAboveTheUpperIsRefusedWithAMessage)
{
    test::MessageRecorder rec;
    csb *w = open();
    w->findChild<QScrollBar *>("HScroll1")->setValue(7);
    ASSERT_EQ(box(w, 0)->text(), "minpjgz");
    box(w, 2)->setText("18000.5");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(rec.last().text, "社会保险缴费基数下限（18000.5）不得高于上限（18000）！");
    EXPECT_EQ(rec.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(reference::csb_val(db(), "minpjgz"), "3600");
    EXPECT_EQ(yld(), "old");
    EXPECT_EQ(w->focusWidget(), box(w, 2));
    w->close();
}

TEST_P(CsbWindow, AValueTypedThroughAChineseInputMethodIsStoredAsItsNumber)
{
    test::MessageRecorder rec;
    csb *w = open();
    auto commit = [](QLineEdit *box, const QString &typed) {
        box->selectAll();
        QInputMethodEvent e;
        e.setCommitString(typed);
        QApplication::sendEvent(box, &e);
    };
    w->findChild<QScrollBar *>("HScroll1")->setValue(6);
    ASSERT_EQ(box(w, 0)->text(), "maxpjgz");
    commit(box(w, 2), QString::fromUtf16(u"２００００．５"));
    EXPECT_EQ(box(w, 2)->text(), "20000.5");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(reference::csb_val(db(), "maxpjgz"), "20000.5");
    // The employer's name is taken as typed.
    w->findChild<QScrollBar *>("HScroll1")->setValue(18);
    ASSERT_EQ(box(w, 0)->text(), "qymc");
    commit(box(w, 2), QString::fromUtf16(u"第１分公司"));
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(reference::csb_val(db(), "qymc"), QString::fromUtf16(u"第１分公司"));
    w->close();
}

TEST_P(CsbWindow, EscAndTheCloseBoxRunTheSameExit)
{
    for (bool esc : {true, false}) {
        exec(db(), "UPDATE grb_d SET yld = 'old'");
        test::MessageRecorder rec;
        csb *w = open();
        w->findChild<QScrollBar *>("HScroll1")->setValue(2);
        box(w, 2)->setText(esc ? "6" : "7");
        QTest::keyClick(box(w, 2), Qt::Key_Return);
        if (esc)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(rec.last().text, "参数值已作修改，现在进行个人基本信息初始化！");
        EXPECT_EQ(yld(), esc ? " 300" : " 350");
    }
}

TEST_P(CsbWindow, ScrollingShowsEachStoredRowAndDiscardsWhatWasTyped)
{
    test::MessageRecorder rec;
    csb *w = open();
    auto *bar = w->findChild<QScrollBar *>("HScroll1");
    EXPECT_EQ(bar->maximum(), 18);
    bar->setValue(18);
    EXPECT_EQ(box(w, 0)->text(), "qymc");
    box(w, 2)->setText("typed");
    bar->setValue(17);
    bar->setValue(18);
    EXPECT_EQ(box(w, 2)->text(), "本企业");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_TRUE(rec.messages().isEmpty());
    w->close();
    EXPECT_EQ(rec.last().text, "参数值未作修改！");
}

TEST_P(CsbWindow, AnUnusableLimitLeavesTheEmployeesAsTheyWereAndSaysSo)
{
    test::MessageRecorder rec;
    csb *w = open();
    w->findChild<QScrollBar *>("HScroll1")->setValue(2);
    box(w, 2)->setText("9");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    // Changed behind the window's back, where no check stands guard.
    EXPECT_EQ(yld(), " 450"); // stored together with the rate: 5000 x 9 %
    exec(db(), "UPDATE CSB SET Val = '一万' WHERE cs = 'maxpjgz2'");
    // A further rate cannot be stored without its recomputation.
    box(w, 2)->setText("7");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_TRUE(rec.last().text.startsWith("参数“maxpjgz2”的值“一万”不是数字")) << rec.last().text.toStdString();
    EXPECT_EQ(reference::csb_val(db(), "ylgr"), "9");
    // The employer's name is stored without a recomputation; the one on leaving
    // cannot run and says why.
    w->findChild<QScrollBar *>("HScroll1")->setValue(18);
    box(w, 2)->setText("新名称");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    button(w, 2)->click();
    EXPECT_TRUE(rec.last().text.startsWith("参数“maxpjgz2”的值“一万”不是数字")) << rec.last().text.toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(yld(), " 450");
    EXPECT_EQ(reference::csb_val(db(), "ylgr"), "9");
}

// The recomputation of every employee takes seconds in a large office: the store of a
// rate and the recomputation on leaving run with the wait cursor, each message before
// them shown with the window at rest.
TEST_P(CsbWindow, TheRecomputationRunsWithTheWaitCursor)
{
    test::MessageRecorder rec;
    QList<bool> busyAtMessage;
    rec.onMessage([&](const Message &) { busyAtMessage << BusyWork::active(); });
    QList<Qt::CursorShape> cursorDuring;
    reference::setRecomputeHook([&] {
        cursorDuring << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    csb *w = open();
    w->findChild<QScrollBar *>("HScroll1")->setValue(2); // ylgr: stored with the recomputation
    box(w, 2)->setText("9");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    EXPECT_EQ(cursorDuring, QList<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    w->findChild<QScrollBar *>("HScroll1")->setValue(18); // qymc: recomputed on leaving
    box(w, 2)->setText("新名称");
    QTest::keyClick(box(w, 2), Qt::Key_Return);
    button(w, 2)->click();
    reference::setRecomputeHook({});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(cursorDuring, (QList<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(rec.texts().size(), 3); // the two notices of a stored value, the exit's
    EXPECT_EQ(rec.last().text, "参数值已作修改，现在进行个人基本信息初始化！");
    EXPECT_EQ(busyAtMessage, QList<bool>({false, false, false}));
    EXPECT_EQ(yld(), " 450");
}

// Keys only: Tab from the value box reaches the parameter bar ("前一个" / "下一个"),
// whose arrow, Page, Home and End keys step through the parameters; Shift+Tab goes back
// to the value of the parameter shown, which Enter stores.
TEST_P(CsbWindow, TheParameterBarStepsThroughTheParametersByKeys)
{
    using test::press;
    test::MessageRecorder rec;
    test::throughTheSeam("csb", [&](TasDialog *w) {
        ASSERT_EQ(test::focusName(), "Text1(1)");
        press(Qt::Key_Tab);
        ASSERT_EQ(test::focusName(), "Text1(2)");
        press(Qt::Key_Tab);
        ASSERT_EQ(test::focusName(), "HScroll1");
        // Position 0 is "ny", 2 "ylgr" and the last "qymc"; a page is one parameter.
        struct Step { Qt::Key key; int presses; const char *shown; };
        const Step steps[] = {{Qt::Key_Right, 2, "ylgr"}, {Qt::Key_Left, 2, "ny"},   {Qt::Key_PageDown, 2, "ylgr"},
                              {Qt::Key_End, 1, "qymc"},   {Qt::Key_Home, 1, "ny"},   {Qt::Key_Down, 2, "ylgr"},
                              {Qt::Key_PageUp, 2, "ny"},  {Qt::Key_Up, 1, "ny"},     {Qt::Key_Right, 2, "ylgr"}};
        for (const Step &s : steps) {
            for (int i = 0; i < s.presses; ++i)
                press(s.key);
            EXPECT_EQ(box(w, 0)->text(), QString::fromLatin1(s.shown)) << s.key;
        }
        press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(test::focusName(), "Text1(2)");
        press(Qt::Key_A, Qt::ControlModifier);
        test::typeText("9");
        press(Qt::Key_Return);
        EXPECT_EQ(reference::csb_val(db(), "ylgr"), "9");
        w->close();
    });
}

TAS_BOTH_ENGINES(CsbWindow);
