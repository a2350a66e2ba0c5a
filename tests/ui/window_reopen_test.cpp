// Every registered window, opened a second time through the window seam, starts from
// the state of its first opening: what was typed, ticked or enabled while it was open
// the first time does not come back with it.
#include "code_window_driver.h"
#include "recorders.h"
#include "seed_rows.h"
#include "app/registration.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;

namespace {

// What a control shows: its text, whether it is enabled and (boxes) ticked.
struct ControlState {
    QString name;
    QString text;
    bool enabled = false;
    bool checked = false;
    bool operator==(const ControlState &) const = default;
};

std::ostream &operator<<(std::ostream &os, const ControlState &c)
{
    return os << c.name.toStdString() << " \"" << c.text.toStdString() << "\"" << (c.enabled ? " enabled" : " disabled")
              << (c.checked ? " ticked" : "");
}

// Every box and button of the window in creation order; a control without a name is
// named by its place among its siblings.
QList<ControlState> snapshot(TasDialog *w)
{
    QList<ControlState> out;
    const QList<QWidget *> all = w->findChildren<QWidget *>();
    for (int i = 0; i < all.size(); ++i) {
        QWidget *c = all[i];
        const QString name = c->objectName().isEmpty() ? QStringLiteral("#%1").arg(i) : c->objectName();
        if (auto *box = qobject_cast<QLineEdit *>(c))
            out << ControlState{name, box->text(), box->isEnabled(), false};
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            out << ControlState{name, b->text(), b->isEnabled(), b->isChecked()};
    }
    return out;
}

// Types into every box that takes input and ticks every box that can be ticked, as a
// user who leaves the window half filled in.
void fillIn(TasDialog *w)
{
    for (QLineEdit *box : w->findChildren<QLineEdit *>())
        if (box->isEnabled() && !box->isReadOnly())
            QTest::keyClicks(box, QStringLiteral("19"));
    for (QCheckBox *box : w->findChildren<QCheckBox *>())
        if (box->isEnabled())
            box->setChecked(!box->isChecked());
}

} // namespace

class WindowReopen : public InstallationTest
{
protected:
    void more() override
    {
        seedUnit(db(), {.dwbm = QStringLiteral("001"), .dwmc = QStringLiteral("第一分公司")});
        seedEmployee(db(), {.gh = QStringLiteral("7"), .xm = QStringLiteral("张三"), .pjgz = QStringLiteral(" 3000")});
        registerAllWindows();
    }
    void TearDown() override
    {
        destroyAllWindows();
        InstallationTest::TearDown();
    }
};

TEST_P(WindowReopen, TheSecondOpeningStartsFromTheFirstState)
{
    const QStringList forms = registeredWindows();
    ASSERT_FALSE(forms.isEmpty());
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        MessageRecorder rec;
        QList<ControlState> first, second;
        {
            // Windows a window opens itself are closed at once.
            WindowRecorder windows([&](TasDialog *w) {
                if (w->formName() == form && first.isEmpty()) {
                    first = snapshot(w);
                    fillIn(w);
                }
                return 0;
            });
            showWindow(form);
        }
        {
            WindowRecorder windows([&](TasDialog *w) {
                if (w->formName() == form && second.isEmpty())
                    second = snapshot(w);
                return 0;
            });
            showWindow(form);
        }
        // Every window but the tip (texts only, a click closes it) has a box or a button.
        EXPECT_NE(first.isEmpty(), form != QLatin1String("frmTip"));
        EXPECT_EQ(second, first);
    }
}

TAS_BOTH_ENGINES(WindowReopen);
