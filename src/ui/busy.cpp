#include "ui/busy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QWindow>

namespace tas {

namespace {

// The progress window appears once the work has taken this long, and is repainted at
// most this often.
constexpr qint64 kShowAfterMs = 1000;
constexpr qint64 kRepaintEveryMs = 200;
// How long a new progress window may take to be mapped before it is painted anyway.
// A window manager on a loaded machine may take most of a second.
constexpr qint64 kExposeWaitMs = 2000;

const QString kDefaultText = QStringLiteral("正在处理，请稍候……");

bool isUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Swallows user input while the work runs and no message box is open over it.
class InputDropper : public QObject
{
public:
    int paused = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (paused == 0 && isUserInput(event->type()))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

struct State {
    int depth = 0;
    InputDropper *dropper = nullptr;
    QElapsedTimer started, lastRepaint;
    QPointer<QWidget> window;
    QPointer<QProgressDialog> indicator;
    QString text;
};

State &state()
{
    static State s;
    return s;
}

void pumpWithoutInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Shows the progress window and has it draw its text and bar at once: the work may not
// come back to repaint it for seconds (the save of a workbook), and a window that is
// only mapped would stay an empty frame until then. A window manager maps and exposes
// a new window some events later: wait for that, then paint. A window painted before
// it is exposed keeps only its frame on screen until the work next comes back, so the
// wait is for the exposure itself, not for a fixed moment.
void showDrawn(QProgressDialog *p)
{
    p->show();
    QElapsedTimer waited;
    waited.start();
    pumpWithoutInput();
    while (p->windowHandle() && !p->windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs) {
        QThread::msleep(5);
        pumpWithoutInput();
    }
    p->repaint();
}

// The progress window of the work under way with the text, shown and drawn.
void showIndicator(State &s, const QString &text)
{
    if (!s.indicator) {
        auto *p = new QProgressDialog(s.window);
        p->setObjectName(QStringLiteral("busyProgress"));
        p->setWindowTitle(s.window ? s.window->windowTitle() : QString());
        p->setCancelButton(nullptr);
        p->setRange(0, 0); // no end known: a moving bar
        p->setMinimumDuration(0);
        p->setAutoClose(false);
        p->setAutoReset(false);
        p->setMinimumWidth(360);
        s.indicator = p;
    }
    s.indicator->setLabelText(text.isEmpty() ? s.text : text);
    if (!s.indicator->isVisible())
        showDrawn(s.indicator);
}

} // namespace

BusyWork::BusyWork(QWidget *window, const QString &text)
{
    State &s = state();
    if (s.depth++ > 0)
        return;
    s.window = window;
    s.text = text.isEmpty() ? kDefaultText : text;
    s.started.start();
    s.lastRepaint.start();
    s.dropper = new InputDropper;
    qApp->installEventFilter(s.dropper);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWork::~BusyWork()
{
    State &s = state();
    if (s.depth > 1) {
        --s.depth;
        return;
    }
    // What arrived while the work ran is delivered now, to the filter that drops it.
    dropQueuedInput();
    s.depth = 0;
    delete s.indicator.data();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(s.dropper);
    delete s.dropper;
    s.dropper = nullptr;
    s.window = nullptr;
}

bool BusyWork::active()
{
    return state().depth > 0;
}

bool BusyWork::progressDue()
{
    const State &s = state();
    return s.depth > 0 && s.dropper->paused == 0 && s.lastRepaint.elapsed() >= kRepaintEveryMs;
}

void BusyWork::progress(const QString &text)
{
    State &s = state();
    if (!progressDue())
        return;
    if (s.started.elapsed() >= kShowAfterMs)
        showIndicator(s, text);
    pumpWithoutInput();
    s.lastRepaint.start();
}

void BusyWork::showProgressNow()
{
    State &s = state();
    if (s.depth == 0 || s.dropper->paused > 0)
        return;
    showIndicator(s, QString());
    s.lastRepaint.start();
}

void BusyWork::dropQueuedInput()
{
    State &s = state();
    if (s.depth == 0 || s.dropper->paused > 0)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BusyWork::Pause::Pause() : m_active(BusyWork::active())
{
    if (!m_active)
        return;
    State &s = state();
    dropQueuedInput();
    ++s.dropper->paused;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
}

BusyWork::Pause::~Pause()
{
    if (!m_active)
        return;
    State &s = state();
    QApplication::restoreOverrideCursor();
    --s.dropper->paused;
    s.lastRepaint.start();
}

} // namespace tas
