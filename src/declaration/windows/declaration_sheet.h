#pragma once
// A declaration sheet of the current month (pension and unemployment, or medical):
// computed when the window opens and only shown; 保存 stores the sheet's part of the
// month's declaration row and confirms after the commit; 报表输出 stores it the same
// way without a word, writes the sheet into its workbook and prints that workbook.
#include "declaration/declaration.h"
#include "declaration/windows/declaration_form.h"

namespace tas {

class Worksheet;

class DeclarationSheet : public DeclarationForm
{
    Q_OBJECT
protected:
    struct Kind {
        declaration::Sheet (*compute)(const QSqlDatabase &);
        void (*save)(const QSqlDatabase &, const declaration::Sheet &);
        const char *workbook;
        void (*fill)(Worksheet &, const QString &, const QStringList &);
        int printedLines; // lines written into the workbook
    };
    DeclarationSheet(const QString &formName, const Kind &kind);

    // The save, print and exit buttons, wired; the save button gets the focus.
    void setButtons(QPushButton *save, QPushButton *print, QPushButton *exit);

    void resetForm() override;
    void Form_Load() override;

    void saveClicked();
    void printClicked();

private:
    bool store();

    Kind m_kind;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_exit = nullptr;
    declaration::Sheet m_sheet;
    bool m_ready = false; // a computed sheet that may be saved
};

} // namespace tas
