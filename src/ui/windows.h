#pragma once
// Windows of the program: at most one instance per window class, created on first
// use, shown modally through one seam that tests can replace and destroyed when it is
// closed; and the keyboard conventions every window shares (Enter in a key box looks
// up, Enter in a data box moves on, a check box in an Enter chain moves on at any key,
// Enter on the focused button presses it, the arrow keys choose among the options of a
// group, Tab and Shift+Tab leave a grid, every Tab stop is a control that takes keys,
// Shift+Tab does not wrap from the first box round to the last control, Tab in a box of
// an Enter chain does what Enter does while input is pending and the box holds what
// Enter has not taken, neither Escape nor the exit nor the close box discards what the
// user typed, picked or ticked without asking). Every
// handler a window registers here runs guarded (ui/application.h); its signals are
// connected through guardedSlot, so that no failure unwinds through Qt's own code.
#include "ui/application.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QStringList>
#include <functional>

class QCheckBox;
class QCloseEvent;
class QFocusEvent;
class QKeyEvent;
class QPushButton;
class QRadioButton;

namespace tas {

class TasDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TasDialog(const QString &formName, QWidget *parent = nullptr);
    const QString &formName() const { return m_formName; }

    // Runs at every showing, before the window appears: puts the controls back in
    // their design state (resetForm) and then runs the window's load handler.
    void load();

    // The user changed a box, a list, a check box, an option or the ticks of a list's
    // entries (typed, picked, ticked or chose it, by mouse or keys; what the window set
    // itself does not count) since the window was loaded or last saved, and it no longer
    // shows what it showed then.
    bool inputPending() const;

protected:
    // Clears boxes and lists back to their design state; the window-level
    // variables keep their values unless Form_Load sets them (while the window lives:
    // showWindow destroys a window when it is closed).
    virtual void resetForm() {}
    // The window's load handler.
    virtual void Form_Load() {}

    // Enter (Return or the keypad's Enter) in w runs the handler; the key is consumed
    // so that it never reaches a default button.
    void onEnter(QWidget *w, std::function<void()> handler);
    // Enter in w moves the focus to next.
    void enterMovesTo(QWidget *w, QWidget *next);
    // Any key that types a character in the check box, Enter included (Space still
    // ticks it, as a click), moves the focus to next; Tab and Shift+Tab move the focus
    // and Escape leaves as usual.
    void anyKeyMovesTo(QCheckBox *box, QWidget *next);
    // A character typed in w runs the handler with its text (for key-press handlers
    // that react to typed characters); Enter, Tab, Esc and other keys that type no
    // character are not included.
    void onCharacter(QWidget *w, std::function<bool(const QString &text)> handler);
    // A box that only shows data: disabled, so it takes no focus and no keys.
    static void displayOnly(QWidget *w);
    // An exit button ("退出", "返回", "取消", "结束") closes the window through leave():
    // pressed by Enter, Space or a click it asks first while the user's input is pending.
    // Escape and the close box then do the same (see keyPressEvent and closeEvent).
    void exitButton(QPushButton *b);
    // The window has an exit of its own that closes it (a button whose handler does
    // it, by leave()): Escape and the close box close the window as exitButton's buttons
    // make them do.
    void escapeLeaves() { m_escapeLeaves = true; }
    // The exit: closes the window (reject), first asking "放弃已输入的内容吗？" when the
    // user's input is pending (inputPending) and staying open unless the answer is Yes
    // (No is the default answer: Enter keeps the input). A handler that closes after a
    // successful save calls inputSaved() first, or closes by accept(), and is not asked.
    void leave();
    // What the boxes show now is stored (after a save, or a stored row shown afresh):
    // Escape closes without asking until the user changes something again.
    void inputSaved();
    // Tab in w does what Enter does there (its onEnter handler runs and the key is
    // consumed), so that leaving a box of an Enter chain by Tab does not skip the step
    // Enter takes there (a look-up, a computation, the step that offers the save).
    // Shift+Tab walks back as usual. Every window does this by itself while the user's
    // input is pending, in a box with an Enter handler that holds what its Enter has not
    // taken yet (see tabDoesEnterIn); tabDoesEnter makes a box do it always.
    void tabDoesEnter(QWidget *w);

