// Busy work (writing or printing a workbook in a handler): the keys and clicks that
// arrive meanwhile are dropped instead of replayed onto the window, a message box
// shown during the work still takes its keys, the work shows a wait cursor and, once
// it has taken a second, a progress window.
#include "recorders.h"
#include "ui/busy.h"
#include "ui/messages.h"
#include "ui/windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tas;

namespace {

class Window : public TasDialog
{
public:
    Window() : TasDialog(QStringLiteral("busy"))
    {
        setWindowTitle(QStringLiteral("报表"));
        box = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("报表输出"), this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(button);
    }
    QLineEdit *box;
    QPushButton *button;
};

void postKey(QWidget *to, Qt::Key key, const QString &text = QString())
{
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

void postClick(QWidget *to)
{
    const QPointF at(to->rect().center());
    QCoreApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonPress, at, to->mapToGlobal(at), Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonRelease, at, to->mapToGlobal(at), Qt::LeftButton,
                                                    Qt::NoButton, Qt::NoModifier));
}

// The window loaded and on screen, its first events handled.
void showAtRest(Window &w)
{
    w.load();
    w.show();
    QApplication::processEvents();
}

} // namespace

TEST(BusyWork, InputArrivingDuringTheWorkIsDroppedNotReplayed)
{
    // What the user does while the button's work runs: Enter on the button again, a
    // click on it, a character typed into the box.
    const struct {
        const char *what;
        void (*input)(Window &);
    } cases[] = {
        {"Enter on the button", [](Window &w) { postKey(w.button, Qt::Key_Return); }},
        {"a click on the button", [](Window &w) { postClick(w.button); }},
        {"a character in the box", [](Window &w) { postKey(w.box, Qt::Key_5, QStringLiteral("5")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        showAtRest(w);
        int presses = 0;
        Qt::CursorShape during = Qt::ArrowCursor;
        QObject::connect(w.button, &QPushButton::clicked, &w, [&] {
            ++presses;
            BusyWork busy(&w);
            c.input(w);
            BusyWork::progress(); // the work repaints as it goes
            during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        });
        w.button->setFocus();
        QTest::keyClick(w.button, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(w.box->text(), "");
        EXPECT_EQ(during, Qt::WaitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Once the work is over, input acts again.
        postKey(w.box, Qt::Key_5, QStringLiteral("5"));
        QApplication::processEvents();
        EXPECT_EQ(w.box->text(), "5");
    }
}

TEST(BusyWork, AMessageDuringTheWorkTakesKeysButNotThoseQueuedBeforeIt)
{
    Window w;
    showAtRest(w);
    QString typedWhileOpen;
    setMessageHandler([&](QWidget *, const Message &) {
        // The box is open: what the user types now reaches it.
        postKey(w.box, Qt::Key_7, QStringLiteral("7"));
        QApplication::processEvents();
        typedWhileOpen = w.box->text();
        return MsgAnswer::Ok;
    });
    {
        BusyWork busy(&w);
        postKey(w.box, Qt::Key_5, QStringLiteral("5")); // typed before the message came
        notice(&w, QStringLiteral("文件已输出至：x   "), QStringLiteral("提示"));
        postKey(w.box, Qt::Key_6, QStringLiteral("6")); // typed after it closed
    }
    setMessageHandler({});
    QApplication::processEvents();
    EXPECT_EQ(typedWhileOpen, "7");
    EXPECT_EQ(w.box->text(), "7");
}

TEST(BusyWork, WorkOfMoreThanASecondShowsItsProgress)
{
    Window w;
    showAtRest(w);
    auto indicator = [&] { return w.findChild<QProgressDialog *>(QStringLiteral("busyProgress")); };
    {
        BusyWork busy(&w, QStringLiteral("正在输出报表，请稍候……"));
        QThread::msleep(250);
        BusyWork::progress(QStringLiteral("第一行"));
        EXPECT_EQ(indicator(), nullptr); // under a second: the wait cursor only
        QThread::msleep(900);
        ASSERT_TRUE(BusyWork::progressDue());
        BusyWork::progress();
        ASSERT_NE(indicator(), nullptr);
        EXPECT_TRUE(indicator()->isVisible());
        EXPECT_EQ(indicator()->labelText(), "正在输出报表，请稍候……");
        EXPECT_EQ(indicator()->windowTitle(), "报表");
        // Repainted at most a few times a second: a text given at once waits its turn.
        EXPECT_FALSE(BusyWork::progressDue());
        BusyWork::progress(QStringLiteral("第二行"));
        EXPECT_EQ(indicator()->labelText(), "正在输出报表，请稍候……");
        QThread::msleep(250);
        BusyWork::progress(QStringLiteral("第三行"));
        EXPECT_EQ(indicator()->labelText(), "第三行");
    }
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_FALSE(BusyWork::active());
}

// Work that calls progress once and then runs on for seconds without coming back (the
// save of a workbook), and work known to be long that asks for its progress window
// before it starts: the progress window has drawn its text and its bar before the call
// returns, not only an empty frame.
TEST(BusyWork, TheProgressWindowDrawsItsTextAndBarWhenItShows)
{
    const struct {
        const char *what;
        void (*shows)();
    } cases[] = {
        {"after a second, at the first progress", [] {
             QThread::msleep(1050);
             BusyWork::progress();
         }},
        {"at once, before long work starts", [] { BusyWork::showProgressNow(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        showAtRest(w);
        test::PaintRecorder paints;
        QLabel *text = nullptr;
        QProgressBar *bar = nullptr;
        {
            BusyWork busy(&w, QStringLiteral("正在输出报表，请稍候……"));
            c.shows();
            if (auto *indicator = w.findChild<QProgressDialog *>(QStringLiteral("busyProgress"))) {
                text = indicator->findChild<QLabel *>();
                bar = indicator->findChild<QProgressBar *>();
            }
            paints.stop(); // what had been drawn when the work went on
            ASSERT_NE(text, nullptr);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(text->text(), "正在输出报表，请稍候……");
            EXPECT_TRUE(paints.painted(text));
            EXPECT_TRUE(paints.painted(bar));
            EXPECT_TRUE(text->isVisible());
            EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
        }
        EXPECT_EQ(w.findChild<QProgressDialog *>(QStringLiteral("busyProgress")), nullptr);
    }
}
