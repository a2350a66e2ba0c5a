#include "settlement/windows/ZH_MX.h"

#include "core/numbers.h"
#include "monthly/period.h"
#include "reference/parameters.h"
#include "settlement/apportionment.h"
#include "settlement/apportionment_workbook.h"
#include "ui/busy.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "workbook/xls_output.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace settlement;

namespace {

// Designed grid columns of the adjustments and the kind each adjusts.
constexpr int kPensionAdjustment = 7, kMedicalAdjustment = 10, kUnemploymentAdjustment = 13;

const QString kTitle = QStringLiteral("提示信息");

} // namespace

ZH_MX::ZH_MX() : TasDialog(QStringLiteral("ZH_MX"))
{
    setWindowTitle(QStringLiteral("个人缴纳分解及调整"));
    resize(960, 620);

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("分解到个人"));
    Command1->setToolTip(QStringLiteral("计算当月各单位个人缴纳款分解表（变更后需重新计算）"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("数据导出"));
    Command2->setToolTip(QStringLiteral("将分解表输出至电子表格 “单位明细.xls”中"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("退出"));
    Command3->setToolTip(QStringLiteral("退出"));
    SHOWDW = label(this, QStringLiteral("SHOWDW"), QString());
    bgny_p = label(this, QStringLiteral("bgny_p"), QStringLiteral("Label11"));
    LAB_BGNY = label(this, QStringLiteral("LAB_BGNY"), QStringLiteral("变更年月"));
    bgny_p->hide();
    LAB_BGNY->hide();

    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    auto col = [](const char *caption, const char *field, bool locked = true) {
        return GridColumn{QString::fromUtf8(caption), QString::fromLatin1(field), locked};
    };
    DataGrid1->setColumns({col("编码", "dwbm"),       col("名称", "dwmc"),         col("工号", "gh"),
                           col("姓名", "xm"),         col("基数", "pjgz"),         col("单位养老", "dwyl"),
                           col("总表", "SB_DWYL"),    col("调整", "TZ_YB", false), col("单位医疗", "dwel"),
                           col("总表", "SB_DWEL"),    col("调整", "TZ_EL", false), col("单位失业", "dwsy"),
                           col("总表", "SB_DWSY"),    col("调整", "TZ_SY", false), col("个人养老", "yl"),
                           col("个人医疗", "el"),     col("个人失业", "sy"),       col("公积金单位", "dwgjj"),
                           col("公积金个人", "grgjj")});
    DataGrid2 = new DataGrid(this);
    DataGrid2->setObjectName(QStringLiteral("DataGrid2"));
    DataGrid2->setColumns({col("编码", "DWBM"), col("单位名称", "DWMC"), col("工号", "GH"), col("姓名", "XM"),
                           col("平均工资", "pjgz"), col("养保单位", "DWYL"), col("养保应付", "SB_DWYL"),
                           col("医保单位", "DWEL"), col("医保应付", "SB_DWEL"), col("失保单位", "DWSY"),
                           col("失保应付", "SB_DWSY")});
    DataGrid3 = new DataGrid(this);
    DataGrid3->setObjectName(QStringLiteral("DataGrid3"));
    DataGrid3->setColumns({col("编码", "DWBM"), col("单位名称", "DWMC"), col("养保单位", "dwyl1"),
                           col("养保应付", "sb_dwyl1"), col("医保单位", "dwEL1"), col("医保应付", "sb_dwel1"),
                           col("失保单位", "dwsy1"), col("失保应付", "sb_dwsy1")});

    // Tab 0: the grid, the recalculation marks and the totals.
    auto *tab0 = new QWidget;
    auto *tab0Layout = new QVBoxLayout(tab0);
    tab0Layout->addWidget(DataGrid1, 1);
    auto *bottom = new QHBoxLayout;
    auto *marks = new QVBoxLayout;
    j1 = label(this, QStringLiteral("j1"), QStringLiteral("重新计算！"));
    j1->setStyleSheet(QStringLiteral("color: blue;"));
    j2 = label(this, QStringLiteral("j2"), QStringLiteral("重新计算！"));
    j2->setStyleSheet(QStringLiteral("color: red;"));
    // The marks keep their room while hidden, so that the totals frame beside them
    // stays where it is when one appears.
    for (QLabel *mark : {j1, j2}) {
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
        marks->addWidget(mark);
    }
    bottom->addLayout(marks);
    auto *totals = frame(this, QStringLiteral("Frame1"), QStringLiteral("合计"));
    auto *totalsGrid = new QGridLayout(totals);
    const char *captions[][2] = {{"平均工资合计", "pjgz"}, {"单位养老1", "yl1"}, {"个人养老", "gryl"}, {"单位医疗1", "el1"},
                                 {"个人医疗", "grel"},     {"单位失业1", "sy1"}, {"个人失业", "grsy"}, {"单位养老2", "yl2"},
                                 {"单位医疗2", "el2"},     {"单位失业2", "sy2"}};
    totalsGrid->addWidget(label(totals, QStringLiteral("Label1"), QStringLiteral("调整前")), 1, 0);
    totalsGrid->addWidget(label(totals, QStringLiteral("Label2"), QStringLiteral("调整后")), 3, 0);
    for (int i = 0; i < 10; ++i) {
        const int row = i < 7 ? 0 : 2;
        const int column = (i < 7 ? i : i - 7 + 1) + 1;
        totalsGrid->addWidget(label(totals, QStringLiteral("Label%1").arg(i + 3), QString::fromUtf8(captions[i][0])), row,
                              column);
        QLabel *value = label(totals, QString::fromLatin1(captions[i][1]), QStringLiteral("0"));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(80);
        totalsGrid->addWidget(value, row + 1, column);
        m_totals << value;
    }
    bottom->addWidget(totals, 1);
    tab0Layout->addLayout(bottom);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(tab0, QStringLiteral("个人分解表(调整分解金额)"));
    SSTab1->addTab(DataGrid2, QStringLiteral("个人差异查询"));
    SSTab1->addTab(DataGrid3, QStringLiteral("单位分解表（差异单位合计）"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    buttons->addWidget(SHOWDW, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(SSTab1, 1);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, [this] { Command2_Click(); }));
    exitButton(Command3);
    connect(DataGrid1, &DataGrid::cellEdited, this,
            [this](int row, int column, const QVariant &oldValue, const QVariant &newValue) {
                if (!guarded(this, [&] { DataGrid1_Edited(row, column, oldValue, newValue); }))
                    DataGrid1->setValue(row, column, oldValue);
            });
    // Enter in the grid, also the Enter that ends typing an adjustment, recalculates.
    // The Enter that ends an edit also reaches the grid from its editor: it is handled
    // once the edit is stored (closeEditor below), not before.
    onEnter(DataGrid1, [this] {
        if (QApplication::focusWidget() == DataGrid1)
            guarded(this, [this] { DataGrid1_Enter(); });
    });
    connect(DataGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    guarded(this, [this] { DataGrid1_Enter(); });
            });
    // Selecting whole rows (the row selector) re-reads and re-sums, as the grid's row
    // selection did; moving the cursor between cells does not.
    connect(DataGrid1->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this] { guarded(this, [this] { DataGrid1_SelChange(); }); });
}

