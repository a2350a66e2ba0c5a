// Escape in a window: it never throws away what the user typed without asking. A
// window with an exit closes at once when nothing was changed by the user since it was
// loaded or saved, and asks first otherwise; a window without an exit ignores Escape.
// Checked on a small window of its own and on every registered window, opened through
// the window seam and driven by keys.
#include "app/registration.h"
#include "code_window_driver.h"
#include "recorders.h"
#include "seed_rows.h"
#include "shell/users.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::test;

namespace {

const QString kQuestion = QStringLiteral("放弃已输入的内容吗？");

class Form : public TasDialog
{
public:
    explicit Form(bool withExit) : TasDialog(QStringLiteral("escape"))
    {
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("box"));
        last = new QLineEdit(this);
        last->setObjectName(QStringLiteral("last"));
        list = new QComboBox(this);
        list->addItems({QStringLiteral("一"), QStringLiteral("二")});
        tick = new QCheckBox(QStringLiteral("是否"), this);
        save = new QPushButton(QStringLiteral("保存"), this);
        save->setObjectName(QStringLiteral("save"));
        exit = new QPushButton(QStringLiteral("退出"), this);
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(last), static_cast<QWidget *>(list),
                           static_cast<QWidget *>(tick), static_cast<QWidget *>(save), static_cast<QWidget *>(exit)})
            layout->addWidget(w);
        if (withExit)
            exitButton(exit);
        // The last box offers the save only by Enter (and so by Tab too).
        onEnter(last, [this] {
            save->setEnabled(true);
            save->setFocus(Qt::TabFocusReason);
        });
        tabDoesEnter(last);
    }
    using TasDialog::inputSaved;
    QLineEdit *box, *last;
    QComboBox *list;
    QCheckBox *tick;
    QPushButton *save, *exit;

protected:
    void resetForm() override
    {
        box->setText(QStringLiteral("原值"));
        save->setEnabled(false);
        box->setFocus();
    }
};

} // namespace

TEST(EscapeKey, AsksBeforeLosingWhatTheUserChangedAndOnlyThen)
{
    struct Case {
        const char *what;
        std::function<void(Form &)> act;
        bool asks;
    };
    const Case cases[] = {
        {"nothing changed", [](Form &) {}, false},
        {"a text the window set", [](Form &f) { f.box->setText(QStringLiteral("查到的")); }, false},
        {"typed", [](Form &f) { QTest::keyClicks(f.box, QStringLiteral("12")); }, true},
        {"typed in Chinese", [](Form &f) { typeText(QStringLiteral("张三")); }, true},
        {"typed and saved", [](Form &f) { QTest::keyClicks(f.box, QStringLiteral("12")); f.inputSaved(); }, false},
        {"typed and saved, then typed again",
         [](Form &f) {
             QTest::keyClicks(f.box, QStringLiteral("12"));
             f.inputSaved();
             QTest::keyClicks(f.box, QStringLiteral("3"));
         },
         true},
        {"typed and taken back",
         [](Form &f) {
             QTest::keyClicks(f.box, QStringLiteral("1"));
             QTest::keyClick(f.box, Qt::Key_Backspace);
         },
         false},
        {"an item picked",
         [](Form &f) {
             f.list->setFocus();
             QTest::keyClick(f.list, Qt::Key_Down);
         },
         true},
        {"an item set by the window", [](Form &f) { f.list->setCurrentIndex(1); }, false},
        {"ticked",
         [](Form &f) {
             f.tick->setFocus();
             QTest::keyClick(f.tick, Qt::Key_Space);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
                Form f(true);
            openActive(f);
            f.box->end(false);
            c.act(f);
            QWidget *focused = QApplication::focusWidget();
            const QString text = f.box->text();
            MessageRecorder rec;
            rec.answer(answer);
            press(Qt::Key_Escape);
            if (!c.asks) {
                EXPECT_TRUE(rec.messages().isEmpty());
                EXPECT_FALSE(f.isVisible());
                EXPECT_EQ(f.result(), QDialog::Rejected);
                break;
            }
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.last().text, kQuestion);
            EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
            EXPECT_EQ(rec.last().buttons, MsgButtons::YesNo);
            // No: everything stays as it was, the focus too; Yes: the window closes.
            EXPECT_EQ(f.isVisible(), answer == MsgAnswer::No);
            if (answer == MsgAnswer::No) {
                EXPECT_EQ(f.box->text(), text);
                EXPECT_EQ(QApplication::focusWidget(), focused);
            }
        }
    }
}

