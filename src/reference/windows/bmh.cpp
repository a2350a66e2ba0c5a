/*
 * Lists every department in a grid and edits one in a side panel. Enter in the code box looks the
 * code up: a found department fills the five description boxes for editing, and an unknown code,
 * once the clerk agrees, is replaced by the code after the highest one stored, for an addition.
 * The KeyLookup bound to the code box and to "保存" keeps the settled code and whether it adds or
 * edits. "保存" writes only through it, then withdraws itself until "修改/添加" opens the panel again.
 * The grid reloads at load and after every press of "保存".
 */
#include "reference/windows/bmh.h"

#include "reference/departments.h"
#include "ui/form_controls.h"
#include "ui/data_grid.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

const QString kTitle = QStringLiteral("提示");

} // namespace

bmh::bmh() : TasDialog(QStringLiteral("bmh"))
{
    setWindowTitle(QStringLiteral("部门类别查询修改"));
    resize(720, 520);

    Label7 = title(this, QStringLiteral("Label7"), QStringLiteral("部门类别查询修改"));

    // The list only shows: every change goes through the panel.
    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumns({{QStringLiteral("部门号"), QStringLiteral("BM")},
                           {QStringLiteral("部门说明1"), QStringLiteral("BMSM1")},
                           {QStringLiteral("部门说明2"), QStringLiteral("BMSM2")},
                           {QStringLiteral("部门说明3"), QStringLiteral("BMSM3")},
                           {QStringLiteral("部门说明4"), QStringLiteral("BMSM4")},
                           {QStringLiteral("部门说明5"), QStringLiteral("BMSM5")}});

    // Opens the panel and stays disabled while it is open; only "返回" turns it back on.
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("修改/添加"));

    Frame2 = frame(this, QStringLiteral("Frame2"), QStringLiteral("修改/添加"));
    auto *panel = new QGridLayout(Frame2);
    // Box 0 takes the code and boxes 1 to 5 the descriptions. Label names run one above the box
    // index, so box 2 gets caption 部门说明2 and label Label3.
    QList<Field> fields;
    for (int i = 0; i < 6; ++i)
        fields << Field{.box = &Text1[i], .name = element("Text1", i),
                        .caption = i == 0 ? QStringLiteral("部门号") : QStringLiteral("部门说明%1").arg(i),
                        .labelName = QStringLiteral("Label%1").arg(i + 1), .label = &Labels[i]};
    addFields(panel, Frame2, fields);
    Labels[0]->setToolTip(QStringLiteral("输入部门号，添加新部门请输入新部门号"));
    Text1[0]->setToolTip(QStringLiteral("输入已存在部门号进行修改，输入不存在的部门号进行添加！"));
    // Hidden: holds the highest stored code, from which the code offered for an addition is
    // derived.
    Text2 = box(Frame2, QStringLiteral("Text2"));
    Text2->hide();
    Command2 = button(Frame2, QStringLiteral("Command2"), QStringLiteral("保存"));
    Command3 = button(Frame2, QStringLiteral("Command3"), QStringLiteral("返回"));
    panel->addWidget(Command2, 6, 0);
    panel->addWidget(Command3, 6, 1);

    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("退出"));

    auto *main = new QVBoxLayout(this);
    main->addWidget(Label7, 0, Qt::AlignHCenter);
    auto *middle = new QHBoxLayout;
    middle->addWidget(DataGrid1, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(Frame2);
    side->addStretch();
    middle->addLayout(side, 2);
    main->addLayout(middle);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(Command4);
    main->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, &bmh::Command1_Click));
    // Enter in any box reaches Text1_KeyPress with that box's index; only box 0 looks anything up.
    for (int i = 0; i < 6; ++i)
        onEnter(Text1[i], [this, i] { Text1_KeyPress(i); });
    // Another code than the one looked up: nothing may be saved until it is looked up.
    m_lookup = std::make_unique<KeyLookup>(QList<QLineEdit *>{Text1[0]}, Command2);
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, &bmh::Command2_Click));
    connect(Command3, &QPushButton::clicked, this, guardedSlot(this, &bmh::Command3_Click));
    exitButton(Command4);
}

// Back to the closed-panel state: every box empty and enabled, "修改/添加" available, and no code
// settled, so "保存" writes nothing until the next look-up.
void bmh::resetForm()
{
    for (QLineEdit *e : Text1) {
        e->clear();
        e->setEnabled(true);
    }
    Text2->clear();
    Frame2->hide();
    Command1->setEnabled(true);
    m_lookup->forget();
}

