#include "ui/windows.h"

#include "ui/form_controls.h"
#include "ui/messages.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeySequence>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tas {

namespace {

// The property of a box holding what it showed when its Enter handler last ran (by
// Enter or by Tab), so that Tab does not take the same step twice; forgotten when the
// window sets the box itself.
constexpr const char *kEntered = "tasEnteredValue";
// Set on a box while the change the user typed is being signalled (textEdited comes
// before textChanged), so that textChanged tells the user's change from the window's.
constexpr const char *kTyping = "tasTyping";

} // namespace

TasDialog::TasDialog(const QString &formName, QWidget *parent)
    : QDialog(parent), m_formName(formName)
{
    setObjectName(formName);
}

void TasDialog::load()
{
    for (QObject *box : m_enter.keys())
        box->setProperty(kEntered, QVariant());
    resetForm();
    Form_Load();
    // A list box sized by its longest item (a user name of thousands of characters)
    // stops at the width of a long text and elides the rest.
    for (QComboBox *c : findChildren<QComboBox *>())
        if (c->maximumWidth() == QWIDGETSIZE_MAX)
            c->setMaximumWidth(controls::longestTextWidth(c));
    // What the window shows once loaded is nothing the user typed.
    watchInput();
    inputSaved();
}

namespace {

// What a box, a list, a check box or an option shows, to tell whether the user's change
// still stands; an invalid value for any other widget.
QVariant shownValue(const QObject *o)
{
    if (auto *e = qobject_cast<const QLineEdit *>(o))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(o))
        return QStringList{QString::number(c->currentIndex()), c->currentText()};
    if (auto *b = qobject_cast<const QCheckBox *>(o))
        return int(b->checkState());
    if (auto *r = qobject_cast<const QRadioButton *>(o))
        return r->isChecked();
    if (auto *l = qobject_cast<const QListWidget *>(o)) {
        // The ticks of a list's entries (a list to tick from is short).
        QString ticks;
        for (int i = 0; i < l->count(); ++i)
            ticks += QChar(u'0' + int(l->item(i)->checkState()));
        return ticks;
    }
    return {};
}

// A tick box or an option: a button whose state is input.
bool isTick(const QObject *o)
{
    return qobject_cast<const QCheckBox *>(o) || qobject_cast<const QRadioButton *>(o);
}

} // namespace

void TasDialog::watchInput()
{
    m_inputs.removeIf([](const ShownInput &s) { return s.input.isNull(); });
    const auto watched = [this](QObject *o) {
        return std::any_of(m_inputs.cbegin(), m_inputs.cend(), [o](const ShownInput &s) { return s.input == o; });
    };
    const auto changedByUser = [this](QObject *o) {
        return [this, o] {
            for (ShownInput &s : m_inputs)
                if (s.input == o)
                    s.changed = true;
        };
    };
    // Only the signals of the user's own acts: typing (not setText), picking an item,
    // ticking a check box or choosing an option by mouse or keys (a click, Space, the
    // arrow keys of a group, the key that moves on from a check box of an Enter chain:
    // they all click it; not setChecked), ticking an entry of a list by mouse or Space
    // (the list has the focus then; the window filling or ticking its list does not).
    for (QWidget *w : findChildren<QWidget *>()) {
        if (watched(w))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            connect(e, &QLineEdit::textEdited, this, changedByUser(e));
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::activated, this, changedByUser(c));
        } else if (isTick(w)) {
            auto *b = static_cast<QAbstractButton *>(w);
            connect(b, &QAbstractButton::clicked, this, changedByUser(b));
        } else if (auto *l = qobject_cast<QListWidget *>(w)) {
            connect(l, &QListWidget::itemChanged, this, [l, changed = changedByUser(l)] {
                if (l->hasFocus())
                    changed();
            });
        } else {
            continue;
        }
        m_inputs.append({w, shownValue(w), false});
    }
}

