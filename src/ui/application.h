#pragma once
// The program's one error policy. Every handler of a window runs guarded (guarded,
// guardedSlot below): a failure it throws is answered where it happens, before it could
// unwind through Qt's own code, instead of ending the program. The user sees the cause
// in Chinese through the message seam; the driver's text and the statement go to the
// log of failures in the program folder. A write that was under way has been rolled
// back by its transaction guard by the time the failure arrives here. The application
// object's notify() answers the same way, as the last resort for anything unguarded.
#include <QApplication>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tas {

class Application : public QApplication
{
public:
    // Also makes every file and folder the program creates its owner's only.
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The user's words for a failure: its cause in Chinese, never SQL.
QString failureText(const std::exception &e);

// Logs the failure and shows its cause and the log's place over parent (the window
// that was active when it is null), after lead when given (what was not done). A
// refusal (DbRefusal) is shown as it stands and not logged: the user acts on it, and
// nothing failed.
void reportFailure(QWidget *parent, const std::exception &e, const QString &lead = QString());
// The same for a thrown value that is not a std::exception.
void reportUnknownFailure(QWidget *parent);
// Only logs the failure (a refusal has nothing to log): for a window that tells the
// user in its own words what was not done.
void logFailure(const std::exception &e);
// Logs what failed with its technical details and returns text with the log's place
// appended, as reportFailure shows it; text alone when the log cannot be written (a
// full disk, a read-only folder). For a window that shows a failure reported to it
// as a value rather than thrown.
QString withLogNote(const QString &text, const QString &technical);

// Runs a handler of window: every failure it throws is answered by reportFailure over
// the window and goes no further, so it never unwinds through Qt's own code. Returns
// true when the handler returned normally, false when it failed (and was answered).
template <class F> bool guarded(QWidget *window, F &&handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const std::exception &e) {
        reportFailure(window, e);
    } catch (...) {
        reportUnknownFailure(window);
    }
    return false;
}

// A slot for connect() that runs handler guarded over window; the signal's arguments
// are passed on to the handler as far as it takes them.
template <class F> auto guardedSlot(QWidget *window, F handler)
{
    return [window, handler = std::move(handler)](auto &&...args)
               -> std::enable_if_t<std::is_invocable_v<const F &, decltype(args)...>> {
        guarded(window, [&] { std::invoke(handler, std::forward<decltype(args)>(args)...); });
    };
}

// A member function of the window as a guarded slot.
template <class W, class C, class R, class... A> auto guardedSlot(W *window, R (C::*slot)(A...))
{
    static_assert(std::is_base_of_v<C, W>);
    return [window, slot](A... args) { guarded(window, [&] { (window->*slot)(std::forward<A>(args)...); }); };
}

} // namespace tas
