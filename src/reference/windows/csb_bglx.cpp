/*
 * Lists the change types in a grid where only the validity cell can be edited, and adds new change
 * types through a side panel. Enter in a panel box checks that box's text before moving on, and
 * "保存" checks all five again as it adds, pointing at the box it refuses. A validity edit is stored
 * with the value the cell held before it, so a row another user changed since the load is shown as
 * it now stands instead of being written over. Focus reaching "退出" hides the panel.
 */
#include "reference/windows/csb_bglx.h"

#include "reference/change_types.h"
#include "ui/form_controls.h"
#include "ui/data_grid.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

// Grid columns: only the validity flag can be changed in the list.
constexpr int kValidColumn = 4;

const QString kSaved = QStringLiteral("保存成功！");
// Shown when an addition fails for any reason other than a refused box.
const QString kSaveFailed = QStringLiteral("保存时发现错误！请核准是否与已存在的变更类型重复！");
const QString kChangedMeanwhile = QStringLiteral("该变更类型已被其他用户修改，本次修改未保存！");

} // namespace

csb_bglx::csb_bglx() : TasDialog(QStringLiteral("csb_bglx"))
{
    setWindowTitle(QStringLiteral("系统变更类型修改"));
    resize(760, 600);

    Label1 = title(this, QStringLiteral("Label1"), QStringLiteral("系统变更类型修改"));

    Frame4 = frame(this, QStringLiteral("Frame4"), QStringLiteral("系统已有变更类型"));
    DataGrid1 = new DataGrid(Frame4);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The fifth entry, bz, is the only one given false, and it sits at kValidColumn; moving it
    // means moving that constant too.
    DataGrid1->setColumns({{QStringLiteral("变更类型"), QStringLiteral("bglx"), true},
                           {QStringLiteral("变更说明"), QStringLiteral("bgsm"), true},
                           {QStringLiteral("是否缴费"), QStringLiteral("jfbz"), true},
                           {QStringLiteral("是否新增"), QStringLiteral("xzbz"), true},
                           {QStringLiteral("是否有效"), QStringLiteral("bz"), false}});
    (new QVBoxLayout(Frame4))->addWidget(DataGrid1);

    Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("说明："));
    Label2 = label(Frame1, QStringLiteral("Label2"),
                   QStringLiteral("变更类型是指职工变更时的类别，用户可增加自定义的变更类别，对于已存在的变更类别，"
                                  "只可设置其是否有效，不能删除或修改。对于“是否缴费”，“是否新增”，“是否有效”三项内容，"
                                  "1表示是，0表示否。"));
    Label2->setWordWrap(true);
    (new QVBoxLayout(Frame1))->addWidget(Label2);

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("变更类型增加"));

    Frame2 = frame(this, QStringLiteral("Frame2"), QStringLiteral("增加变更类型...."));
    // Text1_KeyPress and Command2_Click cast a box index straight to reference::ChangeTypeField,
    // so these boxes must keep that type's order.
    const char *captions[5] = {"变更类型", "变更说明", "是否缴费", "是否人员新增", "当前是否有效"};
    auto *panel = new QGridLayout(Frame2);
    QList<Field> fields;
    for (int i = 0; i < 5; ++i)
        fields << Field{.box = &Text1[i], .name = element("Text1", i), .caption = QString::fromUtf8(captions[i]),
                        .labelName = element("Label3", i), .label = &Label3[i]};
    addFields(panel, Frame2, fields);
    Command2[0] = button(Frame2, element("Command2", 0), QStringLiteral("保存"));
    Command2[1] = button(Frame2, element("Command2", 1), QStringLiteral("返回"));
    panel->addWidget(Command2[0], 5, 0);
    panel->addWidget(Command2[1], 5, 1);

    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("退出"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(Command3);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1, 0, Qt::AlignHCenter);
    auto *middle = new QHBoxLayout;
    middle->addWidget(Frame4, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Frame2);
    side->addStretch();
    middle->addLayout(side, 1);
    main->addLayout(middle);
    main->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, &csb_bglx::Command1_Click));
    for (int i = 0; i < 5; ++i)
        onEnter(Text1[i], [this, i] { Text1_KeyPress(i); });
    // Both panel buttons share Command2_Click, told apart by index: 0 saves and 1 returns.
    for (int i = 0; i < 2; ++i)
        connect(Command2[i], &QPushButton::clicked, this, guardedSlot(this, [this, i] { Command2_Click(i); }));
    exitButton(Command3);
    // Any focus arrival on "退出", by Tab or by click, hides the add panel.
    onFocusArrived(Command3, [this] { Command3_GotFocus(); });
    connect(DataGrid1, &DataGrid::cellEdited, this, guardedSlot(this, &csb_bglx::DataGrid1_CellEdited));
}

