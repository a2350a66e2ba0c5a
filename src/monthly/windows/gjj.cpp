/*
 * Builds the housing-fund dialog. Enter in Text1 finds the employee with findMonthPerson, shows
 * his name and fund base, and fills dwgjj and grgjj with what fundProposal derives from the rates
 * read in Form_Load. Command1 saves the amounts as typed for the remembered person, unit and
 * period. Command3 lists fund figures filtered by the two key boxes as they stand. m_person gates
 * Command1 and is dropped by forgetPerson after key edits, look-ups without exactly one row, and
 * each save that gets an outcome.
 */
#include "monthly/windows/gjj.h"

#include "db/db.h"
#include "monthly/windows/month_window.h"
#include "reference/units.h"
#include "ui/unit_pair.h"
#include "ui/data_grid.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {
const QString kTitle = QStringLiteral("提示：");
}

gjj::gjj() : TasDialog(QStringLiteral("gjj"))
{
    setWindowTitle(QStringLiteral("公积金"));
    resize(760, 560);
    QGroupBox *upper = frame(this, QStringLiteral("Frame1"), QString());
    auto *grid = new QGridLayout(upper);
    const std::pair<const char *, const char *> boxes[] = {
        {"Textdwbm", "单位编码"}, {"Textdwmc", "单位名称"},       {"Text1", "工号"},          {"Text2", "姓名"},
        {"Text3", "平均工资"},    {"dwgjj", "单位缴纳公积金"}, {"grgjj", "个人缴纳公积金"}};
    // targets runs parallel to boxes. Entry i takes row i / 2 and columns (i % 2) * 2 and the
    // next, so grgjj, i = 6, goes to row 3, columns 0 and 1.
    QLineEdit **targets[] = {&Textdwbm, &Textdwmc, &Text1, &Text2, &Text3, &dwgjj, &grgjj};
    for (int i = 0; i < 7; ++i) {
        *targets[i] = box(upper, QString::fromLatin1(boxes[i].first));
        grid->addWidget(label(upper, QStringLiteral("Label_") + QString::fromLatin1(boxes[i].first),
                              QString::fromUtf8(boxes[i].second)),
                        i / 2, (i % 2) * 2);
        grid->addWidget(*targets[i], i / 2, (i % 2) * 2 + 1);
    }
    for (QLineEdit *b : {Textdwmc, Text2, Text3})
        displayOnly(b);
    keyBox(Textdwbm);
    keyBox(Text1);
    // The fund amounts are kept with the leading blank of the proposal.
    amountBox(dwgjj, QStringLiteral("单位缴纳公积金"), StoredForm::LeadingBlank);
    amountBox(grgjj, QStringLiteral("个人缴纳公积金"), StoredForm::LeadingBlank);
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("修改/存盘"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("列表查询"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    QHBoxLayout *buttons = monthly::buttonRow({Command1, Command3, Command2});
    QGroupBox *lower = frame(this, QStringLiteral("Frame2"), QString());
    DataGrid1 = new DataGrid(lower);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumns({{QStringLiteral("编码"), QStringLiteral("DWBM")},
                           {QStringLiteral("单位名称"), QStringLiteral("DWMC")},
                           {QStringLiteral("工号"), QStringLiteral("GH")},
                           {QStringLiteral("姓名"), QStringLiteral("XM")},
                           {QStringLiteral("平均工资"), QStringLiteral("gjjPJGZ")},
                           {QStringLiteral("单位公积金"), QStringLiteral("DWGJJ")},
                           {QStringLiteral("个人公积金"), QStringLiteral("GRGJJ")}});
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->addWidget(DataGrid1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(upper);
    main->addLayout(buttons);
    main->addWidget(lower, 1);

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onEnter(Text1, [this] { Text1_KeyPress(); });
    // Enter in dwgjj moves to grgjj and selects its first three characters, the same selection the
    // look-up gives dwgjj.
    onEnter(dwgjj, [this] {
        grgjj->setFocus(Qt::TabFocusReason);
        grgjj->setSelection(0, 3);
    });
    enterMovesTo(grgjj, Command1);
    withdrawOnEdit({Textdwbm, Text1}, [this] { forgetPerson(); });
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command3, &QPushButton::clicked, this, guardedSlot(this, [this] { Command3_Click(); }));
    exitButton(Command2);
}

void gjj::resetForm()
{
    for (QLineEdit *b : {Textdwbm, Textdwmc, Text1, Text2, Text3, dwgjj, grgjj})
        b->clear();
    DataGrid1->clearRows();
    forgetPerson();
    Textdwbm->setFocus();
}

void gjj::Form_Load()
{
    // The rates are emptied before the read, so a failed read leaves none and Text1_KeyPress
    // refuses to propose amounts.
    m_rates.reset();
    guarded(this, [this] { m_rates = readFundRates(g_conn()); });
    m_period = loadPeriod(this);
}

void gjj::forgetPerson()
{
    m_person.reset();
    Command1->setEnabled(false);
}

void gjj::Textdwbm_KeyPress()
{
    guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Text1); });
}

