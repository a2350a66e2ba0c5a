#pragma once
// Seams answered by tests: every message box is recorded and answered from a script;
// every modal window asked for is recorded and, when a driver is given, driven.
#include "ui/messages.h"
#include "ui/windows.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>

class QMessageBox;

namespace tas::test {

// Lets show open the real message box (no recording seam), runs look on the box once
// it is up and then, unless look answered it, presses its first button. The recording
// seam is gone afterwards.
void onTheRealBox(const std::function<void()> &show, const std::function<void(QMessageBox &)> &look);

class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    // Answers for the next yes/no questions, in order; when none is left, Yes.
    void answer(MsgAnswer a) { m_answers.push_back(a); }
    // Runs when a message is shown (for example to check the database at that moment).
    void onMessage(std::function<void(const Message &)> f) { m_hook = std::move(f); }
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    const Message &last() const { return m_messages.back(); }
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
    std::deque<MsgAnswer> m_answers;
    std::function<void(const Message &)> m_hook;
};

class WindowRecorder
{
public:
    // driver: called with the window after its load handler ran; returns the result.
    // Without a driver the window is loaded and closed at once.
    explicit WindowRecorder(std::function<int(TasDialog *)> driver = {});
    ~WindowRecorder();
    const QStringList &opened() const { return m_opened; }

private:
    QStringList m_opened;
    std::function<int(TasDialog *)> m_driver;
};

// The widgets painted while one lives (or until stop), of every window of the program.
class PaintRecorder : public QObject
{
public:
    PaintRecorder();
    ~PaintRecorder() override { stop(); }
    void stop();
    bool painted(const QObject *widget) const { return m_painted.contains(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<const QObject *> m_painted;
    bool m_on = true;
};

} // namespace tas::test