void ZH_MX::resetForm()
{
    bgny_p->setText(QStringLiteral("Label11"));
    LAB_BGNY->setText(QStringLiteral("变更年月"));
    j1->hide();
    j2->hide();
    SSTab1->setCurrentIndex(0);
}

void ZH_MX::Form_Load()
{
    const QString period = currentPeriod(g_conn());
    if (period.size() >= 6) {
        bgny_p->setText(period.left(4) + QStringLiteral("年") + period.mid(4, 2) + QStringLiteral("月"));
        LAB_BGNY->setText(period);
    }
    readGrids();
    refreshTotals();
    DataGrid1->setFocus(Qt::OtherFocusReason);
}

void ZH_MX::readGrids()
{
    const QSignalBlocker block(DataGrid1);
    DataGrid1->setResult(apportionmentRows(g_conn()));
    DataGrid2->setResult(personDifferences(g_conn()));
    DataGrid3->setResult(unitDifferences(g_conn()));
    DataGrid1->selectRow(0);
}

void ZH_MX::refreshTotals()
{
    showTotals(apportionmentTotals(g_conn()));
}

void ZH_MX::showTotals(const ApportionmentTotals &t)
{
    const double values[] = {t.pjgz, t.dwyl1, t.gryl, t.dwel1, t.grel, t.dwsy1, t.grsy, t.dwyl2, t.dwel2, t.dwsy2};
    for (int i = 0; i < 10; ++i)
        m_totals[i]->setText(numberText(values[i]));
}

