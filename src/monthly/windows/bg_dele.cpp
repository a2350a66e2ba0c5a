/*
 * Builds the change-cancellation dialog and runs its three steps. Enter in Textdwbm fills the unit
 * name through UnitCodePair::lookUp. Enter in Text[1] asks monthRecordsOf for the person's change
 * and back-payment records of the month and fills the display boxes and the two labels. If either
 * count is positive, the staff number and unit are kept in m_person and Command1 is enabled.
 * Command1 then calls cancelMonthRecords with that pair and the period read in Form_Load, and
 * reports what it deleted. forgetPerson clears m_person and disables Command1 together.
 */
#include "monthly/windows/bg_dele.h"

#include "db/db.h"
#include "monthly/windows/month_window.h"
#include "reference/units.h"
#include "ui/unit_pair.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace monthly;

namespace {
// kTitle titles the notices of the look-up; kDoneTitle, with its different ending, titles those
// shown after a committed cancellation.
const QString kTitle = QStringLiteral("提示：");
const QString kDoneTitle = QStringLiteral("提示 ");
} // namespace

bg_dele::bg_dele() : TasDialog(QStringLiteral("bg_dele"))
{
    setWindowTitle(QStringLiteral("变更撤消"));
    resize(560, 400);
    Textdwbm = box(this, QStringLiteral("Textdwbm"));
    Textdwmc = box(this, QStringLiteral("Textdwmc"));
    displayOnly(Textdwmc);
    // Text has five slots and slot 0 stays null, so Text[i] matches the names Text1 to Text4.
    for (int i = 1; i <= 4; ++i)
        Text[i] = box(this, QStringLiteral("Text%1").arg(i));
    keyBox(Textdwbm);
    keyBox(Text[1]);
    auto *top = new QGridLayout;
    top->addWidget(label(this, QStringLiteral("Label_dwbm"), QStringLiteral("单位编码")), 0, 0);
    top->addWidget(Textdwbm, 0, 1);
    top->addWidget(label(this, QStringLiteral("Label_dwmc"), QStringLiteral("单位名称")), 0, 2);
    top->addWidget(Textdwmc, 0, 3);
    top->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("工号")), 1, 0);
    top->addWidget(Text[1], 1, 1);

    QGroupBox *month = frame(this, QStringLiteral("Frame1"), QStringLiteral("本月补缴、变更情况:"));
    auto *grid = new QGridLayout(month);
    // Captions are indexed by box number. Slots 0 and 1 are empty because Text[1] sits in the top
    // grid, not in this frame.
    const char *captions[5] = {nullptr, nullptr, "姓名", "身份证号", "缴费基数"};
    for (int i = 2; i <= 4; ++i) {
        // Each box moves into the frame and takes row i - 2, so Text[2] is row 0 and Text[4] row
        // 2. l1 and l2 take rows 3 and 4 across both columns.
        Text[i]->setParent(month);
        displayOnly(Text[i]);
        grid->addWidget(label(month, QStringLiteral("Label%1").arg(i), QString::fromUtf8(captions[i])), i - 2, 0);
        grid->addWidget(Text[i], i - 2, 1);
    }
    l1 = label(month, QStringLiteral("l1"), QString());
    l2 = label(month, QStringLiteral("l2"), QString());
    grid->addWidget(l1, 3, 0, 1, 2);
    grid->addWidget(l2, 4, 0, 1, 2);

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("确认删除"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    QHBoxLayout *buttons = monthly::buttonRow({Command1, Command2});
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(month);
    main->addStretch();
    main->addLayout(buttons);

    onEnter(Textdwbm, [this] { Textdwbm_KeyPress(); });
    onEnter(Text[1], [this] { Text1_KeyPress(); });
    // Editing either key box drops the remembered person, so Command1 cannot cancel records of
    // someone other than the one shown.
    withdrawOnEdit({Textdwbm, Text[1]}, [this] { forgetPerson(); });
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void bg_dele::resetForm()
{
    Textdwbm->clear();
    Textdwmc->clear();
    for (int i = 1; i <= 4; ++i)
        Text[i]->clear();
    l1->clear();
    l2->clear();
    // Clearing the boxes alone would leave m_person and an enabled Command1 from before the reset.
    forgetPerson();
    Textdwbm->setFocus();
}

void bg_dele::Form_Load()
{
    // The period is read once per load and is what Command1_Click cancels against.
    m_period = loadPeriod(this);
}

void bg_dele::forgetPerson()
{
    m_person.reset();
    Command1->setEnabled(false);
}

void bg_dele::Textdwbm_KeyPress()
{
    guarded(this, [this] { UnitCodePair::lookUp(Textdwbm, Textdwmc, reference::unitName, Text[1]); });
}

void bg_dele::Text1_KeyPress()
{
    // The texts are read once, so the query and m_person use the same staff number and unit.
    const QString gh = Text[1]->text(), dwbm = Textdwbm->text();
    MonthRecordsOfPerson m;
    if (!guarded(this, [&] { m = monthRecordsOf(g_conn(), gh, dwbm); }))
        return;
    // Either kind of record makes the person cancellable. For example, 2 changes and 0 back
    // payments give sum 2: the notice names only the change, l1 lists the descriptions, and l2
    // says there is no back payment.
    const int sum = m.changes + m.backPayments;
    if (sum > 0) {
        QString text;
        if (m.changes > 0)
            text += QStringLiteral("此工号人员本月有变更！");
        if (m.backPayments > 0)
            text += QStringLiteral("   此工号人员本月有补缴！");
        notice(this, text, kTitle);
        Text[2]->setText(m.xm);
        Text[3]->setText(m.sfzh);
        Text[4]->setText(m.pjgz);
    } else {
        forgetPerson();
        notice(this, QStringLiteral("此工号人员本月无变更！"), kTitle);
    }
    // The descriptions are joined in the order monthRecordsOf returns them, each followed by a run
    // of blanks.
    if (m.changes > 0) {
        QString descriptions;
        for (const QString &d : m.descriptions)
            descriptions += d + QStringLiteral("       ");
        l1->setText(descriptions);
    }
    l2->setText(m.backPayments > 0 ? QStringLiteral("本月有补缴") : QStringLiteral("本月无补缴"));
    // Command1 is enabled only after the boxes and labels show the person it will act on.
    if (sum > 0) {
        m_person = {gh, dwbm};
        Command1->setEnabled(true);
        Command1->setFocus(Qt::TabFocusReason);
    }
}

void bg_dele::Command1_Click()
{
    // Without a successful look-up since the last edit or cancellation, the click does nothing.
    if (!m_person)
        return;
    Cancelled c;
    if (!guarded(this, [&] { c = cancelMonthRecords(g_conn(), m_person->first, m_person->second, m_period); }))
        return;
    // The person is forgotten before the outcome is checked, so a saved or a refused cancellation
    // both need a fresh look-up before the next one.
    forgetPerson();
    if (c.outcome != SaveOutcome::Saved) {
        refusalMessage(this, c.outcome);
        Text[1]->setFocus(Qt::TabFocusReason);
        return;
    }
    // The notices follow the committed cancellation, in its order.
    if (c.backPaymentDeleted)
        notice(this, QStringLiteral("补缴已删除!"), kDoneTitle);
    // One notice per deleted change: changesDeleted of 2 gives two notices.
    for (int i = 0; i < c.changesDeleted; ++i)
        notice(this, QStringLiteral("本月变更已删除!"), kDoneTitle);
    // The back-payment notice tells what is left after the cancellation.
    if (c.backPaymentDeleted)
        l2->setText(QStringLiteral("本月无补缴"));
    // When changes were deleted, the boxes are set to a single blank and both labels are cleared.
    // The l2 text set above remains only when a back payment alone was deleted.
    if (c.changesDeleted > 0) {
        for (int i = 1; i <= 4; ++i)
            Text[i]->setText(QStringLiteral(" "));
        l1->clear();
        l2->clear();
    }
    inputSaved(); // the person's records are cancelled: nothing typed is left to lose
    Text[1]->setFocus(Qt::TabFocusReason);
}

} // namespace tas
