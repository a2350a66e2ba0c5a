/*
 * A dialog that computes an employee's back payments of pension, medical and unemployment
 * insurance, and saves the totals. The first tab takes the unit, the staff number, three
 * year-month ranges and the yearly bases; each base is limited and copied into the unit
 * average-wage boxes. Tabs 1 to 3 compute their kind when selected and fill labels that m_results
 * finds by object name. A successful computation sets the kind's flag bz1, bz2 or bz3 to 9 and
 * keeps its KindResult. An edit of any input clears all three flags, and saving needs all three
 * set and a passing database check.
 */
#include "calculators/windows/bjjsq.h"

#include "calculators/amounts.h"
#include "calculators/back_payment_save.h"
#include "calculators/year_month.h"
#include "db/db.h"
#include "reference/units.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"
#include "ui/unit_pair.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using calculators::Kind;

namespace {

const QString kTip = QStringLiteral("提示");
const QString kNotComputed = QStringLiteral("该人员补缴数据未经计算，先计算！");

// Prefixes the messages of compute; a value outside the three kinds gives an empty string.
QString kindName(Kind k)
{
    switch (k) {
    case Kind::Pension: return QStringLiteral("养保");
    case Kind::Medical: return QStringLiteral("医保");
    case Kind::Unemployment: return QStringLiteral("失保");
    }
    return {};
}

QLineEdit *greyBox(QWidget *parent, const QString &name, int maxLength = 0)
{
    QLineEdit *b = box(parent, name, maxLength);
    tintBox(b, QColor(224, 224, 224));
    return b;
}

struct TabDesign {
    Kind kind;
    const char *caption;
    const char *employerHeader[2]; // control name, caption
    const char *employeeHeader[2];
    const char *employerTotal[3];  // caption label, its caption, total label
    const char *employeeTotal[3];
};

// tabDesign indexes this array by int(Kind), so its rows must follow the enum's order: pension,
// medical, unemployment.
const TabDesign kTabs[] = {
    {Kind::Pension, "养老保险补缴计算", {"Label8", "(单位）起止年月  工资  月数  比率    总额"},
     {"Label6", "(个人）起止年月  工资  月数  比率    总额"}, {"Label7", "养老单位补缴总额：", "l_yldw"},
     {"Label14", "养老个人补缴总额：", "l_ylgr"}},
    {Kind::Medical, "医疗保险补缴计算", {"Label10", "（单位）起止年月  工资  月数  比率 总额"},
     {"Label11", "（个人）起止年月  工资  月数  比率    总额"}, {"Label16", "医疗单位补缴总额：", "l_eldw"},
     {"Label15", "医疗个人补缴总额：", "l_elgr"}},
    {Kind::Unemployment, "失业保险补缴计算", {"Label12", "（单位）起止年月  工资  月数  比率 总额"},
     {"Label13", "（个人）起止年月  工资  月数  比率  总额"}, {"Label19", "失业单位补缴总额：", "l_sydw"},
     {"Label20", "失业个人补缴总额：", "l_sygr"}},
};

const TabDesign &tabDesign(Kind k)
{
    return kTabs[int(k)];
}

} // namespace

