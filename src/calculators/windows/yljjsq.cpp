/*
 * Builds the enterprise pension window: work number, name, service up to 1992 as YYMM, two account
 * balances, a retirement-year combo and read-only result boxes. Combo2 stays hidden and holds the
 * average wage of the year at the same index in COMBO1. Choosing a year sets the holiday raise,
 * the shown wage and the base pension. Enter in the service box or a balance box computes the part
 * that box feeds. refresh then recomputes the service pension and the total from the boxes as they
 * stand.
 */
#include "calculators/windows/yljjsq.h"

#include "calculators/average_wages.h"
#include "calculators/pension.h"
#include "calculators/subsidy_bands.h"
#include "calculators/year_month.h"
#include "core/numbers.h"
#include "db/db.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace calculators;

namespace {

const QString kTip = QStringLiteral("提示：");
// Tooltip for the rows that carry none of their own.
const QString kTransition = QStringLiteral("过渡性养老金 = 工龄性养老金 + 过渡性补贴养老金 ");

QLabel *tipLabel(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    QLabel *l = label(parent, name, text);
    l->setToolTip(tip);
    return l;
}

} // namespace

yljjsq::yljjsq() : TasDialog(QStringLiteral("yljjsq"))
{
    setWindowTitle(QStringLiteral("养老金计算"));
    auto *Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("1998年以后企业退休人员养老金计算"));
    auto *grid = new QGridLayout(Frame1);
    for (int i = 0; i < 6; ++i)
        Text1[i] = box(Frame1, element("Text1", i), i == 2 ? 4 : 0);
    // Text1[5] only shows the average wage of the chosen year.
    displayOnly(Text1[5]);
    numberBox(Text1[2]); // service as YYMM
    amountBox(Text1[3], QStringLiteral("93年至97年底个人养老帐户储存总额"));
    amountBox(Text1[4], QStringLiteral("至退休时个人养老帐户储存总额"));
    grid->addWidget(label(Frame1, QStringLiteral("Label1"), QStringLiteral("工号")), 0, 0);
    grid->addWidget(Text1[0], 0, 1);
    grid->addWidget(label(Frame1, QStringLiteral("Label2"), QStringLiteral("姓名")), 0, 2);
    grid->addWidget(Text1[1], 0, 3);
    grid->addWidget(label(Frame1, QStringLiteral("Label3"), QStringLiteral("92年底前实际工龄")), 1, 0);
    grid->addWidget(Text1[2], 1, 1);
    grid->addWidget(label(Frame1, QStringLiteral("Label4"), amountCaption(Text1[3])), 2, 0);
    grid->addWidget(Text1[3], 2, 1);
    grid->addWidget(label(Frame1, QStringLiteral("Label5"), amountCaption(Text1[4])), 3, 0);
    grid->addWidget(Text1[4], 3, 1);
    COMBO1 = new QComboBox(Frame1);
    COMBO1->setObjectName(QStringLiteral("COMBO1"));
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // A hidden parallel list: COMBO1 holds the years and Combo2 the wages, index for index.
    Combo2->hide();
    grid->addWidget(label(Frame1, QStringLiteral("Label6"), QStringLiteral("退休年度")), 4, 0);
    grid->addWidget(COMBO1, 4, 1);
    grid->addWidget(label(Frame1, QStringLiteral("Label7"), QStringLiteral("社会在职职工月平均工资")), 4, 2);
    grid->addWidget(Text1[5], 4, 3);

    auto *Frame2 = frame(Frame1, QStringLiteral("Frame2"), QStringLiteral("计算"));
    auto *results = new QGridLayout(Frame2);
    Text2 = box(Frame2, QStringLiteral("Text2"));
    Text3 = box(Frame2, QStringLiteral("Text3"));
    Text4 = box(Frame2, QStringLiteral("Text4"));
    Text5 = box(Frame2, QStringLiteral("Text5"));
    Text7 = box(Frame2, QStringLiteral("Text7"));
    Text6 = box(Frame2, QStringLiteral("Text6"));
    // The six result boxes and the wage box are read-only and use the button colour as their
    // background.
    for (QLineEdit *e : {Text1[5], Text2, Text3, Text4, Text5, Text6, Text7}) {
        displayOnly(e);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        e->setPalette(p);
    }
    // With indent 1 the caption goes in column 1 and spans one column; with indent 0 it goes in
    // column 0 and spans two. Either way the box lands in column 2.
    struct Row { QLineEdit *box; const char *name, *caption, *tip; int indent; };
    const Row rows[] = {
        {Text2, "Label8", "基础养老金", "基础养老金 = 本市上年全市在职职工月平均工资的20%", 0},
        {Text3, "Label9", "个人帐户养老金", "个人帐户养老金 = 退休时个人帐户累计储存额/120", 0},
        {nullptr, "Label10", "过渡性养老金：", nullptr, 0},
        {Text4, "Label11", "工龄性养老金",
         "工龄性养老金 = 个人1992年底前的连续工龄 × 退休时上年全市在职社会月平均月工资 × 0.75 %", 1},
        {Text5, "Label12", "补贴性养老金",
         "补贴性养老金 = 个人1993至1997年底个人养老帐户储存额参照对照后的值（最低 120元，最高 264元）", 1},
        {Text7, "Label13", "国庆增资", "1999年10月以后退休人员每人每月增资80元", 0},
        {Text6, "Label14", "合计养老金：", nullptr, 0},
    };
    int r = 0;
    for (const Row &row : rows) {
        // Label10 and Label14 have no tip of their own, so they show kTransition.
        const QString tip = row.tip ? QString::fromUtf8(row.tip) : kTransition;
        results->addWidget(tipLabel(Frame2, QString::fromLatin1(row.name), QString::fromUtf8(row.caption), tip), r, row.indent,
                           1, 2 - row.indent);
        // Label10 only heads the two transition rows below it.
        if (row.box)
            results->addWidget(row.box, r, 2);
        ++r;
    }
    Command1 = button(Frame1, QStringLiteral("Command1"), QStringLiteral("退出"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Frame2, 1);
    bottom->addWidget(Command1, 0, Qt::AlignBottom);
    grid->addLayout(bottom, 5, 0, 1, 4);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);

    // Tab order runs through the entries and the combo only; Text1[5] and the results are skipped.
    setTabOrder(Text1[0], Text1[1]);
    setTabOrder(Text1[1], Text1[2]);
    setTabOrder(Text1[2], Text1[3]);
    setTabOrder(Text1[3], COMBO1);
    setTabOrder(COMBO1, Text1[4]);
    setTabOrder(Text1[4], Command1);

    for (int i = 0; i < 5; ++i)
        onEnter(Text1[i], [this, i] { Text1_KeyPress(i); });
    // Enter on the combo recomputes with the current year and moves the focus to the exit button.
    onEnter(COMBO1, [this] {
        refresh();
        Command1->setFocus();
    });
    connect(COMBO1, &QComboBox::currentIndexChanged, this, guardedSlot(this, [this] { COMBO1_Click(); }));
    exitButton(Command1);
}

