/*
 * Test seams for dialogs and painting. onTheRealBox clears the message handler so a real
 * QMessageBox is shown, and polls every 10 ms for the active modal box. It hands that box to look,
 * then presses its first button if the box is still open. MessageRecorder installs a handler that
 * stores every message and answers it from a queue. WindowRecorder stores each window's form name,
 * loads the window and returns the driver's result or 0. PaintRecorder notes every object that
 * gets a paint event through an application-wide event filter. Each recorder's destructor clears
 * the handler it set.
 */
#include "recorders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace tas::test {

void onTheRealBox(const std::function<void()> &show, const std::function<void(QMessageBox &)> &look)
{
    setMessageHandler({});
    QTimer timer;
    // Timeouts arrive only while show runs an event loop, as a modal box does, so the check
    // happens while the box is up.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before look runs, so a slow look or a second box it opens is not handed to look
        // again.
        timer.stop();
        look(*box);
        if (box->isVisible())
            box->buttons().first()->click();
    });
    timer.start(10);
    show();
}

MessageRecorder::MessageRecorder()
{
    setMessageHandler([this](QWidget *, const Message &m) {
        m_messages.push_back(m);
        if (m_hook)
            m_hook(m);
        // An Ok-only message is answered Ok without taking a scripted answer from the queue.
        if (m.buttons == MsgButtons::Ok)
            return MsgAnswer::Ok;
        if (m_answers.empty())
            return MsgAnswer::Yes;
        MsgAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Message &m : m_messages)
        out << m.text;
    return out;
}

WindowRecorder::WindowRecorder(std::function<int(TasDialog *)> driver) : m_driver(std::move(driver))
{
    setWindowHandler([this](TasDialog *w) {
        m_opened << w->formName();
        w->load();
        if (m_driver)
            return m_driver(w);
        return 0;
    });
}

WindowRecorder::~WindowRecorder()
{
    setWindowHandler({});
}

PaintRecorder::PaintRecorder()
{
    qApp->installEventFilter(this);
}

// m_on makes a second call, such as stop followed by the destructor, remove the filter only once.
void PaintRecorder::stop()
{
    if (m_on)
        qApp->removeEventFilter(this);
    m_on = false;
}

bool PaintRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        m_painted.insert(watched);
    // Returning false lets every event still reach its widget.
    return false;
}

} // namespace tas::test
