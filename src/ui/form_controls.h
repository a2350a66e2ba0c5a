#pragma once
// Small constructors for the controls of the code windows: each control carries its
// form control name, so the windows' tests find it by that name.
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tas::controls {

inline QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The large heading at the top of a window.
inline QLabel *title(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *l = label(parent, name, text);
    QFont big = l->font();
    big.setPointSize(big.pointSize() + 6);
    l->setFont(big);
    return l;
}

inline QLineEdit *box(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

inline QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    return f;
}

// A focus event caused by the window losing or regaining activation (a message box
// opening or closing over it), not by the focus moving between its controls.
inline bool focusReturnsToWindow(const QFocusEvent *e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

// The name of element i of a control array, as in "Text1(0)".
inline QString element(const char *array, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(i);
}

} // namespace tas::controls
