#include "declaration/windows/sb.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tas {

sb::sb()
    : DeclarationSheet(QStringLiteral("sb"), {declaration::computePensionSheet, declaration::savePensionSheet,
                                              declaration::kPensionWorkbook, declaration::fillPensionWorkbook, 17})
{
    auto *main = new QVBoxLayout(this);
    addHeading(main, QStringLiteral("Norvale市职工社会保险基金结算表"), QStringLiteral("养1（缴纳表）   在职"), false);
    addFrame(main);
    addLines(kPensionLines, 1, 8, 0);
    addLines(kPensionLines, 9, 16, 3);
    addLines(kPensionLines, 17, 18, 0, 9);
    // Line 18 beside line 17, below a gap.
    m_lines->setRowMinimumHeight(8, 12);
    m_lines->addWidget(Label2[17], 9, 3);
    m_lines->addWidget(m_boxes[17], 9, 4);

    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("保存"));
    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("报表输出"));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("退出"));
    addButtonRow(main, {Command1, Command3, Command2});
    // The focus goes 保存, 退出, 报表输出.
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    // The roles are save = Command1, print = Command3, exit = Command2, matching their captions
    // rather than the numbers in their names.
    setButtons(Command1, Command3, Command2);
    resize(820, 500);
}

} // namespace tas
