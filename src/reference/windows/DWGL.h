#pragma once
// Unit window: looks a unit up by its code, edits it or adds it, and opens the unit
// query.
#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tas {

class DWGL : public TasDialog
{
    Q_OBJECT
public:
    DWGL();
    // "NO" while an existing unit is edited, "YES" while a new one is entered; empty
    // before the first look-up. Kept while the program runs.
    const QString &addNew() const { return ADD_NEW; }

protected:
    void resetForm() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Textdwbm_KeyPress();
    void Textdwbm_LostFocus();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void codeEdited();
    QList<QLineEdit *> allBoxes() const;

    QLineEdit *Textdwbm = nullptr;
    QLineEdit *Textdwmc = nullptr;
    QLineEdit *lxr = nullptr;
    QLineEdit *lxdh = nullptr;
    QLineEdit *lxdz = nullptr;
    QLineEdit *yzbm = nullptr;
    QLineEdit *jfrs = nullptr;
    QLineEdit *bz = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;

    QString ADD_NEW;
    // The code the last look-up settled on. A save writes only to it, and only while
    // the code box still shows it; editing the code box calls for a new look-up.
    QString m_code;
    bool m_lookedUp = false;
};

} // namespace tas