// Empties the panel and the grid and hides the panel; Form_Load fills the grid again.
void csb_bglx::resetForm()
{
    for (QLineEdit *e : Text1)
        e->clear();
    Frame2->hide();
    DataGrid1->clearRows();
}

void csb_bglx::Form_Load()
{
    DataGrid1->setResult(reference::loadChangeTypes(g_conn()));
}

// Opens the panel without clearing it, so the boxes keep the text of the last addition.
void csb_bglx::Command1_Click()
{
    Frame2->show();
    Text1[0]->setFocus(Qt::OtherFocusReason);
}

void csb_bglx::Text1_KeyPress(int index)
{
    const QString text = Text1[index]->text();
    // Enter in an empty box does nothing, not even move the focus; an empty box is checked only
    // when "保存" adds.
    if (text.isEmpty())
        return;
    const QString problem = reference::changeTypeProblem(reference::ChangeTypeField(index), text);
    if (!problem.isEmpty()) {
        notice(this, problem, reference::kChangeTypeTitle);
        Text1[index]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // For example, index 2 moves to Text1[3] and index 4 to "保存".
    QWidget *next = index + 1 < 5 ? static_cast<QWidget *>(Text1[index + 1]) : Command2[0];
    next->setFocus(Qt::TabFocusReason);
}

void csb_bglx::Command2_Click(int index)
{
    if (index == 1) {
        // "返回" goes to "退出", whose focus hides the panel.
        Command3->setFocus(Qt::OtherFocusReason);
        // Also called directly, so the panel hides whether or not the focus move reports an
        // arrival.
        Command3_GotFocus();
        return;
    }
    reference::ChangeType t{Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), Text1[4]->text()};
    // Stays -1 until addChangeType names the refused box; it is read only when FieldRefused comes
    // back.
    int failed = -1;
    const reference::TypeAdded added = addChangeType(g_conn(), t, &failed);
    if (added == reference::TypeAdded::Added) {
        notice(this, kSaved, reference::kChangeTypeTitle);
        // After a successful add, the panel stays open with its text.
        inputSaved();
        return;
    }
    if (added == reference::TypeAdded::FieldRefused) {
        // A box that was never confirmed with Enter is checked now, with its own words.
        notice(this, reference::changeTypeProblem(reference::ChangeTypeField(failed), Text1[failed]->text()), reference::kChangeTypeTitle);
        Text1[failed]->setFocus(Qt::OtherFocusReason);
        return;
    }
    notice(this, kSaveFailed, reference::kChangeTypeTitle);
}

void csb_bglx::Command3_GotFocus()
{
    Frame2->hide();
}

void csb_bglx::DataGrid1_CellEdited(int row, int column, const QVariant &oldValue, const QVariant &newValue)
{
    if (column != kValidColumn)
        return;
    // The row id is the first value of the row's result, not one of the shown columns.
    const qint64 rid = DataGrid1->resultRow(row).at(0).toLongLong();
    QString current;
    // The old value goes with the new one so the store can tell whether the row still holds what
    // the clerk saw; if it does not, current receives what the row holds.
    switch (reference::setChangeTypeValidity(g_conn(), rid, oldValue.toString(), newValue.toString(), &current)) {
    case reference::ValiditySaved::Saved:
        // The cell shows the flag in its stored form rather than as typed.
        DataGrid1->setValue(row, column, reference::storedFlag(newValue.toString()));
        break;
    case reference::ValiditySaved::NotAFlag:
        // Empty text makes changeTypeProblem give the validity field's own message, and the cell
        // goes back to its old value.
        notice(this, reference::changeTypeProblem(reference::kTypeValid, QString()), reference::kChangeTypeTitle);
        DataGrid1->setValue(row, column, oldValue);
        break;
    case reference::ValiditySaved::ChangedMeanwhile:
        // Show what the row holds now instead of writing over another user's change.
        notice(this, kChangedMeanwhile, reference::kChangeTypeTitle);
        DataGrid1->setValue(row, column, current);
        break;
    }
}

} // namespace tas
