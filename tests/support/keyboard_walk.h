#pragma once
// The keyboard walk of a window shown on screen: the controls Tab reaches, a walk with
// Tab or Shift+Tab that must meet every one of them, and one Tab leaving each grid;
// and Enter chains that must walk from box to box up to a button that Enter presses.
// Windows are opened through the window seam, as the menu opens them.
#include "code_window_driver.h"
#include "recorders.h"
#include "seed_rows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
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

// Walks from the focused control with Tab (or Shift+Tab) and expects to meet every
// reachable control.
inline void expectTabReachesEveryControl(QWidget *w, bool backwards)
{
    const QSet<QWidget *> all = reachable(w);
    QSet<QWidget *> seen;
    for (int i = 0; i < 3 * all.size() + 3; ++i) {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            break;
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
            expectTabReachesEveryControl(w, backwards);
        }
        expectOneTabLeavesGrids(w);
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
