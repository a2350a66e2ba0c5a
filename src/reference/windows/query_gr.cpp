/*
 * Provides a query window shared by employee queries, and query_gr, which adds departments. The
 * base class builds the criteria boxes, the sex ticks and the result grid, and pressing Enter in a
 * box records its text in m_criteria. The query button reads all the boxes again through
 * readBoxes, then calls the subclass's runQuery. The rows found are kept in m_shown, which fills
 * the grid and is also what the export writes through the subclass's fill. query_gr adds a
 * department list whose ticked codes become a criterion, and a label that opens a tip window when
 * the mouse enters it.
 */
#include "reference/windows/query_gr.h"

#include "reference/units.h"
#include "ui/busy.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

EmployeeQueryDialog::EmployeeQueryDialog(const QString &formName, const QString &heading, const QString &workbook)
    : TasDialog(formName)
{
    // The template and the output file share the workbook name given by the subclass.
    m_export.templateName = workbook;
    m_export.outputName = workbook;
    m_export.noticeOrder = NoticeOrder::BeforeClosing;

    setWindowTitle(heading);
    resize(960, 700);

    QLabel *titleLabel = title(this, QStringLiteral("Label1"), heading);

    Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("查询选项"));
    auto *boxes = new QGridLayout;
    m_unit = std::make_unique<UnitCodePair>(Frame1, reference::unitName);
    Textdwbm = m_unit->code();
    Textdwmc = m_unit->name();
    addFields(boxes, Frame1,
              {{&Textdwbm, "Textdwbm", "单位编码", "Label_dwbm"},
               {&Textdwmc, "Textdwmc", "单位名称", "Label_dwmc"},
               {&Text1[0], element("Text1", 0), "工号", element("Label2", 0)},
               {&Text1[1], element("Text1", 1), "姓名", element("Label2", 1)},
               {&Text1[2], element("Text1", 2), "身份证号（18位）", element("Label2", 2), 18},
               {&Text1[3], element("Text1", 3), "出生年月", element("Label2", 3), 4}});
    // Up to four digits fit here, which allows the two-digit year or year-and-month that readBoxes
    // accepts.
    numberBox(Text1[3]); // the year of birth
    // The staff number and the ID number are keys: typed in full width or with blanks
    // around them they find the same employees.
    keyBox(Text1[0]);
    idNumberBox(Text1[2]);
    QGroupBox *sex = frame(Frame1, QStringLiteral("Frame2"), QStringLiteral("性别"));
    Check1 = new QCheckBox(QStringLiteral("男"), sex);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check2 = new QCheckBox(QStringLiteral("女"), sex);
    Check2->setObjectName(QStringLiteral("Check2"));
    auto *sexLayout = new QHBoxLayout(sex);
    sexLayout->addWidget(Check1);
    sexLayout->addWidget(Check2);
    boxes->addWidget(sex, 6, 0, 1, 2);
    // m_options wraps the field grid so a subclass can add its own options below it, as query_gr
    // does.
    m_options = new QVBoxLayout(Frame1);
    m_options->addLayout(boxes);

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("查询"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("输出查询结果"));
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("重新查询"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("退出"));
    DataGrid1 = new DataGrid(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));

    auto *left = new QVBoxLayout;
    left->addWidget(Frame1);
    for (QPushButton *b : {Command1, Command2, Command4, Command3})
        left->addWidget(b);
    left->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(DataGrid1, 1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(titleLabel, 0, Qt::AlignHCenter);
    main->addLayout(body, 1);

    onEnter(Textdwbm, [this] {
        bool found = m_unit->lookUp(Text1[0]);
        // The unit criterion is set whether or not lookUp found the unit, and setUnit is told the
        // outcome.
        m_criteria.setUnit(found, Textdwbm->text());
    });
    // Boxes 0 to 3 confirm their text into m_criteria under their own index and pass the focus on.
    // The birth box, index 3, hands it to the male tick.
    for (int i = 0; i < 4; ++i) {
        QWidget *next = i < 3 ? static_cast<QWidget *>(Text1[i + 1]) : Check1;
        onEnter(Text1[i], [this, i, next] {
            m_criteria.confirmBox(i, Text1[i]->text());
            next->setFocus(Qt::TabFocusReason);
        });
    }
    // The tick sets the criterion (by mouse or by the space key); a click or any key
    // moves on.
    connect(Check1, &QCheckBox::toggled, this, guardedSlot(this, [this](bool on) { m_criteria.setMale(on); }));
    connect(Check2, &QCheckBox::toggled, this, guardedSlot(this, [this](bool on) { m_criteria.setFemale(on); }));
    connect(Check1, &QCheckBox::clicked, this, guardedSlot(this, [this] { Check2->setFocus(Qt::TabFocusReason); }));
    connect(Check2, &QCheckBox::clicked, this, guardedSlot(this, [this] { Command1->setFocus(Qt::TabFocusReason); }));
    anyKeyMovesTo(Check1, Check2);
    anyKeyMovesTo(Check2, Command1);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(this, [this] { Command2_Click(); }));
    connect(Command4, &QPushButton::clicked, this, guardedSlot(this, [this] { Command4_Click(); }));
    exitButton(Command3);
}

