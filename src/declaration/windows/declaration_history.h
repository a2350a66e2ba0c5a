#pragma once
// A history viewer of the declarations of closed months: the archived months in
// period order, one at a time, picked with the scroll bar; a shown figure may be
// overtyped, which changes only the display and the workbook 报表输出 writes and
// prints. Nothing is written to the database.
#include "declaration/windows/declaration_form.h"

class QScrollBar;

namespace tas {

class Worksheet;

class DeclarationHistory : public DeclarationForm
{
    Q_OBJECT
protected:
    struct Kind {
        QStringList (*lines)(const QStringList &archived); // the shown lines of an archived row
        const char *workbook;
        void (*fill)(Worksheet &, const QString &, const QStringList &);
    };
    DeclarationHistory(const QString &formName, const Kind &kind);

    // The strip along the top: the caption "选择查询年月" (shadowed when asked), the
    // range labels and the scroll bar.
    void addPicker(QVBoxLayout *main, bool shadowedCaption);
    // The print and exit buttons; Enter in each box moves to the next, the last box to
    // the print button.
    void setButtons(QPushButton *print, QPushButton *exit);

    void resetForm() override;
    void Form_Load() override;

    // The lines written into the workbook, from the boxes.
    virtual QStringList printedLines() const = 0;

    void HS_Change(int position);
    void Command1_Click();

    QLabel *first = nullptr;
    QLabel *last = nullptr;
    QScrollBar *HS = nullptr;
    QList<QLabel *> Label5;

private:
    void showRow(int position);

    Kind m_kind;
    QPushButton *m_print = nullptr;
    QPushButton *m_exit = nullptr;
    QList<QStringList> m_archive; // archived rows in period order
    bool m_rowShown = false;       // the boxes hold the lines of the month picked
};

} // namespace tas
