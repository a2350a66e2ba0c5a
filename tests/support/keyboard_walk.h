#pragma once
// The keyboard walk of a window shown on screen: the controls Tab reaches, a walk with
// Tab or Shift+Tab that must meet every one of them, and one Tab leaving each grid.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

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
        EXPECT_TRUE(seen.contains(c)) << c->objectName().toStdString() << (backwards ? " backwards" : "");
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

} // namespace tas::test
