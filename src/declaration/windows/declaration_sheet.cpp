/*
 * Runs a current-month declaration sheet window through a Kind of function pointers: Form_Load
 * computes the sheet once and shows it in the boxes, and both save and print first store that
 * computed sheet. m_ready gates both buttons and both click handlers; it is set only after compute
 * and display succeed, and resetForm clears it together with the sheet. Printing writes the box
 * texts into the workbook, while storing writes m_sheet.
 */
#include "declaration/windows/declaration_sheet.h"

#include "db/db.h"
#include "ui/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tas {

namespace {
const QString kTitle = QStringLiteral("提示 ");
}

DeclarationSheet::DeclarationSheet(const QString &formName, const Kind &kind) : DeclarationForm(formName), m_kind(kind)
{
}

void DeclarationSheet::setButtons(QPushButton *save, QPushButton *print, QPushButton *exit)
{
    m_save = save;
    m_print = print;
    m_exit = exit;
    // Every box is made display-only here, so what is printed from the boxes is the computed lines
    // as shown.
    for (QLineEdit *b : m_boxes)
        displayOnly(b);
    connect(save, &QPushButton::clicked, this, guardedSlot(this, &DeclarationSheet::saveClicked));
    connect(print, &QPushButton::clicked, this, guardedSlot(this, &DeclarationSheet::printClicked));
    exitButton(exit);
}

void DeclarationSheet::resetForm()
{
    clearBoxes();
    ny->clear();
    m_sheet = declaration::Sheet();
    m_ready = false;
}

void DeclarationSheet::Form_Load()
{
    try {
        // m_ready is set last inside the try, so a failing compute or setTexts leaves save and
        // print disabled and puts the focus on the exit button.
        m_sheet = m_kind.compute(g_conn());
        ny->setText(m_sheet.label);
        setTexts(m_sheet.lines);
        m_ready = true;
    } catch (const std::exception &e) {
        tas::reportFailure(this, e);
    }
    m_save->setEnabled(m_ready);
    m_print->setEnabled(m_ready);
    (m_ready ? m_save : m_exit)->setFocus(Qt::OtherFocusReason);
}

bool DeclarationSheet::store()
{
    try {
        m_kind.save(g_conn(), m_sheet);
        return true;
    } catch (const std::exception &e) {
        tas::reportFailure(this, e, QStringLiteral("申报信息未保存：\n"));
        return false;
    }
}

void DeclarationSheet::saveClicked()
{
    if (m_ready && store())
        notice(this, QStringLiteral("申报信息已保存!"), kTitle);
}

void DeclarationSheet::printClicked()
{
    // Storing comes first: a failed store has already reported its error, and nothing is printed.
    if (!m_ready || !store())
        return;
    exportAndPrint(m_kind.workbook, m_kind.fill, texts(m_kind.printedLines));
}

} // namespace tas
