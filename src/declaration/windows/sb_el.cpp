/*
 * Builds the current-month medical sheet: ten lines in one column, and save, print and exit
 * buttons in that order. Its Kind uses the medical compute, save and workbook functions, and all
 * ten lines are printed.
 */
#include "declaration/windows/sb_el.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tas {

sb_el::sb_el()
    : DeclarationSheet(QStringLiteral("sb_el"), {declaration::computeMedicalSheet, declaration::saveMedicalSheet,
                                                 declaration::kMedicalWorkbook, declaration::fillMedicalWorkbook, 10})
{
    auto *main = new QVBoxLayout(this);
    addHeading(main, QStringLiteral("Norvale市城镇职工医疗保险费申报结算表"), QStringLiteral("在职"), false);
    addFrame(main);
    addLines(kMedicalLines, 1, 10, 0);

    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("保存"));
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("报表输出"));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("退出"));
    addButtonRow(main, {Command3, Command1, Command2});
    // Tab order follows the screen order 保存, 报表输出, 退出.
    setTabOrder(Command3, Command1);
    setTabOrder(Command1, Command2);
    setButtons(Command3, Command1, Command2);
    resize(560, 520);
}

} // namespace tas