void bmh::Form_Load()
{
    refreshGrid();
}

void bmh::refreshGrid()
{
    DataGrid1->setResult(reference::loadDepartments(g_conn()));
}

void bmh::Command1_Click()
{
    Frame2->show();
    // Re-enables the description boxes that a finished save locked.
    for (QLineEdit *e : Text1)
        e->setEnabled(true);
    Text1[0]->setFocus(Qt::OtherFocusReason);
    Command1->setEnabled(false);
    // The department looked up before may be saved again while its code is shown.
    m_lookup->offerSave();
}

QString bmh::addNew() const
{
    return m_lookup->adding() ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Boxes 1 to 4 pass the focus to the next box and box 5 to "保存": index 3 moves to Text1[4]. Box 0
// looks the typed code up.
void bmh::Text1_KeyPress(int index)
{
    if (index > 0) {
        QWidget *next = index < 5 ? static_cast<QWidget *>(Text1[index + 1]) : Command2;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    const reference::DepartmentFound found = reference::lookupDepartment(g_conn(), Text1[0]->text());
    // The code is forgotten first, so declining the addition leaves nothing to save and the code
    // box open for another code.
    if (found.rows == 0) {
        m_lookup->forget();
        if (!question(this, QStringLiteral("00 部门号不可修改 或 此部门不存在！需要增加新的部门吗？"), kTitle))
            return;
        // The typed code is not used: an addition takes the code after the highest stored one, and
        // the code box is locked on it.
        Text2->setText(reference::highestDepartmentCode(g_conn()));
        Text1[0]->setText(reference::departmentCodeAfter(Text2->text()));
        Text1[0]->setEnabled(false);
        m_lookup->settle(KeyLookup::Mode::Add);
    } else {
        Text1[0]->setText(found.bm);
        Text1[0]->setEnabled(false);
        for (int i = 1; i <= 5; ++i)
            Text1[i]->setText(found.descriptions.value(i - 1));
        m_lookup->settle(KeyLookup::Mode::Edit);
    }
}

// Joining the five descriptions gives empty text only when all five are empty, which is refused.
void bmh::Command2_Click()
{
    QStringList descriptions;
    for (int i = 1; i <= 5; ++i)
        descriptions << Text1[i]->text();
    if (descriptions.join(QString()).isEmpty()) {
        notice(this, QStringLiteral("部门说明不可都不输入！"), kTitle);
        Text1[1]->setFocus(Qt::OtherFocusReason);
    } else {
        // When the lookup is not ready, neither branch writes, but the save is still withdrawn
        // below.
        if (m_lookup->ready() && !m_lookup->adding()) {
            if (reference::updateDepartment(g_conn(), m_lookup->code(), descriptions)) {
                notice(this, QStringLiteral("部门说明已修改！"), kTitle);
                inputSaved();
            }
        } else if (m_lookup->ready()) {
            if (reference::addDepartment(g_conn(), m_lookup->code(), descriptions) == reference::DepartmentAdded::CodeTaken) {
                // Another workstation took the code since the look-up: offer the next one,
                // with the descriptions still in their boxes.
                const QString taken = m_lookup->code();
                Text2->setText(reference::highestDepartmentCode(g_conn()));
                const QString next = reference::departmentCodeAfter(Text2->text());
                Text1[0]->setText(next);
                m_lookup->settle(KeyLookup::Mode::Add);
                notice(this,
                       QStringLiteral("部门号 %1 已被其他用户占用！新部门号改为 %2，请再按“保存”。").arg(taken, next),
                       kTitle);
                refreshGrid();
                Command2->setFocus(Qt::OtherFocusReason);
                return;
            }
            notice(this, QStringLiteral("新部门已添加！"), kTitle);
            // The department exists now: a further save edits it.
            m_lookup->added();
            inputSaved();
        }
        // Any outcome other than a taken code ends here: "保存" is withdrawn and the descriptions
        // locked, so another save needs "修改/添加" first.
        m_lookup->withdrawSave();
        for (int i = 1; i <= 5; ++i)
            Text1[i]->setEnabled(false);
    }
    // Reloads after every press, a refused one included.
    refreshGrid();
}

void bmh::Command3_Click()
{
    // Only the code box is re-enabled here; the descriptions are enabled again when "修改/添加"
    // reopens the panel.
    Text1[0]->setEnabled(true);
    Frame2->hide();
    Command1->setEnabled(true);
}

} // namespace tas