void gjj::Text1_KeyPress()
{
    MonthPersonFound f;
    if (!guarded(this, [&] { f = findMonthPerson(g_conn(), Text1->text(), Textdwbm->text()); }))
        return;
    if (f.rows == 0) {
        forgetPerson();
        notice(this, QStringLiteral("此工号人员不存在！"), QStringLiteral("查找...."));
        Text1->setFocus(Qt::TabFocusReason);
        // The selection covers at most the first nine characters and is capped at the text length.
        Text1->setSelection(0, qMin(9, int(Text1->text().size())));
        return;
    }
    // More than one matching row drops the person with no message.
    if (f.rows > 1) {
        forgetPerson();
        return;
    }
    // The person is found but not remembered, so Command1 stays disabled until the rates are
    // available.
    if (!m_rates) {
        parameterMessage(this, QStringLiteral("参数不全，不能计算公积金！"));
        return;
    }
    Text1->setText(f.person.gh);
    Text2->setText(f.person.xm);
    Text3->setText(f.person.gjjpjgz);
    // The proposal is computed from Text3 just after it was set to the found fund base.
    const FundProposal p = fundProposal(*m_rates, Text3->text());
    dwgjj->setText(p.dwgjj);
    grgjj->setText(p.grgjj);
    m_person = f.person;
    // The unit is taken at look-up time and is what the save uses, alongside m_person.
    m_dwbm = Textdwbm->text();
    Command1->setEnabled(true);
    dwgjj->setFocus(Qt::TabFocusReason);
    dwgjj->setSelection(0, 3);
}

void gjj::Command1_Click()
{
    // Both a remembered person and amounts accepted by typedAmountsOk are needed before anything
    // is written.
    if (!m_person || !typedAmountsOk(this, {dwgjj, grgjj}, kTitle))
        return;
    SaveOutcome outcome = SaveOutcome::Saved;
    if (!guarded(this, [&] {
            // Each amount is saved in the stored form its box was given by amountBox, here
            // StoredForm::LeadingBlank.
            outcome = saveFundAmounts(g_conn(), m_person->rid, m_person->gh, m_dwbm, m_period, storedAmountText(dwgjj),
                                      storedAmountText(grgjj));
        }))
        return;
    // The person is forgotten whatever the outcome, so saving again needs a fresh look-up.
    forgetPerson();
    if (outcome != SaveOutcome::Saved) {
        refusalMessage(this, outcome);
        return;
    }
    notice(this, QStringLiteral("保存成功！"), kTitle);
    for (QLineEdit *b : {Text1, Text2, Text3, dwgjj, grgjj, Textdwbm, Textdwmc})
        b->clear();
    Textdwbm->setFocus(Qt::TabFocusReason);
}

void gjj::Command3_Click()
{
    ResultSet rs;
    // The grid changes only when the query succeeds; otherwise it keeps its earlier rows.
    if (guarded(this, [&] { rs = fundList(g_conn(), Textdwbm->text(), Text1->text()); }))
        DataGrid1->setResult(rs);
}

} // namespace tas
