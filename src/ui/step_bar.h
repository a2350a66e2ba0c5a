#pragma once
// The bar that steps through a window's records one at a time ("前一个" / "下一个", an
// archived month): a Tab stop that answers the keys as well as the mouse and shows
// when it has the focus. Right and Down step to the next record, Left and Up to the one
// before, Page Down and Page Up a page, Home and End go to the first and the last.
#include <QScrollBar>

namespace tas::controls {

class StepBar : public QScrollBar
{
public:
    StepBar(QWidget *parent, const QString &name);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

} // namespace tas::controls