bool TasDialog::inputPending() const
{
    return std::any_of(m_inputs.cbegin(), m_inputs.cend(), [](const ShownInput &s) {
        return s.input && s.changed && shownValue(s.input) != s.value;
    });
}

void TasDialog::inputSaved()
{
    for (ShownInput &s : m_inputs) {
        if (s.input)
            s.value = shownValue(s.input);
        s.changed = false;
    }
}

void TasDialog::tabDoesEnter(QWidget *w)
{
    m_tabEnters.insert(w);
    w->installEventFilter(this);
}

void TasDialog::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A window without an exit is left only by its own means (a save that closes it,
    // a double click, the close box); Escape does nothing there.
    event->accept();
    if (!m_escapeLeaves)
        return;
    guarded(this, [this] { leave(); });
}

bool TasDialog::mayLeave()
{
    // Enter answers No: a clerk who presses Escape and then Enter keeps his input.
    return !inputPending() ||
           question(this, QStringLiteral("放弃已输入的内容吗？"), QStringLiteral("提示"), MsgAnswer::No);
}

void TasDialog::leave()
{
    if (mayLeave())
        reject();
}

void TasDialog::closeEvent(QCloseEvent *event)
{
    bool stay = false;
    if (m_escapeLeaves && isVisible())
        guarded(this, [&] { stay = !mayLeave(); });
    if (stay) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TasDialog::onEnter(QWidget *w, std::function<void()> handler)
{
    // What the window sets in the box itself (a look-up filling it, a save clearing it)
    // is not what Enter took there: the same text typed again is taken again.
    if (auto *box = qobject_cast<QLineEdit *>(w); box && !m_enter.contains(w)) {
        connect(box, &QLineEdit::textEdited, this, [box] { box->setProperty(kTyping, true); });
        connect(box, &QLineEdit::textChanged, this, [box] {
            if (!box->property(kTyping).toBool())
                box->setProperty(kEntered, QVariant());
            box->setProperty(kTyping, QVariant());
        });
    }
    m_enter.insert(w, std::move(handler));
    w->installEventFilter(this);
}

void TasDialog::enterMovesTo(QWidget *w, QWidget *next)
{
    onEnter(w, [next] { next->setFocus(Qt::TabFocusReason); });
}

void TasDialog::anyKeyMovesTo(QCheckBox *box, QWidget *next)
{
    m_anyKey.insert(box, next);
    box->installEventFilter(this);
}

void TasDialog::onCharacter(QWidget *w, std::function<bool(const QString &)> handler)
{
    m_chars.insert(w, std::move(handler));
    w->installEventFilter(this);
}

void TasDialog::displayOnly(QWidget *w)
{
    w->setEnabled(false);
    w->setFocusPolicy(Qt::NoFocus);
}

void TasDialog::exitButton(QPushButton *b)
{
    m_escapeLeaves = true;
    connect(b, &QPushButton::clicked, this, guardedSlot(this, [this] { leave(); }));
}

void TasDialog::onFocusLeft(QWidget *w, std::function<void()> handler)
{
    m_focusLeft.insert(w, std::move(handler));
    w->installEventFilter(this);
}

void TasDialog::onFocusArrived(QWidget *w, std::function<void()> handler)
{
    m_focusArrived.insert(w, std::move(handler));
    w->installEventFilter(this);
}

bool TasDialog::focusMovedWithinWindow(const QFocusEvent *e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

bool TasDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
        auto &handlers = event->type() == QEvent::FocusOut ? m_focusLeft : m_focusArrived;
        if (auto it = handlers.find(watched);
            it != handlers.end() && focusMovedWithinWindow(static_cast<QFocusEvent *>(event))) {
            auto handler = it.value();
            m_focusReason = static_cast<QFocusEvent *>(event)->reason();
            guarded(this, handler);
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the focused button presses it: no button is a default button, so
        // Qt would not; the Enter chains end on buttons.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !m_enter.contains(watched))
            if (auto *b = qobject_cast<QPushButton *>(watched); b && b->isEnabled() && b->hasFocus()) {
                guarded(this, [b] { b->click(); });
                return true;
            }
        if (auto *radio = qobject_cast<QRadioButton *>(watched); radio && moveWithinOptions(radio, key))
            return true;
        // Tab in a box that takes it as Enter, or in a box of an Enter chain holding what
        // Enter has not taken while the user's input is pending: the Enter handler takes
        // the step Enter takes.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && tabDoesEnterIn(watched) &&
            takeEnterStep(watched))
            return true;
        // Tab and Shift+Tab walk the focus as everywhere else, Escape leaves as everywhere
        // else, and a key that types nothing (Shift alone, an arrow, Backspace) is no
        // answer to the check box; Enter is one.
        const bool typesSomething = enter || (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (auto it = m_anyKey.find(watched); it != m_anyKey.end() && typesSomething) {
            QWidget *next = it.value();
            // Space ticks it as a click does, so that the tick counts as the user's input.
            if (key->key() == Qt::Key_Space)
                guarded(this, [box = static_cast<QCheckBox *>(watched)] { box->click(); });
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter) {
            if (takeEnterStep(watched))
                return true;
        } else if (auto it = m_chars.find(watched); it != m_chars.end() && !key->text().isEmpty()) {
            if (!key->text().at(0).isPrint())
                return QDialog::eventFilter(watched, event);
            // A handler that failed has had the key: it is not typed as well.
            auto handler = it.value();
            bool consumed = true;
            guarded(this, [&] { consumed = handler(key->text()); });
            return consumed;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TasDialog::showEvent(QShowEvent *event)
{
    // No button may act as the dialog's default: Enter belongs to the boxes, and on a
    // button it presses that button (see eventFilter).
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }
    // The arrow keys move between the options of a group (see moveWithinOptions).
    for (QRadioButton *r : findChildren<QRadioButton *>())
        r->installEventFilter(this);
    // Tab and Shift+Tab move the focus on to the next control instead of walking the
    // cells of a grid, so that every control stays reachable by keyboard.
    for (QAbstractItemView *v : findChildren<QAbstractItemView *>())
        v->setTabKeyNavigation(false);
    // A scroll area only holds controls: it is no Tab stop of its own (an invisible one
    // where Enter and Space do nothing); its controls scroll into view as they get the
    // focus.
    for (QScrollArea *a : findChildren<QScrollArea *>())
        a->setFocusPolicy(Qt::NoFocus);
    // The focused control always shows its focus frame, not only after a Tab: the
    // Enter chains move the focus to buttons by themselves.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Boxes a window adds after loading count for Escape too.
    watchInput();
    QDialog::showEvent(event);
}

bool TasDialog::moveWithinOptions(QRadioButton *radio, const QKeyEvent *key)
{
    // As on every desktop: Right and Down choose the next option of the group, Left and
    // Up the one before, round from the last to the first; Tab leaves the group.
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down: step = 1; break;
    case Qt::Key_Left:
    case Qt::Key_Up: step = -1; break;
    default: return false;
    }
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QList<QRadioButton *> options;
    if (QButtonGroup *group = radio->group()) {
        for (QAbstractButton *b : group->buttons())
            if (auto *r = qobject_cast<QRadioButton *>(b))
                options << r;
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (QRadioButton *r : radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
            if (r->autoExclusive())
                options << r;
    }
    options.removeIf([radio](QRadioButton *r) { return r != radio && (!r->isVisible() || !r->isEnabled()); });
    const qsizetype at = options.indexOf(radio);
    if (options.size() < 2 || at < 0)
        return false;
    QRadioButton *next = options[(at + step + options.size()) % options.size()];
    next->setFocus(Qt::TabFocusReason);
    guarded(this, [next] { next->click(); });
    return true;
}

bool TasDialog::isTabStop(const QWidget *w) const
{
    return w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
           !w->focusProxy();
}

QWidget *TasDialog::nextTabStop(QWidget *from) const
{
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (isTabStop(w))
            return w;
    return nullptr;
}

bool TasDialog::takeEnterStep(QObject *watched)
{
    auto it = m_enter.find(watched);
    if (it == m_enter.end())
        return false;
    auto handler = it.value();
    guarded(this, handler);
    watched->setProperty(kEntered, shownValue(watched));
    return true;
}

bool TasDialog::tabDoesEnterIn(QObject *watched) const
{
    if (m_tabEnters.contains(watched))
        return true;
    // A box of an Enter chain holding what its Enter has not taken yet (once Enter or Tab
    // took it, as a look-up that found nobody, Tab walks on).
    auto *box = qobject_cast<QWidget *>(watched);
    if (!box || !m_enter.contains(watched) || qobject_cast<QAbstractButton *>(box))
        return false;
    if (const QVariant entered = box->property(kEntered); entered.isValid() && entered == shownValue(box))
        return false;
    if (!inputPending())
        return false;
    // The last box of the chain: its next Tab stop is a button (the chain's own button, or
    // past a save that only Enter opens, the exit).
    if (qobject_cast<QPushButton *>(nextTabStop(box)))
        return true;
    // Any other box of the chain that holds something (a key typed, a base the look-up
    // filled in), in a window with an exit: an empty key box is not looked up.
    auto *edit = qobject_cast<QLineEdit *>(box);
    return m_escapeLeaves && edit && !edit->text().trimmed().isEmpty();
}

bool TasDialog::focusNextPrevChild(bool next)
{
    if (!next) {
        // The first control Tab can reach now, in the window's focus order; when it is a
        // box, Shift+Tab stays there.
        QWidget *first = nextTabStop(this);
        QWidget *f = focusWidget();
        if (qobject_cast<QLineEdit *>(first) && f && (f == first || first->isAncestorOf(f)))
            return true;
    }
    return QDialog::focusNextPrevChild(next);
}

namespace {

struct Registry {
    QHash<QString, WindowFactory> factories;
    QHash<QString, QPointer<TasDialog>> instances;
    WindowHandler handler;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Returns the heap pages freed by a destroyed window to the system: many small
// allocations (a grid's cells) leave free pages inside the heap that the allocator
// would otherwise keep for the rest of the run.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

void registerWindow(const QString &formName, WindowFactory factory)
{
    registry().factories.insert(formName, std::move(factory));
}

bool isWindowRegistered(const QString &formName)
{
    return registry().factories.contains(formName);
}

QStringList registeredWindows()
{
    QStringList names = registry().factories.keys();
    names.sort();
    return names;
}

TasDialog *windowInstance(const QString &formName, const QString &placeholderCaption)
{
    Registry &r = registry();
    QPointer<TasDialog> &slot = r.instances[formName];
    if (!slot) {
        if (auto it = r.factories.find(formName); it != r.factories.end()) {
            slot = it.value()();
        } else {
            slot = new TasDialog(formName);
            slot->setWindowTitle(placeholderCaption.isEmpty() ? formName : placeholderCaption);
            slot->resize(480, 320);
        }
    }
    return slot;
}

int showWindow(TasDialog *window)
{
    Registry &r = registry();
    if (r.handler)
        return r.handler(window);
    window->load();
    const int result = window->exec();
    // A closed window is destroyed with its data (a grid of every person of the month
    // would otherwise stay in memory until the program ends); the next opening builds
    // it afresh.
    for (auto it = r.instances.begin(); it != r.instances.end(); ++it)
        if (it.value() == window) {
            r.instances.erase(it);
            delete window;
            giveBackFreedMemory();
            break;
        }
    return result;
}

int showWindow(const QString &formName, const QString &placeholderCaption)
{
    return showWindow(windowInstance(formName, placeholderCaption));
}

void setWindowHandler(WindowHandler handler)
{
    registry().handler = std::move(handler);
}

void destroyAllWindows()
{
    Registry &r = registry();
    for (auto &p : r.instances)
        delete p.data();
    r.instances.clear();
}

} // namespace tas
