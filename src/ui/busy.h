#pragma once
// Work that holds the program while it runs in a handler (writing a workbook, printing
// it). While it runs the program shows a wait cursor, and once the work has taken a
// second (at once for work known to be long) a small progress window; the keys and
// clicks that arrive meanwhile are dropped when the work ends, instead of being
// replayed onto the window (a queued Enter would press the button that started the
// work a second time). A message box opened during the work (through ui/messages.h)
// first drops the input queued so far and then takes keys and clicks as usual.
#include <QString>

class QWidget;

namespace tas {

class BusyWork
{
public:
    // window: the window the work runs for (the progress window's owner); text: what
    // the progress window says until progress() gives another text.
    explicit BusyWork(QWidget *window, const QString &text = QString());
    ~BusyWork();
    BusyWork(const BusyWork &) = delete;
    BusyWork &operator=(const BusyWork &) = delete;

    // Whether busy work is under way.
    static bool active();
    // Whether a progress call now would show something: busy work is under way and the
    // last repaint is at least a fifth of a second ago. Long work that builds a text for
    // every row asks this first.
    static bool progressDue();
    // Long work calls this as it goes. Once the work has taken a second the progress
    // window shows the text (the work's own when empty); at most a few times a second
    // the windows are repainted, without taking user input.
    static void progress(const QString &text = QString());
    // Work known to take seconds (a workbook of many rows) calls this before it starts:
    // the progress window shows at once, its text and bar drawn, instead of after a
    // second (no-op when no work is under way or a message box is open over it).
    static void showProgressNow();
    // Drops the keys and clicks queued so far (no-op when no work is under way).
    static void dropQueuedInput();

    // While one lives, user input reaches the program again (a message box shown during
    // the work); it drops the input queued before it.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        bool m_active;
    };
};

} // namespace tas