void yljjsq::resetForm()
{
    for (QLineEdit *e : Text1)
        e->clear();
    for (QLineEdit *e : {Text2, Text3, Text4, Text5, Text6, Text7})
        e->clear();
    // Signals are blocked so that clearing does not run COMBO1_Click on an empty list. Combo2 is
    // cleared alongside to keep both lists the same length, and gl92 goes back to 0.
    COMBO1->blockSignals(true);
    COMBO1->clear();
    COMBO1->blockSignals(false);
    Combo2->clear();
    gl92 = 0;
    Text1[0]->setFocus();
}

void yljjsq::Form_Load()
{
    const QList<AverageWage> wages = readAverageWages(g_conn());
    // Both lists are filled with signals blocked, and COMBO1_Click is called once at the end
    // because setCurrentIndex emits nothing while blocked.
    COMBO1->blockSignals(true);
    for (const AverageWage &w : wages) {
        COMBO1->addItem(w.nd);
        Combo2->addItem(w.pjgz);
    }
    // defaultRetirementYear picks the starting index from the number of years read.
    COMBO1->setCurrentIndex(defaultRetirementYear(wages.size()));
    COMBO1->blockSignals(false);
    COMBO1_Click();
}

double yljjsq::wage() const
{
    // An empty combo gives index -1 and a wage of 0; otherwise the wage is Combo2's text at the
    // same index.
    const int i = COMBO1->currentIndex();
    return i < 0 ? 0 : boxValue(Combo2->itemText(i));
}

void yljjsq::COMBO1_Click()
{
    const int i = COMBO1->currentIndex();
    // The holiday raise comes from the year text, and from 0 when no year is chosen.
    Text7->setText(numberText(holidayRaise(i < 0 ? 0 : int(boxValue(COMBO1->itemText(i))))));
    Text1[5]->setText(i < 0 ? QString() : Combo2->itemText(i));
    Text2->setText(numberText(basePension(wage())));
    refresh();
}

void yljjsq::refresh()
{
    // Text4 is written before the total reads it, so the total includes the fresh service pension;
    // the other parts are taken as their boxes show them.
    Text4->setText(numberText(servicePension(gl92, wage())));
    Text6->setText(numberText(totalPension(boxValue(Text2->text()), boxValue(Text3->text()), boxValue(Text4->text()),
                                           boxValue(Text5->text()), boxValue(Text7->text()))));
}

void yljjsq::Text1_KeyPress(int index)
{
    switch (index) {
    case 0:
    // The number and name boxes only pass the focus on.
    case 1:
        Text1[index + 1]->setFocus();
        return;
    case 2:
        // A malformed YYMM entry leaves gl92 unchanged and the focus in the box.
        if (const std::optional<int> years = serviceYears92(Text1[2]->text())) {
            gl92 = *years;
            refresh();
            Text1[3]->setFocus();
        } else {
            notice(this, QStringLiteral("92年底前工龄输入不正确，应为 年年月月！"), kTip);
        }
        return;
    case 3:
        if (!typedAmountsOk(this, {Text1[3]}, kTip, Refused::NotComputed))
            return;
        // The 1993 to 1997 balance gives the subsidy pension.
        Text5->setText(numberText(subsidyPension(boxValue(Text1[3]->text()))));
        refresh();
        Text1[4]->setFocus();
        return;
    case 4:
        if (!typedAmountsOk(this, {Text1[4]}, kTip, Refused::NotComputed))
            return;
        // The balance at retirement gives the account pension, and then the focus moves to the
        // year.
        Text3->setText(numberText(accountPension(boxValue(Text1[4]->text()))));
        refresh();
        COMBO1->setFocus();
        return;
    default: return;
    }
}

} // namespace tas