void ZH_MX::Command1_Click()
{
    const int typed = typedAdjustmentRows(g_conn());
    if (typed > 0
        && !question(this, QStringLiteral("本月已有%1人的手工调整，重新分解到个人将清除这些调整。确实需要重新分解吗？").arg(typed),
                     QStringLiteral("提示"))) {
        return;
    }
    RebuildResult r;
    {
        // The apportionment and the reading of its grids take seconds: the window shows
        // itself busy once the question is answered, and the keys and clicks that arrive
        // meanwhile are dropped when the work ends, as in every wait of the program. The
        // work ends with the rebuilt grids and totals drawn (their totals summed before
        // the commit), so that the message after it tells the truth, and a key pressed
        // once it is answered reaches the window.
        BusyWork busy(this);
        r = rebuildApportionment(g_conn(), LAB_BGNY->text());
        if (!r.busy && !r.periodChanged) {
            readGrids();
            showTotals(r.totals);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (r.busy)
        warning(this, QStringLiteral("其他工作站正在分解到个人或生成单位报表，请稍后再试！"), kTitle);
    else if (r.periodChanged)
        warning(this, monthly::periodChangedNotice(), kTitle);
    else if (r.rows == 0)
        notice(this, QStringLiteral("本月没有数据!"), QStringLiteral("提示 "));
    else
        warning(this, QStringLiteral("计算已完成！"), kTitle);
}

void ZH_MX::Command2_Click()
{
    ExportSpec spec;
    spec.templateName = QStringLiteral("单位表3.xlsx");
    spec.outputName = QStringLiteral("单位表3.xlsx");
    const QString periodText = bgny_p->text();
    const QString path = xls_output(this, spec, [this, &periodText](Worksheet &sheet) {
        // The label follows the work a few times a second (repainting it for every
        // person costs more than the write); it ends on the last unit or row written.
        QString last;
        writeApportionmentWorkbook(g_conn(), sheet, periodText, [this, &last](const QString &progress) {
            last = progress;
            if (BusyWork::progressDue()) {
                SHOWDW->setText(progress);
                BusyWork::progress(progress);
            }
        });
        SHOWDW->setText(last);
    });
    if (!path.isEmpty())
        fi_name = path;
    Command3->setFocus(Qt::OtherFocusReason);
}

void ZH_MX::DataGrid1_Edited(int row, int column, const QVariant &oldValue, const QVariant &newValue)
{
    if (column != kPensionAdjustment && column != kMedicalAdjustment && column != kUnemploymentAdjustment)
        return;
    const AdjustmentKind kind = column == kPensionAdjustment ? AdjustmentKind::Pension
                                : column == kMedicalAdjustment ? AdjustmentKind::Medical
                                                                : AdjustmentKind::Unemployment;
    const qint64 rid = DataGrid1->resultRow(row).last().toLongLong();
    switch (saveAdjustment(g_conn(), rid, kind, newValue.toString(), LAB_BGNY->text())) {
    case AdjustmentOutcome::Saved:
        // The adjusted totals follow every stored adjustment, whatever key ended it.
        refreshTotals();
        break;
    case AdjustmentOutcome::NotAnAmount:
        DataGrid1->setValue(row, column, oldValue);
        warning(this, QStringLiteral("调整金额必须是数字（可带负号），“%1”未保存！").arg(newValue.toString()), kTitle);
        break;
    case AdjustmentOutcome::RowGone:
        DataGrid1->setValue(row, column, oldValue);
        warning(this, QStringLiteral("该人员已不在分解表中（分解表已重新计算），调整未保存！"), kTitle);
        break;
    case AdjustmentOutcome::PeriodChanged:
        DataGrid1->setValue(row, column, oldValue);
        warning(this, monthly::periodChangedNotice(), kTitle);
        break;
    }
}

void ZH_MX::DataGrid1_Enter()
{
    // The current row is read again from the database (only that row: the others have
    // not changed through this window), then the totals.
    const int row = DataGrid1->currentIndex().row();
    if (row >= 0 && row < DataGrid1->rowCount()) {
        const qint64 rid = DataGrid1->resultRow(row).last().toLongLong();
        const PackedRows fresh = apportionmentRow(g_conn(), rid);
        if (!fresh.isEmpty()) {
            for (int c = 0; c < 19; ++c)
                DataGrid1->setValue(row, c, fresh.text(0, c));
        }
    }
    refreshTotals();
    if (j1->isVisible()) {
        j1->hide();
        j2->show();
    } else {
        j2->hide();
        j1->show();
    }
}

void ZH_MX::DataGrid1_SelChange()
{
    {
        const QSignalBlocker block(DataGrid1->verticalHeader());
        const QSignalBlocker blockGrid(DataGrid1);
        DataGrid1->setResult(apportionmentRows(g_conn()));
        DataGrid1->selectRow(0);
    }
    refreshTotals();
    warning(this, QStringLiteral("重新 汇总！"), kTitle);
}

} // namespace tas
