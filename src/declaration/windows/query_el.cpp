/*
 * Builds the history window of the archived medical declarations: a picker with an unshadowed
 * caption, ten lines in one column, and print and exit buttons. Archived rows become lines through
 * archivedMedicalLines, and printing writes the first ten box texts into the medical workbook.
 */
#include "declaration/windows/query_el.h"

#include "declaration/declaration.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tas {

query_el::query_el()
    : DeclarationHistory(QStringLiteral("query_el"), {declaration::archivedMedicalLines, declaration::kMedicalWorkbook,
                                                      declaration::fillMedicalWorkbook})
{
    auto *main = new QVBoxLayout(this);
    addPicker(main, false);
    addHeading(main, QStringLiteral("Norvale市城镇职工医疗保险费申报结算表"), QStringLiteral("在职"), true);
    addFrame(main);
    addLines(kMedicalLines, 1, 10, 0);

    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("报表输出"));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("退出"));
    addButtonRow(main, {Command1, Command2});
    // setButtons comes after addLines because it builds the Enter chain from the boxes that exist
    // at that moment.
    setButtons(Command1, Command2);
    resize(600, 600);
}

QStringList query_el::printedLines() const
{
    return texts(10);
}

} // namespace tas
