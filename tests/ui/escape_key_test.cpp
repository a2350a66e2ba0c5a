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

#include "keyboard_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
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
        chained = new QCheckBox(QStringLiteral("养老"), this);
        chained->setObjectName(QStringLiteral("chained"));
        option1 = new QRadioButton(QStringLiteral("按月"), this);
        option2 = new QRadioButton(QStringLiteral("按年"), this);
        entries = new QListWidget(this);
        save = new QPushButton(QStringLiteral("保存"), this);
        save->setObjectName(QStringLiteral("save"));
        exit = new QPushButton(QStringLiteral("退出"), this);
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{box, last, list, tick, chained, option1, option2, entries, save, exit})
            layout->addWidget(w);
        // A check box of an Enter chain: any key moves on to the last box.
        anyKeyMovesTo(chained, last);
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
    QCheckBox *tick, *chained;
    QRadioButton *option1, *option2;
    QListWidget *entries;
    QPushButton *save, *exit;

protected:
    void resetForm() override
    {
        box->setText(QStringLiteral("原值"));
        option1->setChecked(true);
        entries->clear();
        for (const QString &t : {QStringLiteral("工号"), QStringLiteral("姓名")}) {
            auto *item = new QListWidgetItem(t, entries);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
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
        {"ticked by Space in an Enter chain",
         [](Form &f) {
             f.chained->setFocus();
             QTest::keyClick(f.chained, Qt::Key_Space);
         },
         true},
        {"ticked by the window", [](Form &f) { f.chained->setChecked(true); }, false},
        {"an option chosen by an arrow key",
         [](Form &f) {
             f.option1->setFocus();
             QTest::keyClick(f.option1, Qt::Key_Down);
         },
         true},
        {"an option chosen by a click",
         [](Form &f) { QTest::mouseClick(f.option2, Qt::LeftButton, {}, QPoint(8, f.option2->height() / 2)); },
         true},
        {"an option chosen and chosen back",
         [](Form &f) {
             f.option1->setFocus();
             QTest::keyClick(f.option1, Qt::Key_Down);
             QTest::keyClick(f.option2, Qt::Key_Up);
         },
         false},
        {"an option set by the window", [](Form &f) { f.option2->setChecked(true); }, false},
        {"an entry of a list ticked by Space",
         [](Form &f) {
             f.entries->setFocus();
             QTest::keyClick(f.entries, Qt::Key_Down);
             QTest::keyClick(f.entries, Qt::Key_Space);
         },
         true},
        {"an entry ticked by the window", [](Form &f) { f.entries->item(1)->setCheckState(Qt::Checked); }, false},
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

// Escape on a check box of an Enter chain leaves the window as everywhere else; Enter and
// the keys that type a character move on from it, Space ticking it.
TEST(EscapeKey, OnACheckBoxOfAnEnterChainItLeavesAsEverywhere)
{
    struct Case { Qt::Key key; bool closes; const char *focus; bool ticked; };
    const Case cases[] = {
        {Qt::Key_Escape, true, "", false},      {Qt::Key_Return, false, "last", false},
        {Qt::Key_A, false, "last", false},      {Qt::Key_Space, false, "last", true},
        {Qt::Key_Backspace, false, "chained", false},
    };
    for (const Case &c : cases) {
        Form f(true);
        openActive(f);
        f.chained->setFocus();
        MessageRecorder rec;
        QTest::keyClick(f.chained, c.key);
        EXPECT_TRUE(rec.messages().isEmpty()) << c.key;
        EXPECT_EQ(f.isVisible(), !c.closes) << c.key;
        if (!c.closes) {
            EXPECT_EQ(focusName(), QString::fromLatin1(c.focus)) << c.key;
        }
        EXPECT_EQ(f.chained->isChecked(), c.ticked) << c.key;
    }
}

// Escape and then Enter on the real question keeps the window and what was typed: the
// question's default answer is No.
TEST(EscapeKey, EnterOnTheQuestionKeepsTheInput)
{
    Form f(true);
    openActive(f);
    f.box->end(false);
    QTest::keyClicks(f.box, QStringLiteral("12"));
    {
        // The question as the seam records it, answered No.
        MessageRecorder rec;
        rec.answer(MsgAnswer::No);
        press(Qt::Key_Escape);
        ASSERT_EQ(rec.texts(), QStringList{kQuestion});
        EXPECT_EQ(rec.last().byDefault, MsgAnswer::No);
    }
    onTheRealBox([] { press(Qt::Key_Escape); },
                 [](QMessageBox &box) {
                     QWidget *focused = box.focusWidget();
                     QTest::keyClick(focused ? focused : &box, Qt::Key_Return);
                 });
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.box->text(), QStringLiteral("原值12"));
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

// An Enter chain of a key box and an amount box, ending on a save that only Enter in the
// amount opens; the exit after it. Enter in the key looks it up: "7" is found (the amount
// shows the person's base), any other key finds nobody and the focus stays. The save
// clears both boxes, as the windows do for the next entry. No box is told that Tab does
// Enter.
class Chain : public TasDialog
{
public:
    Chain() : TasDialog(QStringLiteral("chain"))
    {
        first = new QLineEdit(this);
        first->setObjectName(QStringLiteral("first"));
        last = new QLineEdit(this);
        last->setObjectName(QStringLiteral("last"));
        save = new QPushButton(QStringLiteral("保存"), this);
        save->setObjectName(QStringLiteral("save"));
        exit = new QPushButton(QStringLiteral("退出"), this);
        exit->setObjectName(QStringLiteral("exit"));
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{first, last, save, exit})
            layout->addWidget(w);
        onEnter(first, [this] {
            ++lookUps;
            if (first->text() != QLatin1String("7"))
                return;
            last->setText(QStringLiteral("5000"));
            last->setFocus(Qt::TabFocusReason);
        });
        onEnter(last, [this] {
            save->setEnabled(true);
            save->setFocus(Qt::TabFocusReason);
        });
        connect(save, &QPushButton::clicked, this, [this] {
            first->clear();
            last->clear();
            save->setEnabled(false);
            inputSaved();
            first->setFocus(Qt::TabFocusReason);
        });
        exitButton(exit);
    }
    QLineEdit *first, *last;
    QPushButton *save, *exit;
    int lookUps = 0;

protected:
    void resetForm() override
    {
        save->setEnabled(false);
        first->setFocus();
    }
};

// Keys of a case: digits are typed; Tab, '<' Shift+Tab, Return and Backspace are pressed.
void pressKeys(const QString &keys)
{
    for (QChar ch : keys) {
        switch (ch.unicode()) {
        case u'\t': press(Qt::Key_Tab); break;
        case u'<': press(Qt::Key_Tab, Qt::ShiftModifier); break;
        case u'\r': press(Qt::Key_Return); break;
        case u'\b': press(Qt::Key_Backspace); break;
        default: typeText(QString(ch));
        }
    }
}

} // namespace

