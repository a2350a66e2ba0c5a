#pragma once
// A month's window opened on the demonstration month, with every message recorded.
#include "code_window_driver.h"
#include "month_fixture.h"

#include <QPushButton>
#include <QTest>

namespace tas::test {

template <typename W>
class MonthWindowTest : public WindowTest<W>
{
protected:
    void seed() override { seedMonth(this->db()); }
    QLineEdit *edit(const QString &name) { return control<QLineEdit>(*this->w, name); }
    QPushButton *pushButton(const QString &name) { return control<QPushButton>(*this->w, name); }
    void enter(const QString &name) { QTest::keyClick(edit(name), Qt::Key_Return); }
    // Types characters into a box as the user does (each an edit).
    void type(const QString &name, const QString &text)
    {
        edit(name)->setFocus();
        QTest::keyClicks(edit(name), text);
    }
    int count(const char *sql) { return scalar(this->db(), sql).toInt(); }
    // Keys only: the unit code typed and Enter, then the staff number typed and left by
    // the key given.
    void typeStaffNumberAndLeave(const QString &gh, Qt::Key leave)
    {
        typeText(QStringLiteral("001"));
        press(Qt::Key_Return);
        ASSERT_EQ(focusName(), "Text1");
        typeText(gh);
        press(leave);
    }
};

} // namespace tas::test
