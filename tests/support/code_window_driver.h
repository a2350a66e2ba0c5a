#pragma once
// Drives a window of the code group offscreen: loads it, shows it active so that
// the focus moves as on screen, and finds its controls by their names.
#include "core/globals.h"
#include "recorders.h"
#include "reference/seed.h"
#include "ui/windows.h"
#include "test_database.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tas::test {

inline void openActive(TasDialog &w)
{
    w.load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

template <typename T = QWidget>
T *control(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Types the text into the box (Chinese included) and presses Enter there.
inline void typeAndEnter(QWidget &w, const QString &name, const QString &text)
{
    auto *box = control<QLineEdit>(w, name);
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A key pressed on whatever has the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr) << "no control has the focus";
    QTest::keyClick(f, key, modifiers);
}

// Characters typed as key presses into whatever has the focus, Chinese and full-width
// characters included.
inline void typeText(const QString &text)
{
    for (QChar ch : text) {
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr) << "no control has the focus";
        if (ch.unicode() < 128)
            QTest::keyClick(f, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// A text handed over at once by a Chinese input method (the word composed), into the
// control that has the focus.
inline void commitText(const QString &text)
{
    QWidget *f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr) << "no control has the focus";
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(f, &commit);
}

inline QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

// A window of type W opened on a fresh database of either engine, with every message
// recorded. seed() fills the tables before the window loads; opened() runs after.
template <typename W>
class WindowTest : public DbTest
{
protected:
    virtual void seed() {}
    virtual void opened() {}
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        seed();
        w = std::make_unique<W>();
        openActive(*w);
        opened();
    }
    void TearDown() override
    {
        w.reset();
        DbTest::TearDown();
    }

    MessageRecorder rec;
    std::unique_ptr<W> w;
};

// A fresh installation (parameters, change types, departments) of either engine,
// used by the administrator; more() adds the rows a test needs.
class InstallationTest : public DbTest
{
protected:
    virtual void more() {}
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reference::seedInstallation(db(), QDate(2026, 1, 1));
        more();
        g_user = "SYSTEM";
    }
    void TearDown() override
    {
        g_user.clear();
        DbTest::TearDown();
    }
};

} // namespace tas::test
