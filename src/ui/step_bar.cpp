#include "ui/step_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tas::controls {

StepBar::StepBar(QWidget *parent, const QString &name) : QScrollBar(Qt::Horizontal, parent)
{
    setObjectName(name);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
}

void StepBar::keyPressEvent(QKeyEvent *e)
{
    // A scroll bar of its own takes Left as a step forward; a bar of records does not.
    SliderAction action = SliderNoAction;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QScrollBar::keyPressEvent(e); return;
    }
    if (e->modifiers() & ~Qt::KeypadModifier) {
        QScrollBar::keyPressEvent(e);
        return;
    }
    triggerAction(action);
    e->accept();
}

void StepBar::paintEvent(QPaintEvent *e)
{
    // The bar shows that it has the focus, as a box does.
    QScrollBar::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void StepBar::focusInEvent(QFocusEvent *e)
{
    QScrollBar::focusInEvent(e);
    update();
}

void StepBar::focusOutEvent(QFocusEvent *e)
{
    QScrollBar::focusOutEvent(e);
    update();
}

} // namespace tas::controls
