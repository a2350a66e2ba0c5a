#pragma once
// The keyboard walk of a window shown on screen: the controls Tab reaches, a walk with
// Tab or Shift+Tab that must meet every one of them, and one Tab leaving each grid;
// and Enter chains that must walk from box to box up to a button that Enter presses.
// Windows are opened through the window seam, as the menu opens them.
#include "code_window_driver.h"
#include "recorders.h"
#include "seed_rows.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tas::test {

// The controls Tab should reach now: shown, enabled and taking the focus by Tab.
inline QSet<QWidget *> reachable(QWidget *w)
{
    QSet<QWidget *> out;
    for (QWidget *c : w->findChildren<QWidget *>())
        if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()
            && !qobject_cast<QAbstractItemView *>(c->parentWidget()))
            out.insert(c);
    return out;
}

// The controls Tab reaches now, in the window's focus order.
inline QList<QWidget *> tabStops(QWidget *w)
{
    const QSet<QWidget *> all = reachable(w);
    QList<QWidget *> out;
    for (QWidget *c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if (all.contains(c))
            out << c;
    return out;
}

// A Tab stop is a control on the screen that answers keys (Enter or Space, typing, the
// arrows), never a bare frame or scroll area that shows no focus and does nothing.
inline bool answersKeys(QWidget *c)
{
    return c->isVisible() && !c->visibleRegion().isEmpty() &&
           (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractSpinBox *>(c) ||
            qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractItemView *>(c) || qobject_cast<QTabBar *>(c) ||
            qobject_cast<QAbstractSlider *>(c) || qobject_cast<QTextEdit *>(c) || qobject_cast<QPlainTextEdit *>(c));
}

// A button that closes the window and so discards what was typed.
inline bool isExitButton(QWidget *c)
{
    auto *b = qobject_cast<QPushButton *>(c);
    return b && QStringList{"退出", "返回", "取消", "结束"}.contains(b->text().remove(QLatin1Char('&')).trimmed());
}

// Shift+Tab in the window's first box never lands on an exit button, where the next
// Enter would close the window and lose what was typed.
inline void expectShiftTabFromTheFirstBoxKeepsTheWindow(QWidget *w)
{
    const QList<QWidget *> stops = tabStops(w);
    if (stops.isEmpty() || !qobject_cast<QLineEdit *>(stops.first()))
        return;
    stops.first()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(stops.first(), Qt::Key_Tab, Qt::ShiftModifier);
    QWidget *f = QApplication::focusWidget();
    EXPECT_FALSE(isExitButton(f)) << stops.first()->objectName().toStdString() << " -> "
                                  << (f ? f->objectName().toStdString() : std::string("none"));
}

// Tab reaches one radio button of an exclusive group, the chosen one; the arrow keys
// choose among them.
inline bool radioOfGroupSeen(QWidget *c, const QSet<QWidget *> &seen)
{
    auto *radio = qobject_cast<QRadioButton *>(c);
    if (!radio || !radio->autoExclusive())
        return false;
    for (QWidget *s : seen)
        if (qobject_cast<QRadioButton *>(s) && s->parentWidget() == c->parentWidget())
            return true;
    return false;
}

// Walks with Tab from the focused control (with Shift+Tab from the last control, or
// from the focused one when fromLast is false) and expects to meet every reachable
// control, each a control that answers keys.
inline void expectTabReachesEveryControl(QWidget *w, bool backwards, bool fromLast = true)
{
    const QSet<QWidget *> all = reachable(w);
    if (backwards && fromLast && !tabStops(w).isEmpty())
        tabStops(w).last()->setFocus(Qt::OtherFocusReason);
    QSet<QWidget *> seen;
    for (int i = 0; i < 3 * all.size() + 3; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            break;
        if (!seen.contains(f)) {
            EXPECT_TRUE(answersKeys(f)) << "Tab stop " << f->metaObject()->className() << " "
                                        << f->objectName().toStdString() << " shows no focus or takes no key";
        }
        seen.insert(f);
        QTest::keyClick(f, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    for (QWidget *c : all)
        EXPECT_TRUE(seen.contains(c) || radioOfGroupSeen(c, seen))
            << c->objectName().toStdString() << (backwards ? " backwards" : "");
}

// One Tab (and one Shift+Tab) leaves a grid, however many cells it has.
inline void expectOneTabLeavesGrids(QWidget *w)
{
    for (QAbstractItemView *grid : w->findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QHeaderView *>(grid) || !grid->isVisible() || grid->model()->rowCount() == 0)
            continue;
        for (auto direction : {Qt::NoModifier, Qt::ShiftModifier}) {
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QTest::keyClick(grid, Qt::Key_Tab, direction);
            EXPECT_NE(QApplication::focusWidget(), grid) << grid->objectName().toStdString();
        }
    }
}

// Opens the window through the window seam, as the menu does, and drives it on screen.
inline void throughTheSeam(const char *form, const std::function<void(TasDialog *)> &drive)
{
    WindowRecorder windows([&](TasDialog *w) {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        drive(w);
        w->hide();
        return 0;
    });
    showWindow(QString::fromLatin1(form));
    EXPECT_EQ(windows.opened(), QStringList{QString::fromLatin1(form)});
}

// The registered windows with a database behind them: all but the logins, the main menu
// and the users (they need the users database).
inline QStringList windowsWithADatabase()
{
    QStringList out = registeredWindows();
    for (const char *form : {"caidan", "caista", "input_net", "input_sin", "USER"})
        out.removeAll(QString::fromLatin1(form));
    return out;
}

// One key press of a chain: Enter in the control, after typing the text (when given).
struct KeyStep {
    const char *control;
    const char *typed = nullptr;
};

struct EnterChain {
    const char *form;
    std::vector<KeyStep> steps; // the first step's control gets the focus; each later one must have it
    const char *button;         // where the chain ends
    const char *message;        // what pressing the button says (nullptr: not checked)
};

// Walks the chain with Enter and expects Enter on its last button to press it.
inline void expectEnterChainPressesTheButton(const EnterChain &chain)
{
    SCOPED_TRACE(chain.form);
    MessageRecorder rec;
    throughTheSeam(chain.form, [&](TasDialog *w) {
        for (size_t i = 0; i < chain.steps.size(); ++i) {
            const KeyStep &s = chain.steps[i];
            QWidget *c = control(*w, QString::fromLatin1(s.control));
            if (!c)
                return;
            if (i == 0)
                c->setFocus();
            EXPECT_EQ(focusName(), QLatin1String(s.control));
            if (s.typed)
                qobject_cast<QLineEdit *>(c)->setText(QString::fromUtf8(s.typed));
            QTest::keyClick(c, Qt::Key_Return);
        }
        auto *button = control<QPushButton>(*w, QString::fromLatin1(chain.button));
        EXPECT_EQ(focusName(), QLatin1String(chain.button));
        EXPECT_FALSE(button->isDefault() || button->autoDefault());
        QSignalSpy pressed(button, &QPushButton::clicked);
        rec.clear();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1);
        if (chain.message) {
            EXPECT_FALSE(rec.messages().isEmpty());
            if (!rec.messages().isEmpty()) {
                EXPECT_EQ(rec.last().text, QString::fromUtf8(chain.message));
            }
        }
    });
}

// A window whose controls Tab must reach. A panel that a button opens (panel) opens
// first, so that its boxes count too; a window that changes when the focus comes to
// some control starts the walk backwards from backFrom; boxes whose text decides
// which other boxes are enabled get that text first (filled).
struct TabForm {
    const char *form;
    const char *panel = nullptr;
    const char *backFrom = nullptr;
    std::vector<KeyStep> filled = {};
};

inline void expectTabWalkReachesEverything(const TabForm &form)
{
    SCOPED_TRACE(form.form);
    MessageRecorder rec;
    throughTheSeam(form.form, [&](TasDialog *w) {
        for (const KeyStep &f : form.filled)
            control<QLineEdit>(*w, QString::fromLatin1(f.control))->setText(QString::fromUtf8(f.typed));
        for (bool backwards : {false, true}) {
            if (form.panel)
                control<QPushButton>(*w, QString::fromLatin1(form.panel))->click();
            if (backwards && form.backFrom)
                control(*w, QString::fromLatin1(form.backFrom))->setFocus();
            expectTabReachesEveryControl(w, backwards, !form.backFrom);
        }
        expectOneTabLeavesGrids(w);
        expectShiftTabFromTheFirstBoxKeepsTheWindow(w);
    });
}

// A fresh installation with unit 001 and its employee 7, and the windows of one
// subsystem registered, for the keyboard tests of that subsystem.
class KeyboardTest : public InstallationTest
{
protected:
    virtual void registerWindows() = 0;
    void more() override
    {
        seedUnit(db(), {});
        seedEmployee(db(), {.gh = "7", .xm = "张三", .sfzh = "110101197001011234", .pjgz = "5000", .sybz = "1",
                            .bybz = "1", .bm = "00", .Y = 1, .e = 1, .s = 1});
        registerWindows();
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

} // namespace tas::test
