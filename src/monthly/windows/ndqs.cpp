/*
 * Shows the annual list in a grid whose unit and average-wage cells are written back one at a
 * time, together with a total and an xlsx export. Form_Load reads the current period and the list.
 * Each cell edit is first normalised, then saved through setAnnualListValue against the old value
 * and that period. The cell then shows what the outcome says it should. The total and the export
 * each read the database again, so they reflect saved data rather than the grid.
 */
#include "monthly/windows/ndqs.h"

#include "core/numbers.h"
#include "monthly/annual_list.h"
#include "monthly/period.h"
#include "monthly/windows/month_window.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"
#include "workbook/workbook.h"
#include "workbook/xls_output.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

namespace {

const QString kTitle = QStringLiteral("提示");
// Columns of the grid (caption, field, locked): the unit and the average wage take input.
const QList<GridColumn> kColumns = {
    {QStringLiteral("单位"), QStringLiteral("dwbm"), false},        {QStringLiteral("序号"), QStringLiteral("gh"), true},
    {QStringLiteral("姓名"), QStringLiteral("xm"), true},           {QStringLiteral("身份证号"), QStringLiteral("sfzh"), true},
    {QStringLiteral("当年发生月"), QStringLiteral("zryue"), true}, {QStringLiteral("月平均工资"), QStringLiteral("pjgz"), false},
};

// The column the window exists for: entering the grid puts the cursor there.
constexpr int kWageColumn = 5;

} // namespace

ndqs::ndqs() : TasDialog(QStringLiteral("ndqs"))
{
    setWindowTitle(QStringLiteral("年度清算"));
    QGroupBox *Frame1 = controls::frame(this, QStringLiteral("Frame1"), QString());
    Label1 = controls::title(Frame1, QStringLiteral("Label1"), QStringLiteral("上年度在职职工工资总额清算"));
    data1 = new DataGrid(Frame1);
    data1->setObjectName(QStringLiteral("data1"));
    data1->setColumns(kColumns);
    // kWageColumn must stay the index of pjgz in kColumns (5 of 0–5), since this is where entering
    // the grid puts the cursor.
    data1->setEntryColumn(kWageColumn);
    tota = controls::label(Frame1, QStringLiteral("tota"), QString());
    tota->setMinimumWidth(160);
    Command1 = controls::button(Frame1, QStringLiteral("Command1"), QStringLiteral("计算合计"));
    Command2 = controls::button(Frame1, QStringLiteral("Command2"), QStringLiteral("报表输出"));
    Command3 = controls::button(Frame1, QStringLiteral("Command3"), QStringLiteral("退出"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tota);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(Label1, 0, Qt::AlignHCenter);
    inner->addWidget(data1, 1);
    inner->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    resize(680, 480);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, &ndqs::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, &ndqs::Command2_Click));
    exitButton(Command3);
    // Enter on a focused button clicks it, so the window can be driven from the keyboard alone.
    for (QPushButton *b : {Command1, Command2, Command3})
        onEnter(b, [b] { b->click(); });
    connect(data1, &DataGrid::cellEdited, this, guardedSlot(this, &ndqs::data1_CellEdited));
}

void ndqs::resetForm()
{
    data1->clearRows();
    tota->clear();
    // With m_period empty, a PeriodChanged refusal shows the no-period notice instead of the
    // changed-period one.
    m_period.clear();
}

void ndqs::Form_Load()
{
    try {
        // loadPeriod returns empty text after its own notice, and the list is still read and shown
        // in that case.
        m_period = monthly::loadPeriod(this);
        data1->setResult(monthly::readAnnualList(g_conn()));
        // The widths follow the kColumns order: unit, number, name, ID, months, wage.
        const int widths[] = {60, 70, 90, 170, 90, 100};
        for (int i = 0; i < 6; ++i)
            data1->setColumnWidth(i, widths[i]);
    } catch (const DbError &e) {
        logFailure(e);
        warning(this, QStringLiteral("无法读取年度清算表。"), kTitle);
    }
    data1->setFocus();
}

