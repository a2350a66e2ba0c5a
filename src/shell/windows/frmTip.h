#pragma once
// The tip window of the employee query: how the query's criteria are used. It
// closes on a double click on its free area or on its closing hint.
#include "ui/windows.h"

class QLabel;

namespace tas {

// The text of the tip.
extern const QString kEmployeeQueryTip;

class frmTip : public TasDialog
{
    Q_OBJECT
public:
    frmTip();

protected:
    void resetForm() override;
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QLabel *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblTipText = nullptr;
    QLabel *Label2 = nullptr;
};

} // namespace tas
