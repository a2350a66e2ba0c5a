/*
 * Lets the user pick employee columns and export employees with those columns to a workbook.
 * Form_Load fills two lists in step from reference::readFieldList: List1 shows each caption with a
 * tick box, and the hidden List2 holds the column name in the same row. The export collects the
 * ticked rows of both lists and has checkFieldNames vet the names. It then queries the employees
 * with the accepted columns and passes the captions and rows to the sheet filler.
 */
#include "reference/windows/output.h"

#include "reference/employee_query.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "workbook/xls_output.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

output::output() : TasDialog(QStringLiteral("output"))
{
    setWindowTitle(QStringLiteral("基本信息数据导出"));
    resize(420, 520);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("基本信息数据导出"));
    QFont big = Label1->font();
    // The heading is six points larger than the window's font.
    big.setPointSize(big.pointSize() + 6);
    Label1->setFont(big);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("请选择需导出的内容（打钩选中）"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("数据导出"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1, 0, Qt::AlignHCenter);
    main->addWidget(Label2);
    main->addWidget(List1, 1);
    main->addWidget(List2);
    main->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void output::resetForm()
{
    // Both lists are emptied here. Form_Load fills them again from the field list.
    List1->clear();
    List2->clear();
}

void output::Form_Load()
{
    List1->setVisible(true);
    // List2 only maps List1's row i to its column name, so both lists must keep the same order and
    // count.
    List2->setVisible(false);
    for (const reference::ExportField &f : reference::readFieldList(g_conn())) {
        auto *item = new QListWidgetItem(f.sm, List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        List2->addItem(f.field_name);
    }
}

void output::Command1_Click()
{
    // The ticked entries in list order, whatever the order of ticking.
    QStringList names, captions;
    for (int i = 0; i < List1->count(); ++i) {
        if (List1->item(i)->checkState() != Qt::Checked)
            continue;
        // The same row index reads both lists. For example, ticking rows 0 and 3 gives two names
        // and two captions, in that order.
        names << List2->item(i)->text();
        captions << List1->item(i)->text();
    }
    reference::ChosenColumns chosen = reference::checkFieldNames(g_conn(), names);
    // One unknown column name stops the export before anything is queried.
    if (chosen.unknown) {
        warning(this, reference::unknownFieldMessage(*chosen.unknown), QStringLiteral("提示"));
        return;
    }
    ResultSet employees = reference::queryFieldExport(g_conn(), chosen.columns);
    ExportSpec spec;
    spec.templateName = QStringLiteral("grbxx.xlsx");
    spec.outputName = QStringLiteral("个人信息.xlsx");
    spec.noticeOrder = NoticeOrder::AfterClosing;
    // The filler captures captions and employees by reference. xls_output calls it while both are
    // still alive in this function.
    xls_output(this, spec, [&](Worksheet &ws) { reference::fillFieldExport(ws, captions, employees); });
}

} // namespace tas
