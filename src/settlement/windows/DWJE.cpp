/*
 * Edits one unit's prepaid account for the current period and lists the current or archived
 * accounts of all units in a grid that can be exported. Enter on the unit code looks the unit up
 * through the code/name pair, settles the key lookup in edit mode and fills the fields from the
 * stored account. Save goes only to that settled code, stamped with the period read when the
 * window loaded. The two view buttons fill the grid and record in what_com which source they
 * showed, and the export reads that same source again.
 */
#include "settlement/windows/DWJE.h"

#include "monthly/period.h"
#include "reference/units.h"
#include "settlement/apportionment.h"
#include "settlement/prepaid.h"
#include "settlement/prepaid_workbook.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/key_lookup.h"
#include "ui/messages.h"
#include "ui/unit_pair.h"
#include "workbook/xls_output.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace settlement;

namespace {

// Used as the tooltip of both account views and shown before the current-account query, because
// those rows only hold what the last settlement generation stored.
const QString kRunSettlementFirst =
    QStringLiteral("查询最新数据请先在主菜单“其他”-->结算(各单位)-->“全部单位报表生成”中计算 !");

} // namespace

DWJE::DWJE() : TasDialog(QStringLiteral("DWJE"))
{
    setWindowTitle(QStringLiteral("单位预存"));
    resize(780, 560);

    m_unit = std::make_unique<UnitCodePair>(this, reference::unitName);
    Textdwbm = m_unit->code();
    Textdwmc = m_unit->name();
    auto *frame2 = frame(this, QStringLiteral("Frame2"), QStringLiteral("修改/添加"));
    auto *grid = new QGridLayout(frame2);
    // The returned row is the first free grid row below the fields, where the button row goes.
    const int row = addFields(grid, frame2,
                              {{&Textdwbm, "Textdwbm", "单位编码", "Label1", 3},
                               {&Textdwmc, "Textdwmc", "单位名称", "Label2"},
                               {&Text1, "Text1", "上月结余", "Label3"},
                               {&Text2, "Text2", "本月新增", "Label4", 20},
                               {&Text3, "Text3", "本月其他一次性支出", "Label5", 20},
                               {&Text4, "Text4", "一次性支出备注", "Label6", 60}},
                              Placement{0, 0, 2, 1});
    // The previous balance is only shown: the save is never given Text1, only the deposit, the
    // outlay and its remark.
    displayOnly(Text1);
    Csave = button(frame2, QStringLiteral("Csave"), QStringLiteral("保存"));
    Command1 = button(frame2, QStringLiteral("Command1"), QStringLiteral("继续"));
    Command3 = button(frame2, QStringLiteral("Command3"), QStringLiteral("退出"));
    auto *frameButtons = new QHBoxLayout;
    frameButtons->addStretch();
    frameButtons->addWidget(Csave);
    frameButtons->addWidget(Command1);
    frameButtons->addWidget(Command3);
    grid->addLayout(frameButtons, row, 0, 1, 4);

    Command5 = button(this, QStringLiteral("Command5"), QStringLiteral("预存帐户查询"));
    Command5->setToolTip(kRunSettlementFirst);
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("预存帐户(历月)"));
    Command4->setToolTip(kRunSettlementFirst);
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("数据导出"));
    Command2->setToolTip(QStringLiteral("全部变更结束，全部手工调整结束，全部子单位报表生成  后导出！！！"));
    auto *views = new QHBoxLayout;
    views->addWidget(Command5);
    views->addWidget(Command4);
    views->addWidget(Command2);
    views->addStretch();

    Frame1 = frame(this, QStringLiteral("Frame1"), QString());
    auto *frame1Layout = new QVBoxLayout(Frame1);
    DataGrid1 = new DataGrid(Frame1);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    QList<GridColumn> columns;
    for (const char *c : {"单位编码", "单位名称", "上月结余", "本月新增", "本月支出", "其他支出", "联系人", "联系电话", "变更年月"})
        columns << GridColumn{QString::fromUtf8(c), QString::fromUtf8(c)};
    DataGrid1->setColumns(columns);
    frame1Layout->addWidget(DataGrid1);
    bgny = label(this, QStringLiteral("bgny"), QString());
    // Holds the period read in Form_Load; each save passes it, so a save is refused with
    // PeriodChanged once the current period has moved on.
    bgny->hide();

    auto *main = new QVBoxLayout(this);
    main->addWidget(title(this, QStringLiteral("Label7"), QStringLiteral("单位预存帐户管理")), 0, Qt::AlignHCenter);
    main->addWidget(frame2);
    main->addLayout(views);
    main->addWidget(Frame1, 1);
    // With the grid hidden the controls stay at the top and the free room stays below
    // them, instead of being shared out between the title and the frames.
    main->addStretch(0);

    m_lookup = std::make_unique<KeyLookup>(QList<QLineEdit *>{Textdwbm}, Csave);
    // Enter on the code runs the lookup inside guarded, so a failing lookup is reported there and
    // does not escape the slot.
    onEnter(Textdwbm, [this] { guarded(this, [this] { Textdwbm_KeyPress(); }); });
    onEnter(Text2, [this] {
        if (Csave->isEnabled())
            Csave->setFocus(Qt::OtherFocusReason);
    });
    connect(Csave, &QPushButton::clicked, this, guardedSlot(this, [this] { Csave_Click(); }));
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command5, &QPushButton::clicked, this, guardedSlot(this, [this] { Command5_Click(); }));
    connect(Command4, &QPushButton::clicked, this, guardedSlot(this, [this] { Command4_Click(); }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, [this] { Command2_Click(); }));
    exitButton(Command3);
}