void EmployeeQueryDialog::resetForm()
{
    for (QLineEdit *b : {Textdwbm, Textdwmc, Text1[0], Text1[1], Text1[2], Text1[3]})
        b->clear();
    Check1->setChecked(false);
    Check2->setChecked(false);
    // m_shown is replaced by an empty set, so the grid and any export start empty. Export and
    // re-query stay off until a query finds rows.
    m_shown = PackedRows();
    DataGrid1->setResult(m_shown);
    Command2->setEnabled(false);
    Command4->setEnabled(false);
    Textdwbm->setFocus();
}

void EmployeeQueryDialog::Form_Load()
{
    // Only the criteria are reset here. Clearing the boxes is left to resetForm.
    m_criteria.reset();
}

bool EmployeeQueryDialog::readBoxes()
{
    const QString title = QStringLiteral("提示");
    const QString code = Textdwbm->text();
    // There are three unit cases: a blank code clears the unit criterion, a known code sets it,
    // and an unknown code stops the query.
    if (code.trimmed().isEmpty()) {
        m_criteria.setUnit(false, code);
    } else if (m_unit->lookUp(nullptr)) {
        m_criteria.setUnit(true, code);
    } else {
        // Querying every unit instead would answer a question nobody asked.
        warning(this, QStringLiteral("没有单位编码为“%1”的单位，请重新输入单位编码！").arg(code.trimmed()), title);
        Textdwbm->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A birth box of blanks restricts nothing, as an empty one.
    const QString birth = Text1[3]->text().trimmed();
    // For example, 90 and 9005 pass, while 905 is refused.
    if (!birth.isEmpty() && birth.size() != 2 && birth.size() != 4) {
        warning(this, QStringLiteral("出生年月请输入两位年份或四位年月！"), title);
        Text1[3]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        m_criteria.confirmBox(i, Text1[i]->text());
    // The birth criterion gets the trimmed text. The other three boxes are passed as typed.
    m_criteria.confirmBox(3, birth);
    return true;
}

void EmployeeQueryDialog::Command1_Click()
{
    // The query asks what the boxes show, whether Enter was pressed in them or not.
    if (!readBoxes())
        return;
    {
        // A query over many employees takes seconds: the window shows itself busy.
        BusyWork busy(this);
        m_shown = runQuery();
        DataGrid1->setResult(m_shown);
    }
    // The count is reported even for an empty result. Only a non-empty result selects the last row
    // and enables export and re-query.
    cx_count(this, m_shown.rowCount());
    if (!m_shown.isEmpty()) {
        DataGrid1->selectRow(int(m_shown.rowCount()) - 1);
        Command2->setEnabled(true);
        Command4->setEnabled(true);
    }
}

void EmployeeQueryDialog::Command2_Click()
{
    // The export writes the rows the grid shows, whatever was typed since.
    m_export.cells = m_shown.rowCount() * m_shown.columnCount();
    // m_export.cells is set just above to the rows times the columns of the shown result; for
    // example, 120 rows of 9 columns gives 1080. The returned path is kept for fi_name.
    m_fiName = xls_output(this, m_export, [&](Worksheet &ws) { fill(ws, m_shown); });
}

void EmployeeQueryDialog::Command4_Click()
{
    // Re-query only moves the focus back to the unit code. The boxes, criteria and grid keep what
    // they hold.
    Textdwbm->setFocus(Qt::TabFocusReason);
}

query_gr::query_gr()
    : EmployeeQueryDialog(QStringLiteral("query_gr"), QStringLiteral("职工基本信息查询统计"),
                          QStringLiteral("个人基本信息.xlsx"))
{
    Check3 = new QCheckBox(QStringLiteral("按部门分类"), Frame1);
    Check3->setObjectName(QStringLiteral("Check3"));
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("在需选中的项目前,点击鼠标选中"));
    // Room for eight departments at a time.
    List1->setMinimumHeight(8 * List1->fontMetrics().height() + 16);
    Label6 = label(Frame1, QStringLiteral("Label6"), QStringLiteral("？"));
    // This filter is what opens the tip window when the mouse enters Label6; see eventFilter.
    Label6->installEventFilter(this);
    m_options->addWidget(Check3);
    m_options->addWidget(List1);
    m_options->addWidget(Label6, 0, Qt::AlignRight);

    connect(Check3, &QCheckBox::clicked, this, guardedSlot(this, [this] { Check3_Click(); }));
    // Every tick change in the list rebuilds the department criterion. Check3_Click blocks these
    // signals while it adds entries.
    connect(List1, &QListWidget::itemChanged, this, guardedSlot(this, [this] { List1_Click(); }));
}

void query_gr::resetForm()
{
    EmployeeQueryDialog::resetForm();
    Check3->setChecked(false);
    List1->clear();
    // The department list stays hidden until Check3 is clicked.
    List1->setVisible(false);
}

void query_gr::Check3_Click()
{
    // The list is not emptied first: each click adds the departments once more.
    QSignalBlocker quiet(List1);
    for (const reference::DepartmentEntry &d : reference::departmentsDescending(g_conn())) {
        // Each entry shows the code followed by its description. The bare code is stored under
        // Qt::UserRole, which is what List1_Click reads.
        auto *item = new QListWidgetItem(d.bm + d.BMSM, List1);
        item->setData(Qt::UserRole, d.bm);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    List1->setVisible(true);
}

void query_gr::List1_Click()
{
    // The criterion is rebuilt from the whole list, by each entry's department code.
    QStringList codes;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            codes << List1->item(i)->data(Qt::UserRole).toString();
    // Unticking every entry passes an empty list.
    m_criteria.setDepartments(codes);
}

void query_gr::Command4_Click()
{
    // Clearing the tick counts as a click on the check box.
    if (Check3->isChecked()) {
        // setChecked does not emit clicked, so Check3_Click is called directly here. Its entries
        // are then hidden with the list.
        Check3->setChecked(false);
        Check3_Click();
    }
    List1->setVisible(false);
    EmployeeQueryDialog::Command4_Click();
}

bool query_gr::eventFilter(QObject *watched, QEvent *event)
{
    // Only the mouse entering Label6 opens frmTip. Returning false lets the label handle the event
    // as usual.
    if (watched == Label6 && event->type() == QEvent::Enter) {
        guarded(this, [] { showWindow(QStringLiteral("frmTip")); });
        return false;
    }
    return EmployeeQueryDialog::eventFilter(watched, event);
}

PackedRows query_gr::runQuery() const
{
    // The query reads m_criteria as readBoxes and the department list last left it.
    return reference::queryEmployees(g_conn(), m_criteria);
}

void query_gr::fill(Worksheet &ws, const PackedRows &rs) const
{
    reference::fillEmployeeSheet(ws, rs);
}

} // namespace tas