// Leaving a box of an Enter chain by Tab while input is pending takes the step Enter takes
// there (the look-up, the step that opens the save) when the box holds what its Enter has
// not taken yet, instead of carrying the input past it; once Enter or Tab took it (a
// look-up that found nobody) Tab walks on. What the window clears or fills itself is no
// longer taken: the same key typed for the next entry is looked up again.
TEST(TabKey, TabFromABoxOfAnEnterChainDoesWhatEnterDoes)
{
    struct Case {
        const char *what;
        const char *in;
        QString keys;
        const char *focus;
        bool saveOpen;
        int lookUps;
    };
    const Case cases[] = {
        {"nothing typed", "last", QStringLiteral("\t"), "exit", false, 0},
        {"typed in the last box", "last", QStringLiteral("5\t"), "save", true, 0},
        {"typed and taken back", "last", QStringLiteral("5\b\t"), "exit", false, 0},
        {"typed, Shift+Tab", "last", QStringLiteral("5<"), "first", false, 0},
        {"nothing typed in the key", "first", QStringLiteral("\t"), "last", false, 0},
        {"a key found", "first", QStringLiteral("7\t"), "last", false, 1},
        {"a key found, then Tab from the base it filled", "first", QStringLiteral("7\t\t"), "save", true, 1},
        {"a key not found: looked up once", "first", QStringLiteral("9\t"), "first", false, 1},
        {"a key not found: the next Tab walks on", "first", QStringLiteral("9\t\t"), "last", false, 1},
        {"a key Enter found nobody for: Tab walks on", "first", QStringLiteral("9\r\t"), "last", false, 1},
        {"a key looked up, edited and typed back: taken already", "first", QStringLiteral("9\t\b9\t"), "last", false, 1},
        {"the same key typed after a save is looked up again", "first", QStringLiteral("7\t\t\r7\t"), "last", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Chain w;
        openActive(w);
        w.findChild<QLineEdit *>(QString::fromLatin1(c.in))->setFocus(Qt::TabFocusReason);
        pressKeys(c.keys);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(w.save->isEnabled(), c.saveOpen);
        EXPECT_EQ(w.lookUps, c.lookUps);
    }
}

// The exit pressed by Enter, by Space or by a click, and the close box, ask as Escape does
// while the user's input is pending ("放弃已输入的内容吗？", No the default): No keeps the
// window and the input, Yes closes it. With nothing pending, or after the save, they close
// at once; a window without an exit button keeps its close box as it was.
TEST(ExitKey, EveryWayOutAsksBeforeLosingTheInput)
{
    enum Way { EnterOnExit, SpaceOnExit, Click, CloseBox };
    const auto leave = [](Chain &w, Way way) {
        switch (way) {
        case EnterOnExit: w.exit->setFocus(Qt::TabFocusReason); press(Qt::Key_Return); break;
        case SpaceOnExit: w.exit->setFocus(Qt::TabFocusReason); press(Qt::Key_Space); break;
        case Click: QTest::mouseClick(w.exit, Qt::LeftButton); break;
        case CloseBox: w.windowHandle()->close(); break;
        }
    };
    struct Case {
        const char *what;
        QString keys;
        bool asks;
    };
    const Case cases[] = {
        {"nothing typed", {}, false},
        {"a key typed", QStringLiteral("7"), true},
        {"a key looked up", QStringLiteral("7\r"), true},
        {"saved", QStringLiteral("7\r\r\r"), false},
    };
    for (const Case &c : cases) {
        for (Way way : {EnterOnExit, SpaceOnExit, Click, CloseBox}) {
            SCOPED_TRACE(std::string(c.what) + " way " + std::to_string(way));
            Chain w;
            openActive(w);
            pressKeys(c.keys);
            const QString typed = w.first->text();
            MessageRecorder rec;
            rec.answer(MsgAnswer::No);
            leave(w, way);
            if (!c.asks) {
                EXPECT_TRUE(rec.messages().isEmpty());
                EXPECT_FALSE(w.isVisible());
                continue;
            }
            ASSERT_EQ(rec.texts(), QStringList{kQuestion});
            EXPECT_EQ(rec.last().byDefault, MsgAnswer::No);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.first->text(), typed);
            rec.answer(MsgAnswer::Yes);
            leave(w, way);
            EXPECT_EQ(rec.texts(), QStringList({kQuestion, kQuestion}));
            EXPECT_FALSE(w.isVisible());
        }
    }
    Form noExit(false);
    openActive(noExit);
    QTest::keyClicks(noExit.box, QStringLiteral("12"));
    MessageRecorder rec;
    noExit.windowHandle()->close();
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(noExit.isVisible());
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
        seedEmployee(db(), {.gh = QStringLiteral("17"), .xm = QStringLiteral("赵六"), .sfzh = QStringLiteral("110101197001011237"),
                            .pjgz = QStringLiteral("5000"), .sybz = QStringLiteral("1"), .bybz = QStringLiteral("1"),
                            .bm = QStringLiteral("00"), .Y = 1, .e = 1, .s = 1, .gjjpjgz = QStringLiteral("5000")});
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

namespace {

// Opens the window through the seam as the menu does, built afresh and shown active,
// runs drive on it and closes it.
void drive(const QString &form, const std::function<void(TasDialog *)> &driveIt)
{
    destroyAllWindows();
    WindowRecorder windows([&](TasDialog *w) {
        if (w->formName() != form)
            return 0;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        driveIt(w);
        w->hide();
        return 0;
    });
    showWindow(form);
}

// A control whose state the user changes by ticking or choosing: a check box, an option,
// a list whose entries are ticked.
bool isTickable(QWidget *c)
{
    return qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c) || qobject_cast<QListWidget *>(c);
}

// What such a control shows: the tick, the option chosen, the entries ticked.
QString tickState(QWidget *c)
{
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return QString::number(b->isChecked());
    QString ticks;
    if (auto *l = qobject_cast<QListWidget *>(c))
        for (int i = 0; i < l->count(); ++i)
            ticks += QString::number(int(l->item(i)->checkState()));
    return ticks;
}

// Ticks by keys as a clerk does: Space on a check box or an option not chosen, Down on
// the option chosen (the next one of the group), Down and Space on a list (the first
// entry ticked).
void tickByKeys(QWidget *c)
{
    if (qobject_cast<QListWidget *>(c))
        QTest::keyClick(c, Qt::Key_Down);
    auto *option = qobject_cast<QRadioButton *>(c);
    QTest::keyClick(c, option && option->isChecked() ? Qt::Key_Down : Qt::Key_Space);
}

// The windows with an exit, each with the places in its Tab order of the Tab stops that
// match, as the window opens.
QList<std::pair<QString, QList<int>>> stopsOfEveryWindow(const std::function<bool(const QList<QWidget *> &, int)> &match)
{
    QList<std::pair<QString, QList<int>>> out;
    MessageRecorder rec; // the notices of a window's loading
    for (const QString &form : registeredWindows()) {
        if (kWithoutExit.contains(form))
            continue;
        QList<int> at;
        drive(form, [&](TasDialog *w) {
            const QList<QWidget *> stops = tabStops(w);
            for (int i = 0; i < stops.size(); ++i)
                if (match(stops, i))
                    at << i;
        });
        out.append({form, at});
    }
    return out;
}

QString describe(const QString &form, QWidget *c)
{
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        text = b->text();
    return form + QLatin1Char(' ') + c->metaObject()->className() + QLatin1Char(' ') + c->objectName() +
           QLatin1Char(' ') + text;
}

} // namespace