void ndqs::data1_CellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue)
{
    // Column 0 of a result row holds the row id used as the save key, and the six shown values sit
    // at 1–6, as fill also assumes.
    const qint64 rid = data1->resultRow(row).at(0).toLongLong();
    QVariant typed = newValue;
    if (kColumns[column].field == QLatin1String("pjgz")) {
        // The average wage is an amount: a plain number or nothing, kept in ASCII.
        const QString problem = controls::typedAmountWarning(kColumns[column].caption, newValue.toString());
        if (!problem.isEmpty()) {
            // A rejected amount is put back in the cell before the warning, so the grid never
            // keeps text that was refused.
            data1->setValue(row, column, oldValue);
            warning(this, problem, kTitle);
            return;
        }
        QString stored;
        // readTypedAmount writes the ASCII form into stored, and that form, not the raw typed
        // text, is what gets saved and displayed.
        readTypedAmount(newValue.toString(), &stored);
        typed = stored;
    } else if (kColumns[column].field == QLatin1String("dwbm")) {
        // A unit code, read as a key box reads it.
        typed = typedKeyText(newValue.toString());
    }
    QString current;
    // Gone is only a starting value: the call's result replaces it, or the catch returns first.
    monthly::ListEdit result = monthly::ListEdit::Gone;
    try {
        // The old value goes along with the new one, so a row that someone else changed since it
        // was read is reported rather than overwritten. In that case current receives the row's
        // latest value.
        result = monthly::setAnnualListValue(g_conn(), m_period, rid, kColumns[column].field, oldValue.toString(),
                                             typed.toString(), &current);
    } catch (const DbError &e) {
        logFailure(e);
        data1->setValue(row, column, oldValue);
        warning(this, QStringLiteral("保存失败，原值未改。"), kTitle);
        return;
    }
    // Only Saved shows the typed value and ChangedMeanwhile shows current; every other outcome
    // restores oldValue.
    switch (result) {
    case monthly::ListEdit::Saved:
        data1->setValue(row, column, typed);
        return;
    case monthly::ListEdit::ChangedMeanwhile:
        data1->setValue(row, column, current);
        warning(this, QStringLiteral("该行已被其他用户修改，现显示其最新内容，请重新输入。"), kTitle);
        return;
    case monthly::ListEdit::Gone:
        data1->setValue(row, column, oldValue);
        warning(this, QStringLiteral("该行已被删除，无法保存。"), kTitle);
        return;
    case monthly::ListEdit::NotEditable:
        data1->setValue(row, column, oldValue);
        // A column that cannot be edited is restored silently, with no warning.
        return;
    case monthly::ListEdit::NoSuchUnit:
        data1->setValue(row, column, oldValue);
        warning(this, QStringLiteral("没有该单位：%1，未保存！").arg(typed.toString()), kTitle);
        return;
    case monthly::ListEdit::PeriodChanged:
        data1->setValue(row, column, oldValue);
        warning(this, m_period.isEmpty() ? monthly::noPeriodNotice() : monthly::periodChangedNotice(), kTitle);
        return;
    }
}

void ndqs::Command1_Click()
{
    try {
        // The total is read from the database, so edits refused in the grid never count toward it.
        tota->setText(monthly::annualListTotal(g_conn()));
    } catch (const DbError &e) {
        // A total beyond the largest number is named as every money sum is.
        logFailure(e);
        // Only the SumOutOfRange cause shows the database's own message; any other failure gets
        // the generic text.
        warning(this, e.cause() == DbCause::SumOutOfRange ? e.message() : QStringLiteral("无法计算合计。"), kTitle);
    }
}

void ndqs::fill(Worksheet &ws, const ResultSet &rs)
{
    // The title goes in row 1, column 4, and the headers in row 3, columns 1–6. Data starts at row
    // 4, so 10 list rows end on row 13.
    ws.setText(1, 4, QStringLiteral("上年度在职职工工资总额明细表"));
    const char *headers[] = {"单位编码", "工号", "姓名", " 身份证号 ", " 上年度合计缴费月", "平均工资"};
    for (int c = 0; c < 6; ++c)
        ws.setText(3, c + 1, QString::fromUtf8(headers[c]));
    int r = 4;
    for (const QVariantList &row : rs.rows) {
        for (int c = 0; c < 6; ++c)
            ws.setValue(r, c + 1, row.at(c + 1));
        ++r;
    }
}

void ndqs::Command2_Click()
{
    ResultSet rs;
    try {
        // The list as saved now, not as the grid was read.
        rs = monthly::readAnnualList(g_conn());
    } catch (const DbError &e) {
        logFailure(e);
        warning(this, QStringLiteral("无法读取年度清算表。"), kTitle);
        return;
    }
    ExportSpec spec;
    spec.templateName = QStringLiteral("zip.xlsx");
    spec.outputName = QStringLiteral("年度清算.xlsx");
    spec.noticeOrder = NoticeOrder::AfterClosing;
    xls_output(this, spec, [&](Worksheet &ws) { fill(ws, rs); });
    // Focus moves to 退出 afterwards, so a following Enter closes the window.
    Command3->setFocus();
}

} // namespace tas