bjjsq::bjjsq() : TasDialog(QStringLiteral("bjjsq"))
{
    setWindowTitle(QString());
    resize(709, 505);

    QLabel *Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("个人补缴社会保险费计算器"));
    QFont titleFont(QStringLiteral("仿宋_GB2312"));
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    QPalette titlePalette = Label1->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(128, 128, 255));
    Label1->setPalette(titlePalette);
    Label1->setAlignment(Qt::AlignCenter);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Tab 0: every input.
    auto *tab0 = new QWidget;
    auto *Frame1 = frame(tab0, QStringLiteral("Frame1"), QString());
    auto *top = new QGridLayout;
    // The pair links the code box to the name box, looking up names through reference::unitName;
    // m_unit owns it for the dialog's lifetime.
    m_unit = std::make_unique<UnitCodePair>(Frame1, reference::unitName);
    TextDWBM = m_unit->code();
    TextDWBM->setObjectName(QStringLiteral("TextDWBM"));
    TEXTDWMC = m_unit->name();
    TEXTDWMC->setObjectName(QStringLiteral("TEXTDWMC"));
    top->addWidget(label(Frame1, QStringLiteral("Label18"), QStringLiteral("单位编码")), 0, 0);
    top->addWidget(TextDWBM, 0, 1);
    top->addWidget(TEXTDWMC, 0, 2, 1, 3);
    Text1[0] = greyBox(Frame1, element("Text1", 0));
    Text1[1] = greyBox(Frame1, element("Text1", 1));
    keyBox(Text1[0]); // a staff number typed with blanks around it names the same employee
    top->addWidget(label(Frame1, QStringLiteral("Label4"), QStringLiteral("工号")), 1, 0);
    top->addWidget(Text1[0], 1, 1);
    top->addWidget(label(Frame1, QStringLiteral("Label5"), QStringLiteral("姓名")), 1, 2);
    top->addWidget(Text1[1], 1, 3, 1, 2);
    TextDWBM->setFixedWidth(90);
    Text1[0]->setFixedWidth(160);
    Text1[1]->setFixedWidth(160);
    top->setColumnStretch(5, 1);

    auto *Frame2 = frame(Frame1, QStringLiteral("Frame2"), QStringLiteral("补缴起止年月"));
    auto *ranges = new QGridLayout(Frame2);
    struct RangeRow { QLineEdit **boxes; const char *name; int startLabel, endLabel; const char *start, *end; };
    // Each row holds its box pair, its name stem and the element numbers of its two Label2
    // captions; those numbers are not consecutive, for example medical uses 2 and 4.
    const RangeRow rangeRows[] = {
        {TextYL, "TextYL", 0, 1, "养保起始年月", "养保终止年月"},
        {TextEL, "TextEL", 2, 4, "医保起始年月", "医保终止年月"},
        {TextSY, "TextSY", 3, 5, "失保起始年月", "失保终止年月"},
    };
    int row = 0;
    for (const RangeRow &r : rangeRows) {
        for (int i = 0; i < 2; ++i) {
            // Six characters hold a YYYYMM year-month.
            r.boxes[i] = box(Frame2, element(r.name, i), 6);
            numberBox(r.boxes[i]);
            const int labelNo = i == 0 ? r.startLabel : r.endLabel;
            ranges->addWidget(label(Frame2, element("Label2", labelNo), QString::fromUtf8(i == 0 ? r.start : r.end)), row, i * 2);
            r.boxes[i]->setFixedWidth(90);
            ranges->addWidget(r.boxes[i], row, i * 2 + 1);
        }
        ++row;
    }

    ranges->setColumnStretch(4, 1);
    auto *Frame3 = frame(Frame1, QStringLiteral("Frame3"), QStringLiteral("缴费基数（个人）"));
    auto *bases = new QGridLayout(Frame3);
    constexpr int kPerRow = 6;
    // Text9 is indexed 3 to 13 so that index plus 1990 is the contribution year: 3 is 1993, 13 is
    // 2003. Only box 3 gets a length limit of 6.
    for (int k = 3; k <= 13; ++k) {
        Text9[k] = greyBox(Frame3, element("Text9", k), k == 3 ? 6 : 0);
        // (90 + k) % 100 with two zero-padded digits gives the caption: k 3 gives 93年, k 10 gives
        // 00年, k 13 gives 03年.
        const QString year = QStringLiteral("%1年").arg((90 + k) % 100, 2, 10, QLatin1Char('0'));
        amountBox(Text9[k], year + Frame3->title());
        const int i = k - 3;
        // Six bases per row: k 9 (i 6) starts the second row at column 0.
        bases->addWidget(label(Frame3, element("Label3", k), year), i / kPerRow, (i % kPerRow) * 2);
        bases->addWidget(Text9[k], i / kPerRow, (i % kPerRow) * 2 + 1);
    }
    bases->addWidget(label(Frame3, QStringLiteral("Label9"), QStringLiteral("平均工资（单位）")), 2, 0, 1, 4);
    const char *wageCaptions[calculators::kWageBoxes] = {"93年", "94年", "95年", "96年", "97年", "98年",
                                                         "99年", "00年1-3月", "01年", "02年", "03年", "00年4-12月"};
    // Shown in calendar order: 2000's two boxes side by side.
    const int wageOrder[calculators::kWageBoxes] = {0, 1, 2, 3, 4, 5, 6, 7, calculators::kWage2000AprDec, 8, 9, 10};
    // Textd is indexed by wage index j, while the grid follows display position n from wageOrder.
    // This places the April-December 2000 box right after the January-March one, while both keep
    // their own index.
    for (int n = 0; n < calculators::kWageBoxes; ++n) {
        const int j = wageOrder[n];
        // The control element number comes from wageBoxElement, and its caption label is numbered
        // 20 above it.
        const int element = calculators::wageBoxElement(j);
        Textd[j] = greyBox(Frame3, controls::element("Textd", element));
        displayOnly(Textd[j]);
        bases->addWidget(label(Frame3, controls::element("Label3", 20 + element), QString::fromUtf8(wageCaptions[j])),
                         3 + n / kPerRow, (n % kPerRow) * 2);
        bases->addWidget(Textd[j], 3 + n / kPerRow, (n % kPerRow) * 2 + 1);
    }

    Command1 = button(Frame1, QStringLiteral("Command1"), QStringLiteral("存盘"));
    Command2 = button(Frame1, QStringLiteral("Command2"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *frame1Layout = new QVBoxLayout(Frame1);
    frame1Layout->addLayout(top);
    frame1Layout->addWidget(Frame2);
    frame1Layout->addWidget(Frame3);
    frame1Layout->addLayout(buttons);
    auto *tab0Layout = new QVBoxLayout(tab0);
    tab0Layout->setContentsMargins(4, 4, 4, 4);
    tab0Layout->addWidget(Frame1);
    SSTab1->addTab(tab0, QStringLiteral("补缴基本数据输入"));

    // Tabs 1 to 3: one caption line per period, employer and employee side by side.
    for (const TabDesign &d : kTabs) {
        auto *tab = new QWidget;
        auto *grid = new QGridLayout(tab);
        grid->setVerticalSpacing(2);
        grid->addWidget(label(tab, QString::fromUtf8(d.employerHeader[0]), QString::fromUtf8(d.employerHeader[1])), 0, 0, 1, 2);
        grid->addWidget(label(tab, QString::fromUtf8(d.employeeHeader[0]), QString::fromUtf8(d.employeeHeader[1])), 0, 2, 1, 2);
        const calculators::KindTable &t = calculators::kindTable(d.kind);
        for (int side = 0; side < 2; ++side) {
            const QList<calculators::Period> &periods = side == 0 ? t.employer : t.employee;
            for (int i = 0; i < periods.size(); ++i) {
                // Each period label uses its label text as both object name and first caption.
                // m_results maps that name to the label, and showResult and resetForm look it up
                // by the same key.
                QLabel *l = label(tab, periods[i].label, periods[i].label);
                m_results.insert(periods[i].label, l);
                grid->addWidget(l, 1 + i, side * 2, 1, 2);
            }
        }
        // Period rows start at row 1, so the totals stay below them only while a side has at most
        // 14 periods.
        const int totals = 15;
        for (int side = 0; side < 2; ++side) {
            const char *const *tot = side == 0 ? d.employerTotal : d.employeeTotal;
            grid->addWidget(label(tab, QString::fromUtf8(tot[0]), QString::fromUtf8(tot[1])), totals, side * 2, Qt::AlignRight);
            QLabel *total = label(tab, QString::fromUtf8(tot[2]), QString());
            m_results.insert(total->objectName(), total);
            grid->addWidget(total, totals, side * 2 + 1);
        }
        grid->setRowStretch(totals + 1, 1);
        if (d.kind == Kind::Pension) {
            // The hidden nd box receives the settlement year when the pension is computed.
            nd = box(tab, QStringLiteral("nd"));
            nd->hide();
            QLabel *Label17 = label(tab, QStringLiteral("Label17"), QStringLiteral("s032 不可见"));
            Label17->hide();
        }
        SSTab1->addTab(tab, QString::fromUtf8(d.caption));
    }

    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(SSTab1, 1);

    // The Enter chain of the first tab.
    onEnter(TextDWBM, [this] { Textdwbm_KeyPress(); });
    onEnter(Text1[0], [this] { Text1_KeyPress(); });
    enterMovesTo(Text1[1], TextYL[0]);
    // Each of the six range boxes runs rangeKeyPress with its kind and its Start or End index.
    for (Kind k : {Kind::Pension, Kind::Medical, Kind::Unemployment})
        for (int i = 0; i < 2; ++i)
            onEnter(rangeBoxes(k)[i], [this, k, i] { rangeKeyPress(k, i); });
    // Leaving the last range box enables the bases those ranges need.
    onFocusLeft(TextSY[1], [this] { TextSY_LostFocus(); });
    for (int k = 3; k <= 13; ++k) {
        // The box index plus 1990 is the year handed on.
        onEnter(Text9[k], [this, k] { Text9_KeyPress(1990 + k); });
        // A base changed and left with the mouse or Tab is limited and copied as on
        // Enter; a box left unchanged changes nothing (and so clears no computation).
        onFocusLeft(Text9[k], [this, k] {
            if (Text9[k]->isModified())
                applyBase(1990 + k);
        });
    }
    // The tab strip takes no focus: Tab and Shift+Tab walk the boxes and buttons only
    // (a strip that handed the focus on to a box trapped Shift+Tab between the strip
    // and the first boxes). Ctrl+Tab changes the tab from any box.
    SSTab1->tabBar()->setFocusPolicy(Qt::NoFocus);

    // Any edit of an input invalidates the computed totals.
    QList<QLineEdit *> inputs{TextDWBM, Text1[0]};
    // The name box is left out, so editing the name keeps the computed totals.
    for (QLineEdit **pair : {TextYL, TextEL, TextSY})
        inputs << pair[0] << pair[1];
    for (int k = 3; k <= 13; ++k)
        inputs << Text9[k];
    for (QLineEdit *e : inputs)
        connect(e, &QLineEdit::textChanged, this, guardedSlot(this, [this] { clearFlags(); }));

    // Selecting a tab runs its computation; resetForm and basesOk block these signals when they
    // switch tabs themselves.
    connect(SSTab1, &QTabWidget::currentChanged, this, guardedSlot(this, [this](int tab) { SSTab1_Click(tab); }));
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
    setTabOrder(TextDWBM, Text1[0]);
}

void bjjsq::resetForm()
{
    // Blocking the signals stops the return to tab 0 from running SSTab1_Click and moving the
    // focus.
    SSTab1->blockSignals(true);
    SSTab1->setCurrentIndex(0);
    SSTab1->blockSignals(false);
    m_unit->reset();
    for (QLineEdit *e : {Text1[0], Text1[1], TextYL[0], TextYL[1], TextEL[0], TextEL[1], TextSY[0], TextSY[1], nd})
        e->clear();
    for (int k = 3; k <= 13; ++k) {
        Text9[k]->clear();
        // Marked unmodified so that leaving the emptied box applies nothing.
        Text9[k]->setModified(false);
        // Box 12 (2002) starts disabled and the others enabled; TextSY_LostFocus later sets boxes
        // 3 to 12 from the ranges.
        Text9[k]->setEnabled(k != 12);
    }
    for (QLineEdit *e : Textd)
        e->clear();
    for (QLabel *l : std::as_const(m_results))
        l->setText(l->objectName().startsWith(QLatin1String("l_")) ? QString() : l->objectName());
    TextDWBM->setFocus();
}

void bjjsq::Form_Load()
{
    clearFlags();
    m_pension = m_medical = m_unemployment = {};
}

void bjjsq::clearFlags()
{
    bz1 = bz2 = bz3 = 0;
}

QLineEdit *const *bjjsq::rangeBoxes(Kind kind) const
{
    switch (kind) {
    case Kind::Pension: return TextYL;
    case Kind::Medical: return TextEL;
    case Kind::Unemployment: return TextSY;
    }
    // A value outside the three kinds falls back to the pension boxes.
    return TextYL;
}

void bjjsq::Textdwbm_KeyPress()
{
    m_unit->lookUp(Text1[0]);
}

void bjjsq::Text1_KeyPress()
{
    const calculators::EmployeeFound f = calculators::findEmployeeName(g_conn(), Text1[0]->text(), TextDWBM->text());
    // Only a single match fills the name. Several matches clear it without a message, and no match
    // clears it and warns. The focus goes to the name box in every case.
    if (f.rows == 1) {
        Text1[1]->setText(f.xm);
    } else {
        Text1[1]->clear();
        if (f.rows == 0)
            notice(this, QStringLiteral("此工号人员不存在！"), QStringLiteral("查找...."));
    }
    Text1[1]->setFocus();
}

void bjjsq::rangeKeyPress(Kind kind, int index)
{
    QLineEdit *const *boxes = rangeBoxes(kind);
    QLineEdit *box = boxes[index];
    // A text that nyok rejects leaves the focus where it is, with no message.
    if (!calculators::nyok(box->text()))
        return;
    // Year-months are compared as strings; at six digits this orders them as dates, for example
    // "199812" < "199901".
    const QString s = boxes[Start]->text().trimmed();
    if (index == Start) {
        const QString &first = calculators::kindTable(kind).insuranceStart;
        // A medical or unemployment start before its insurance start is replaced by that start,
        // and an empty box passes. The pension start has no lower bound here.
        if (kind != Kind::Pension && !(s >= first || box->text().isEmpty())) {
            const QString text = kind == Kind::Medical ? QStringLiteral("医保起始年月小于 医保起始执行年月2000年12月！")
                                                       : QStringLiteral("失业保险起始年月小于 失保起始执行年月1998年10月！");
            notice(this, text, kTip);
            box->setText(first);
            return;
        }
        boxes[End]->setFocus();
        return;
    }
    // An empty end compares below any typed start, so it also draws this message and keeps the
    // focus.
    if (boxes[End]->text().trimmed() < s) {
        notice(this, QStringLiteral("终止年月太小！"), kTip);
        return;
    }
    switch (kind) {
    case Kind::Pension: TextEL[Start]->setFocus(); break;
    case Kind::Medical: TextSY[Start]->setFocus(); break;
    // For unemployment the focus goes back to its own start box rather than onward.
    case Kind::Unemployment: TextSY[Start]->setFocus(); break;
    }
}

void bjjsq::TextSY_LostFocus()
{
    const calculators::BaseBoxes b = calculators::baseBoxes(TextYL[0]->text(), TextYL[1]->text(), TextEL[0]->text(),
                                                           TextEL[1]->text(), TextSY[0]->text(), TextSY[1]->text());
    // Only boxes 3 to 12 follow the ranges; box 13 (2003) keeps its state.
    for (int k = 3; k <= 12; ++k)
        Text9[k]->setEnabled(b.enabled[size_t(k - 3)]);
    // Shift+Tab goes back to the range boxes and stays there: moving on to the first
    // base would leave every box above unreachable from the keyboard.
    if (b.focusYear && focusReason() != Qt::BacktabFocusReason)
        Text9[b.focusYear - 1990]->setFocus();
}

void bjjsq::applyBase(int year)
{
    QLineEdit *box = Text9[year - 1990];
    if (!typedAmountWarning({}, box->text()).isEmpty())
        return; // no number: neither limited nor copied; Enter and the tabs name it
    // enterBase returns the limited text and the wage boxes to fill, given as Textd indexes with
    // their texts.
    const calculators::BaseEntry e = calculators::enterBase(year, box->text());
    for (const auto &[wage, text] : e.wages)
        Textd[wage]->setText(text);
    box->setText(e.limited);
    // Marked unmodified so that leaving the box afterwards does not apply it a second time.
    box->setModified(false);
}

void bjjsq::Text9_KeyPress(int year)
{
    // A base that is not a number stops here with the refusal message, and the focus stays.
    if (!typedAmountsOk(this, {Text9[year - 1990]}, kTip, Refused::NotComputed))
        return;
    applyBase(year); // Enter always applies, also to an unchanged text
    // Enter moves to the next enabled year. After 2003 (next is 14) or before a disabled year, it
    // reports the bases complete.
    const int next = year - 1990 + 1;
    if (next <= 13 && Text9[next]->isEnabled()) {
        Text9[next]->setFocus();
        return;
    }
    notice(this, QStringLiteral("基数已输入完成！"), kTip);
}

calculators::BackPaymentInputs bjjsq::inputs() const
{
    calculators::BackPaymentInputs in;
    // bases[0] to bases[10] hold 1993 to 2003, and wages follow Textd's index order; each is read
    // through boxValue.
    for (int k = 3; k <= 13; ++k)
        in.bases[size_t(k - 3)] = calculators::boxValue(Text9[k]->text());
    for (int j = 0; j < calculators::kWageBoxes; ++j)
        in.wages[size_t(j)] = calculators::boxValue(Textd[j]->text());
    return in;
}

void bjjsq::SSTab1_Click(int tab)
{
    switch (tab) {
    // Tab 0 only returns the focus to the staff number.
    case 0: Text1[0]->setFocus(); break;
    case 1: compute(Kind::Pension); break;
    case 2: compute(Kind::Medical); break;
    case 3: compute(Kind::Unemployment); break;
    default: break;
    }
}

void bjjsq::compute(Kind kind)
{
    int &flag = kind == Kind::Pension ? bz1 : kind == Kind::Medical ? bz2 : bz3;
    calculators::KindResult &result = kind == Kind::Pension ? m_pension : kind == Kind::Medical ? m_medical : m_unemployment;
    // The kind's flag, result and labels are cleared first, so any refusal below leaves the kind
    // uncomputed, and Command1_Click will not save.
    flag = 0;
    result = {};
    showResult(kind, nullptr);
    if (!basesOk(Refused::NotComputed))
        return;
    QLineEdit *const *boxes = rangeBoxes(kind);
    const QString name = kindName(kind);
    switch (calculators::checkRange(boxes[Start]->text(), boxes[End]->text())) {
    case calculators::RangeProblem::BadStart:
        notice(this, name + QStringLiteral("起始年月输入不正确，应为空或 199301 至 200312 的年月！"), kTip);
        return;
    case calculators::RangeProblem::BadEnd:
        notice(this, name + QStringLiteral("终止年月输入不正确，应为空或 199301 至 200312 的年月！"), kTip);
        return;
    case calculators::RangeProblem::EndBeforeStart:
        notice(this, name + QStringLiteral("终止年月太小！"), kTip);
        return;
    case calculators::RangeProblem::None: break;
    }
    // A nonzero year is the first year the range needs whose base is missing.
    if (const int missing = calculators::yearWithoutBase(kind, boxes[Start]->text(), boxes[End]->text(), inputs())) {
        notice(this, name + QStringLiteral("补缴用到 %1 年度的缴费基数，该基数没有输入，不能计算！").arg(missing), kTip);
        return;
    }
    QString year;
    // Only the pension computation reads the settlement year; the other kinds pass an empty
    // string.
    if (kind == Kind::Pension) {
        const std::optional<QString> y = calculators::settlementYear(g_conn());
        if (!y) {
            notice(this, QStringLiteral("系统参数中没有当前年度（nd），不能计算养老保险补缴！"), kTip);
            return;
        }
        year = *y;
        nd->setText(year);
    }
    result = calculators::computeKind(kind, boxes[Start]->text(), boxes[End]->text(), inputs(), year);
    // 9 marks the kind as computed; Command1_Click requires every flag above 1.
    flag = 9;
    showResult(kind, &result);
}

// With a null result, every period label and both totals go blank. Otherwise line i of each side
// fills period label i, so computeKind must return at least as many lines as kindTable has
// periods.
void bjjsq::showResult(Kind kind, const calculators::KindResult *r)
{
    const TabDesign &d = tabDesign(kind);
    const calculators::KindTable &t = calculators::kindTable(kind);
    for (int side = 0; side < 2; ++side) {
        const QList<calculators::Period> &periods = side == 0 ? t.employer : t.employee;
        for (int i = 0; i < periods.size(); ++i) {
            const QList<calculators::PeriodLine> *lines = r ? (side == 0 ? &r->employer : &r->employee) : nullptr;
            m_results.value(periods[i].label)->setText(lines ? lines->at(i).caption : QString());
        }
    }
    m_results.value(QString::fromUtf8(d.employerTotal[2]))->setText(r ? calculators::totalNumber(r->employerTotal) : QString());
    m_results.value(QString::fromUtf8(d.employeeTotal[2]))->setText(r ? calculators::totalNumber(r->employeeTotal) : QString());
}

bool bjjsq::basesOk(Refused what)
{
    QList<QLineEdit *> bases;
    for (int k = 3; k <= 13; ++k)
        bases << Text9[k];
    // The tab is switched to 0 before typedAmountsOk shows its message, with SSTab1's signals
    // blocked so the switch starts no computation.
    for (QLineEdit *b : std::as_const(bases))
        if (!typedAmountWarning({}, b->text()).isEmpty()) {
            // The box is named on the input tab, where it can be corrected.
            const QSignalBlocker quiet(SSTab1);
            SSTab1->setCurrentIndex(0);
            break;
        }
    return typedAmountsOk(this, bases, kTip, what);
}

void bjjsq::Command1_Click()
{
    if (!basesOk(Refused::NotSaved))
        return;
    // Both the staff number and the name must be filled, and all three kinds computed since the
    // last input edit.
    if (Text1[1]->text().isEmpty() || Text1[0]->text().isEmpty() || bz3 <= 1 || bz2 <= 1 || bz1 <= 1) {
        notice(this, kNotComputed, kTip);
        return;
    }
    const QString gh = Text1[0]->text(), dwbm = TextDWBM->text();
    const calculators::SaveCheck check = calculators::checkBackPaymentSave(g_conn(), gh, dwbm);
    switch (check.refusal) {
    case calculators::SaveRefusal::NoEmployee:
        notice(this, QStringLiteral("此工号人员不存在！不能存盘。"), kTip);
        return;
    case calculators::SaveRefusal::SeveralEmployees:
        notice(this, QStringLiteral("该单位中此工号的人员不止一个！不能存盘。"), kTip);
        return;
    case calculators::SaveRefusal::NoUnit:
        notice(this, QStringLiteral("没有该单位！不能存盘。"), kTip);
        return;
    case calculators::SaveRefusal::NoPeriod:
        notice(this, QStringLiteral("系统参数中没有当前年月（ny），不能存盘！"), kTip);
        return;
    case calculators::SaveRefusal::None: break;
    }
    // Only a row that already holds amounts needs confirmation; declining leaves it untouched.
    if (check.replacesAmounts &&
        !question(this, QStringLiteral("该人员本月已有补缴记录，是否用本次计算结果替换？"), kTip))
        return;
    calculators::BackPaymentTotals t;
    t.pensionMonths = m_pension.employeeMonths;
    // The account credit is passed separately; saveBackPayment adds the employee's pension total
    // to it for the account column.
    t.accountCredit = m_pension.accountTotal;
    t.pensionEmployee = m_pension.employeeTotal;
    t.pensionEmployer = m_pension.employerTotal;
    t.settlementMonths = m_pension.settlementMonths;
    t.medicalEmployee = m_medical.employeeTotal;
    t.medicalEmployer = m_medical.employerTotal;
    t.unemploymentEmployee = m_unemployment.employeeTotal;
    t.unemploymentEmployer = m_unemployment.employerTotal;
    // An exception from the write skips both the message and inputSaved.
    calculators::saveBackPayment(g_conn(), gh, dwbm, Text1[1]->text(), t);
    notice(this, QStringLiteral("该人员补缴数据已保存，正式生效 请在 变更结算 中进行 补缴  运算！"), kTip);
    inputSaved();
}

} // namespace tas