// In every window with an exit: a check box, an option or an entry of a list that Tab
// reaches, ticked by keys, is input: Escape, on the control itself, asks before losing
// it (No keeps the window and the tick, Yes closes). Untouched, Escape on it closes the
// window at once, also on a check box of an Enter chain.
TEST_P(EveryWindowEscape, TicksByKeysCountAsInput)
{
    QStringList ticked;
    const auto windows = stopsOfEveryWindow([](const QList<QWidget *> &stops, int i) { return isTickable(stops[i]); });
    for (const auto &[form, tickables] : windows) {
        SCOPED_TRACE(form.toStdString());
        for (int at : tickables) {
            for (bool tick : {false, true}) {
                MessageRecorder rec;
                drive(form, [&](TasDialog *w) {
                    const QList<QWidget *> stops = tabStops(w);
                    ASSERT_LT(at, stops.size());
                    QWidget *c = stops[at];
                    const QString what = describe(form, c);
                    c->setFocus(Qt::TabFocusReason);
                    if (!tick) {
                        QTest::keyClick(c, Qt::Key_Escape);
                        EXPECT_TRUE(rec.messages().isEmpty()) << what.toStdString();
                        EXPECT_FALSE(w->isVisible()) << what.toStdString();
                        return;
                    }
                    const QString before = tickState(c);
                    tickByKeys(c);
                    const QString after = tickState(c);
                    if (after == before)
                        return; // an empty list, an option alone
                    ticked << what;
                    if (!w->isVisible())
                        return;
                    c->setFocus(Qt::TabFocusReason);
                    rec.clear();
                    rec.answer(MsgAnswer::No);
                    QTest::keyClick(c, Qt::Key_Escape);
                    EXPECT_EQ(rec.texts(), QStringList{kQuestion}) << what.toStdString();
                    EXPECT_TRUE(w->isVisible()) << what.toStdString();
                    EXPECT_EQ(tickState(c), after) << what.toStdString();
                    rec.answer(MsgAnswer::Yes);
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
                    EXPECT_FALSE(w->isVisible()) << what.toStdString();
                });
            }
        }
    }
    // Among them the employee record's check boxes, an option of the interest calculator
    // and the export's list of fields.
    const QString all = ticked.join(QLatin1Char('\n'));
    for (const char *expected : {"grb QCheckBox Check1", "lljsq QRadioButton", "output QListWidget List1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << '\n' << all.toStdString();
}

// In every window with an exit: a character typed into a box that Tab leaves for a
// button, and Tab: the focus never rests on an exit while the input is pending (the
// next Enter would throw it away); the last box of an Enter chain takes Enter's step.
TEST_P(EveryWindowEscape, TabFromTheLastBoxNeverLeavesInputOnAnExit)
{
    QStringList tried;
    // A box of an Enter chain (Enter there runs a handler of the window, which takes the
    // key: the box never sees it) followed by a button.
    const auto windows = stopsOfEveryWindow([](const QList<QWidget *> &stops, int i) {
        auto *box = qobject_cast<QLineEdit *>(stops[i]);
        if (!box || box->isReadOnly() || !qobject_cast<QPushButton *>(stops.value(i + 1)))
            return false;
        QSignalSpy boxSawEnter(box, &QLineEdit::returnPressed);
        QTest::keyClick(box, Qt::Key_Return);
        return boxSawEnter.isEmpty();
    });
    for (const auto &[form, lastBoxes] : windows) {
        SCOPED_TRACE(form.toStdString());
        for (int at : lastBoxes) {
            MessageRecorder rec;
            for (int i = 0; i < 8; ++i)
                rec.answer(MsgAnswer::No);
            drive(form, [&](TasDialog *w) {
                auto *box = qobject_cast<QLineEdit *>(tabStops(w).value(at));
                ASSERT_NE(box, nullptr);
                const QString what = form + QLatin1Char(' ') + box->objectName();
                box->setFocus(Qt::TabFocusReason);
                box->end(false);
                QTest::keyClick(box, Qt::Key_1);
                if (!w->inputPending())
                    return; // the box takes no such character
                tried << what;
                QTest::keyClick(box, Qt::Key_Tab);
                QWidget *f = QApplication::focusWidget();
                EXPECT_FALSE(w->isVisible() && isExitButton(f) && w->inputPending())
                    << what.toStdString() << " -> " << (f ? f->objectName().toStdString() : "");
            });
        }
    }
    // Among them the base adjustment's last back payment, the pension calculator's last
    // amount and the staff numbers of the month's changes and of the cancellation.
    const QString all = tried.join(QLatin1Char('\n'));
    for (const char *expected : {"jstz bjgrsy", "yljjsq Text1(4)", "ylgrbg Text1", "bg_dele Text1"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << '\n' << all.toStdString();
}

namespace {

// What a window shows after a key: where the focus is, the messages, whether it is open,
// what every box holds and which buttons are enabled.
QString outcome(TasDialog *w, const MessageRecorder &rec)
{
    QStringList out{focusName(), rec.texts().join(QLatin1Char('|')), QString::number(w->isVisible())};
    for (QLineEdit *b : w->findChildren<QLineEdit *>())
        out << b->objectName() + QLatin1Char('=') + b->text();
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isEnabled())
            out << b->objectName();
    return out.join(QLatin1Char('\n'));
}

// The boxes of an Enter chain: Enter there runs a handler of the window, which takes the
// key (the box never sees it).
bool isChainBox(const QList<QWidget *> &stops, int i)
{
    auto *box = qobject_cast<QLineEdit *>(stops[i]);
    if (!box || box->isReadOnly())
        return false;
    QSignalSpy boxSawEnter(box, &QLineEdit::returnPressed);
    QTest::keyClick(box, Qt::Key_Return);
    return boxSawEnter.isEmpty();
}

} // namespace

// In every window with an exit, in every box of an Enter chain: a character typed and Tab
// does exactly what the character and Enter do (the look-up, the computation, the move
// along the chain: the same focus, messages, boxes and enabled buttons), not only in the
// chain's last box.
TEST_P(EveryWindowEscape, TabFromEveryBoxOfAnEnterChainDoesWhatEnterDoes)
{
    QStringList tried;
    for (const auto &[form, boxes] : stopsOfEveryWindow(isChainBox)) {
        SCOPED_TRACE(form.toStdString());
        for (int at : boxes) {
            QString after[2];
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
                MessageRecorder rec;
                drive(form, [&](TasDialog *w) {
                    auto *box = qobject_cast<QLineEdit *>(tabStops(w).value(at));
                    ASSERT_NE(box, nullptr);
                    box->setFocus(Qt::TabFocusReason);
                    box->end(false);
                    QTest::keyClick(box, Qt::Key_1);
                    if (!w->inputPending())
                        return; // the box takes no such character
                    if (key == Qt::Key_Tab)
                        tried << form + QLatin1Char(' ') + box->objectName();
                    rec.clear();
                    QTest::keyClick(box, key);
                    after[key == Qt::Key_Tab] = outcome(w, rec);
                });
            }
            EXPECT_EQ(after[1].toStdString(), after[0].toStdString()) << at;
        }
    }
    // Among them the keys and bases of the base adjustment, the employee record and the
    // housing fund, and the unit codes of the month's changes and of the cancellation.
    const QString all = tried.join(QLatin1Char('\n'));
    for (const char *expected : {"jstz Textdwbm", "jstz Text1", "jstz newjs", "jstz newjsgjj", "grb Text1", "gjj Text1",
                                 "ylgrbg Textdwbm", "bg_dele Textdwbm"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << '\n' << all.toStdString();
}

// Keys only, in the windows of one employee: the unit code typed and Tab looks the unit up
// (its name shows, the focus goes on to the staff number), and the staff number typed and
// Tab looks the employee up as Enter does.
TEST_P(EveryWindowEscape, TabFromATypedKeyLooksUpAsEnterDoes)
{
    struct Case {
        const char *form;
        const char *found; // a box shows the employee's name, or this message is said
    };
    const Case cases[] = {
        {"jstz", "赵六"}, {"grb", "赵六"}, {"gjj", "赵六"}, {"ylgrbg", "赵六"}, {"bjb", "赵六"},
        {"bg_dele", "此工号人员本月无变更！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        MessageRecorder rec;
        drive(QString::fromLatin1(c.form), [&](TasDialog *w) {
            auto *code = control<QLineEdit>(*w, QStringLiteral("Textdwbm"));
            code->setFocus(Qt::TabFocusReason);
            typeText(QStringLiteral("001"));
            press(Qt::Key_Tab);
            EXPECT_EQ(control<QLineEdit>(*w, QStringLiteral("Textdwmc"))->text(), QStringLiteral("第一分公司"));
            ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            EXPECT_NE(QApplication::focusWidget(), code);
            EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(' ').toStdString();
            typeText(QStringLiteral("17"));
            press(Qt::Key_Tab);
            const QString found = QString::fromUtf8(c.found);
            bool shown = rec.texts().contains(found);
            for (QLineEdit *b : w->findChildren<QLineEdit *>())
                shown = shown || b->text() == found;
            EXPECT_TRUE(shown) << rec.texts().join(' ').toStdString();
        });
    }
}

// In every window with an exit, the exit pressed by Enter, by Space or by a click, and the
// close box, with a digit typed into the first box: "放弃已输入的内容吗？" is asked as
// Escape asks; No keeps the window and the digit, Yes closes it.
TEST_P(EveryWindowEscape, EveryExitAsksWhileInputIsPending)
{
    enum Way { EnterOnExit, SpaceOnExit, Click, CloseBox };
    QStringList asked;
    MessageRecorder loading;
    for (const QString &form : registeredWindows()) {
        if (kWithoutExit.contains(form))
            continue;
        SCOPED_TRACE(form.toStdString());
        for (Way way : {EnterOnExit, SpaceOnExit, Click, CloseBox}) {
            MessageRecorder rec;
            drive(form, [&](TasDialog *w) {
                QLineEdit *box = firstTypingBox(w);
                QPushButton *exit = nullptr;
                for (QWidget *c : tabStops(w))
                    if (isExitButton(c))
                        exit = static_cast<QPushButton *>(c);
                if (!box || !exit)
                    return; // nothing to type into (the tip, the month-end close)
                box->setFocus(Qt::TabFocusReason);
                box->end(false);
                QTest::keyClick(box, Qt::Key_1);
                if (!w->inputPending())
                    return;
                const QString text = box->text();
                const auto leave = [&] {
                    switch (way) {
                    case EnterOnExit: exit->setFocus(Qt::TabFocusReason); QTest::keyClick(exit, Qt::Key_Return); break;
                    case SpaceOnExit: exit->setFocus(Qt::TabFocusReason); QTest::keyClick(exit, Qt::Key_Space); break;
                    case Click: QTest::mouseClick(exit, Qt::LeftButton); break;
                    case CloseBox: w->windowHandle()->close(); break;
                    }
                };
                rec.clear();
                rec.answer(MsgAnswer::No);
                leave();
                const std::string what = (exit->objectName() + QLatin1Char(' ') + QString::number(way)).toStdString();
                EXPECT_EQ(rec.texts(), QStringList{kQuestion}) << what;
                EXPECT_TRUE(w->isVisible()) << what;
                EXPECT_EQ(box->text(), text) << what;
                if (way == CloseBox)
                    asked << form;
                rec.answer(MsgAnswer::Yes);
                leave();
                // The exit's own messages (the parameter window's) may follow.
                EXPECT_FALSE(w->isVisible()) << what;
            });
        }
    }
    // Among them the base adjustment, the new person and the month's changes (whose exit
    // is the last of its change-type buttons).
    for (const char *expected : {"jstz", "ryadd", "ylgrbg"})
        EXPECT_TRUE(asked.contains(QString::fromLatin1(expected))) << expected << ' ' << asked.join(' ').toStdString();
}

TAS_BOTH_ENGINES(EveryWindowEscape);