DWJE::~DWJE() = default;

void DWJE::resetForm()
{
    m_unit->reset();
    for (QLineEdit *b : {Text1, Text2, Text3, Text4})
        b->clear();
    // Forgetting the settled code makes Csave_Click return at once until a new unit is looked up.
    m_lookup->forget();
    Frame1->hide();
    DataGrid1->clearRows();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void DWJE::Form_Load()
{
    bgny->setText(currentPeriod(g_conn()));
    what_com = QStringLiteral("2");
}

void DWJE::Textdwbm_KeyPress()
{
    // A code with no unit leaves nothing settled, so Save stays without a target.
    if (!m_unit->lookUp(nullptr)) {
        // The save goes only to a unit that was found.
        m_lookup->forget();
        Textdwbm->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_lookup->settle(KeyLookup::Mode::Edit);
    Text2->setFocus(Qt::OtherFocusReason);
    if (const auto account = readPrepaidAccount(g_conn(), m_lookup->code())) {
        Text1->setText(account->syjy);
        Text2->setText(account->byxz);
        Text3->setText(account->qtzc);
        Text4->setText(account->qtzcbz);
    } else {
        Text1->setText(QStringLiteral("0"));
        Text2->clear();
        Text3->clear();
        Text4->clear();
    }
}

void DWJE::Csave_Click()
{
    if (!m_lookup->ready())
        return;
    // The texts go as typed; savePrepaidAccount checks them, and a deposit or outlay that is not a
    // number, for example "12a", refuses the whole save and puts the focus back in that field.
    switch (savePrepaidAccount(g_conn(), m_lookup->code(), Text2->text(), Text3->text(), Text4->text(), bgny->text())) {
    case PrepaidSave::BadDeposit:
        warning(this, QStringLiteral("本月新增必须是数字（可带负号），未保存！"), QStringLiteral("提示 "));
        Text2->setFocus(Qt::OtherFocusReason);
        return;
    case PrepaidSave::BadOutlay:
        warning(this, QStringLiteral("本月其他一次性支出必须是数字（可带负号），未保存！"), QStringLiteral("提示 "));
        Text3->setFocus(Qt::OtherFocusReason);
        return;
    case PrepaidSave::PeriodChanged:
        warning(this, monthly::periodChangedNotice(), QStringLiteral("提示 "));
        return;
    case PrepaidSave::Saved:
        break;
    }
    notice(this, QStringLiteral("数据已保存!"), QStringLiteral("提示 "));
    inputSaved();
    m_lookup->withdrawSave();
    Command1->setFocus(Qt::OtherFocusReason);
}

void DWJE::Command1_Click()
{
    // Clears the unit and forgets the settled code, so the next save needs a fresh lookup.
    m_unit->reset();
    Text1->clear();
    Text2->clear();
    m_lookup->forget();
    Textdwbm->setFocus(Qt::OtherFocusReason);
}

void DWJE::Command5_Click()
{
    notice(this, kRunSettlementFirst, QStringLiteral("提示 "));
    Frame1->show();
    DataGrid1->setResult(currentAccounts(g_conn()));
    // "2" marks the current accounts as the last view; Command2 exports by this mark.
    what_com = QStringLiteral("2");
}

void DWJE::Command4_Click()
{
    Frame1->show();
    DataGrid1->setResult(archivedAccounts(g_conn()));
    // "1" marks the archived accounts, so a following export writes the archive.
    what_com = QStringLiteral("1");
}

void DWJE::Command2_Click()
{
    // The rows are read again, not taken from the grid; with no view opened, the "2" set in
    // Form_Load exports the current accounts.
    const ResultSet accounts = what_com == QStringLiteral("2") ? currentAccounts(g_conn()) : archivedAccounts(g_conn());
    ExportSpec spec;
    spec.templateName = QStringLiteral("单位表1.xlsx");
    spec.outputName = QStringLiteral("单位表1.xlsx");
    const QString path = xls_output(this, spec, [&accounts](Worksheet &sheet) { writePrepaidWorkbook(sheet, accounts); });
    // An empty path, for example when no file was written, leaves the previous fi_name as it was.
    if (!path.isEmpty())
        fi_name = path;
}

} // namespace tas
