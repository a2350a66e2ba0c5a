#include "declaration/windows/query_sb.h"

#include "declaration/declaration.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tas {

query_sb::query_sb()
    : DeclarationHistory(QStringLiteral("query_sb"), {declaration::archivedPensionLines, declaration::kPensionWorkbook,
                                                      declaration::fillPensionWorkbook})
{
    auto *main = new QVBoxLayout(this);
    addPicker(main, true);
    addHeading(main, QStringLiteral("Norvale市职工社会保险基金结算表"), QStringLiteral("养1（缴纳表）   在职"), true);
    addFrame(main);
    addLines(kPensionLines, 1, 8, 0);
    addLines(kPensionLines, 9, 16, 3);
    m_lines->setRowMinimumHeight(8, 12);
    addLines(kPensionLines, 17, 17, 0, 9);
    // Lines 2 and 10 always hold "0": they cannot be overtyped.
    displayOnly(m_boxes[1]);
    // Both calls come before setButtons, whose Enter chain skips any box that is not enabled at
    // that moment.
    displayOnly(m_boxes[9]);

    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("报表输出"));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("退出"));
    addButtonRow(main, {Command1, Command2});
    setButtons(Command1, Command2);
    resize(820, 560);
}

QStringList query_sb::printedLines() const
{
    // The unemployment base of the workbook (D8) is the shown pension base of line 1.
    QStringList lines = texts(17);
    lines[8] = lines[0];
    return lines;
}

} // namespace tas