    // The focus left w for another control of this window (Tab, a click, a handler
    // moving it). A message box opening over the window, the window losing
    // activation or a drop-down list popping up do not count: the user did not leave.
    void onFocusLeft(QWidget *w, std::function<void()> handler);
    // The focus came to w from another control of this window; its coming back when
    // a message box closes does not count.
    void onFocusArrived(QWidget *w, std::function<void()> handler);
    // The rule of the two above: the focus event moved the focus between controls of
    // the window, not because the window lost or regained activation.
    static bool focusMovedWithinWindow(const QFocusEvent *e);
    // Why the focus moved, while a handler of the two above runs: Qt::BacktabFocusReason
    // for Shift+Tab, Qt::TabFocusReason for Tab, Qt::MouseFocusReason for a click,
    // Qt::OtherFocusReason when a handler moved it.
    Qt::FocusReason focusReason() const { return m_focusReason; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape: in a window without an exit it does nothing; otherwise it leaves the window
    // as the exit does (leave: asking first while the user's input is pending).
    void keyPressEvent(QKeyEvent *event) override;
    // The close box: in a window with an exit it asks as the exit does and keeps the
    // window open unless the answer is Yes; a window without an exit closes at once.
    void closeEvent(QCloseEvent *event) override;
    // Shift+Tab in the window's first box (when its first control is a box, a key box as
    // a rule) stays there instead of wrapping round to the last control (an exit button,
    // as a rule, that the next Enter would press and so lose what was typed); Tab walks
    // on and wraps as usual.
    bool focusNextPrevChild(bool next) override;

private:
    bool moveWithinOptions(QRadioButton *radio, const QKeyEvent *key);
    // A control of this window that Tab stops at now.
    bool isTabStop(const QWidget *w) const;
    // The control Tab moves to from the given one, as Qt walks the focus order.
    QWidget *nextTabStop(QWidget *from) const;
    // Tab in the control does what Enter does: a box told so by tabDoesEnter; otherwise,
    // while the user's input is pending, a box with an Enter handler that holds what its
    // Enter has not taken (what it shows is not what Enter or Tab last took there, and
    // the window has not set it since), when its next Tab stop is a button (the last box
    // of the chain) or, in a window with an exit, when it is not empty.
    bool tabDoesEnterIn(QObject *watched) const;
    // Enter's step in the control: runs its Enter handler, if it has one, and records
    // what the control shows then as taken. Returns whether it had a handler.
    bool takeEnterStep(QObject *watched);
    // Nothing the user typed is pending, or the user answered Yes to losing it.
    bool mayLeave();
    void watchInput();

    QString m_formName;
    QHash<QObject *, std::function<void()>> m_enter;
    QHash<QObject *, QWidget *> m_anyKey;
    QHash<QObject *, std::function<bool(const QString &)>> m_chars;
    QHash<QObject *, std::function<void()>> m_focusLeft;
    QHash<QObject *, std::function<void()>> m_focusArrived;
    QSet<QObject *> m_tabEnters;
    // What each box, list and check box showed when the window was loaded or last
    // saved, and those the user changed since.
    struct ShownInput {
        QPointer<QObject> input;
        QVariant value;       // what it showed then
        bool changed = false; // the user changed it since
    };
    QList<ShownInput> m_inputs;
    bool m_escapeLeaves = false;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
};

using WindowFactory = std::function<TasDialog *()>;

// Each subsystem registers its windows by form name at start-up.
void registerWindow(const QString &formName, WindowFactory factory);
bool isWindowRegistered(const QString &formName);
// The form names of every registered window, sorted.
QStringList registeredWindows();

// The single instance of a window, created on first use. A window that is not built
// yet comes up as an empty dialog with the given caption.
TasDialog *windowInstance(const QString &formName, const QString &placeholderCaption = QString());

// Shows a window modally: its load handler runs, then the opener waits until it is
// closed; the closed window is destroyed with its data, so the next windowInstance or
// showWindow builds it afresh. Returns the dialog's result. Goes through the seam below
// (a window the seam's handler shows is kept, for the test to look at).
int showWindow(const QString &formName, const QString &placeholderCaption = QString());
int showWindow(TasDialog *window);

// The seam: tests replace the way a window is shown modally (to see which window
// was asked for, or to drive it). An empty handler restores the real exec().
using WindowHandler = std::function<int(TasDialog *)>;
void setWindowHandler(WindowHandler handler);

// Destroys every instance (tests, end of the program).
void destroyAllWindows();

} // namespace tas