TEST(EscapeKey, AWindowWithoutAnExitIgnoresIt)
{
    for (bool typed : {false, true}) {
        Form f(false);
        openActive(f);
        f.box->end(false);
        if (typed)
            QTest::keyClicks(f.box, QStringLiteral("12"));
        MessageRecorder rec;
        press(Qt::Key_Escape);
        EXPECT_TRUE(rec.messages().isEmpty()) << typed;
        EXPECT_TRUE(f.isVisible()) << typed;
        EXPECT_EQ(f.box->text(), typed ? QStringLiteral("原值12") : QStringLiteral("原值"));
    }
}

// The last box of a chain offers the save only by Enter: Tab takes the same step
// instead of skipping the closed save for the exit; Shift+Tab only goes back.
TEST(TabKey, TabInABoxThatTakesItAsEnterDoesWhatEnterDoes)
{
    Form f(true);
    openActive(f);
    f.last->setFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), QStringLiteral("box"));
    EXPECT_FALSE(f.save->isEnabled());
    f.last->setFocus();
    press(Qt::Key_Tab);
    EXPECT_TRUE(f.save->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("save"));
}

namespace {

// The windows that have no exit of their own: the login windows and the main menu
// (the program ends through them), the user window (a change closes it) and the tip.
const QStringList kWithoutExit = {QStringLiteral("caidan"), QStringLiteral("caista"), QStringLiteral("input_net"),
                                  QStringLiteral("input_sin"), QStringLiteral("USER"), QStringLiteral("frmTip")};

// The first box the user can type into, in the window's Tab order.
QLineEdit *firstTypingBox(TasDialog *w)
{
    for (QWidget *c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if (auto *box = qobject_cast<QLineEdit *>(c);
            box && box->isVisible() && box->isEnabled() && !box->isReadOnly() && box->window() == w)
            return box;
    return nullptr;
}

} // namespace

class EveryWindowEscape : public InstallationTest
{
protected:
    void more() override
    {
        seedUnit(db(), {.dwbm = QStringLiteral("001"), .dwmc = QStringLiteral("第一分公司")});
        seedEmployee(db(), {.gh = QStringLiteral("7"), .xm = QStringLiteral("张三"), .pjgz = QStringLiteral(" 3000")});
        // The user window and the logins need the users database.
        namespace users = shell::users;
        users::setHashCost(users::HashCost::Minimum);
        qputenv(users::kPasswordVariable, kUsersPassword);
        users::UsersDatabase::create(users::usersDatabasePath(folder()), kUsersPassword,
                                     {{QStringLiteral("SYSTEM"), users::hashPassword(QStringLiteral("a"))}});
    }
    void TearDown() override
    {
        destroyAllWindows();
        qunsetenv(shell::users::kPasswordVariable);
        InstallationTest::TearDown();
    }
    static constexpr const char *kUsersPassword = "escape-test-installation";
};

// In every window: Escape right after opening closes a window that has an exit (and
// does nothing in one without); after a digit typed into its first box it asks, keeps
// the window and the digit on No, and closes on Yes.
TEST_P(EveryWindowEscape, NeverDiscardsTypedInputWithoutAsking)
{
    const QStringList forms = registeredWindows();
    ASSERT_FALSE(forms.isEmpty());
    QStringList asked;
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        const bool exits = !kWithoutExit.contains(form);
        for (bool typed : {false, true}) {
            MessageRecorder rec;
            rec.answer(MsgAnswer::No);
            WindowRecorder windows([&](TasDialog *w) {
                if (w->formName() != form)
                    return 0;
                w->show();
                w->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
                QLineEdit *box = typed ? firstTypingBox(w) : nullptr;
                if (typed && !box)
                    return 0; // nothing to type into (the tip, the month-end close)
                if (box) {
                    box->setFocus(Qt::TabFocusReason);
                    box->end(false);
                    QTest::keyClick(box, Qt::Key_1);
                }
                const QString text = box ? box->text() : QString();
                rec.clear();
                const auto escape = [w] {
                    QWidget *f = QApplication::focusWidget();
                    QTest::keyClick(f ? f : w, Qt::Key_Escape);
                };
                escape();
                if (!exits || box) {
                    EXPECT_TRUE(w->isVisible()) << (typed ? "typed" : "untyped");
                    EXPECT_EQ(rec.texts(), box && exits ? QStringList{kQuestion} : QStringList{});
                }
                if (box && exits) {
                    asked << form;
                    EXPECT_EQ(box->text(), text);
                    rec.answer(MsgAnswer::Yes);
                    escape();
                }
                // The exit's own messages (the parameter window's) may follow.
                EXPECT_EQ(w->isVisible(), !exits);
                w->hide();
                return 0;
            });
            showWindow(form);
        }
    }
    // Among them the new person's window and the employee record.
    EXPECT_TRUE(asked.contains(QStringLiteral("ryadd")) && asked.contains(QStringLiteral("grb"))) << asked.join(' ').toStdString();
}

TAS_BOTH_ENGINES(EveryWindowEscape);
