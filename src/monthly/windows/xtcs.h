#pragma once
// The month-end close window: shows the current period, asks for confirmation, runs
// the close and reports each completed step. Only the administrator may use it.
#include "ui/windows.h"

class QLabel;
class QPushButton;

namespace tas {

class xtcs : public TasDialog
{
    Q_OBJECT
public:
    xtcs();

    // The window cannot be closed while the close runs.
    void reject() override;

protected:
    void resetForm() override;
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Command1_Click();
    void markUndone();
    void takeMonthCopy(const QString &period);

    QLabel *lll = nullptr;
    QLabel *old = nullptr;
    QLabel *Label[11] = {}; // Label7 to Label17
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    bool m_running = false;
    int m_reported = 0; // progress lines filled by the running close
    bool m_refused = false;
};

} // namespace tas
