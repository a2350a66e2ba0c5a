/*
 * Lays out the public-institution pension window from two item tables, one framed panel each.
 * Every item row gets a number, a caption and then an amount entry box, a red result label or
 * nothing. Entry boxes are kept by name in m_boxes, and all but ZFJE also go in m_entries and the
 * tab order. Command1_Click checks the entries, reads them by name into an InstitutionPay, lets
 * institutionPension compute, and writes back the three subtotals, ZFJE and the monthly total.
 * resetForm puts "0" in every box, ZFJE included, and blanks the results.
 */
#include "calculators/windows/jgylj.h"

#include "calculators/pension.h"
#include "calculators/year_month.h"
#include "core/numbers.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

// The items of the two panels: number, caption, box (a result label's name for the
// subtotals, nothing for an empty row), and the group caption that starts there.
struct Item { int no; const char *caption; const char *box; const char *group; };

// Items 1 to 11 are the pay items Command1_Click reads by position, 13 and 14 are the percentages,
// and 15 is the first subtotal label.
const Item kLeft[] = {
    {1, "职务工资（或专业技术职务工资）", "ZWGZ", "按比例计法发离退休（职）费"},
    {2, "级别工资", "JBGZ", nullptr},     {3, "工人岗位工资", "GRGWGZ", nullptr}, {4, "技术等级工资", "JSDJGZ", nullptr},
    {5, "机关工人奖金", "JGGRJJ", nullptr}, {6, "职务（岗位）津贴", "ZWJT", nullptr}, {7, "事业单位津贴", "SYJT", nullptr},
    {8, "医疗保险补贴", "ELBT", nullptr}, {9, "保留八类地区工资补贴", "BLBT", nullptr}, {10, "警衔津贴", "JXJT", nullptr},
    {11, "地方生活补贴", "DFBT", nullptr}, {12, "", nullptr, nullptr},        {13, "按规定计发退休费比例%", "TXFBL", nullptr},
    {14, "优惠待遇增发比例%", "YHBL", nullptr}, {15, "小计", "xj1", nullptr},
};
// A group caption opens at items 16, 21, 25 and 28; item 28 has neither caption nor box and only
// starts the last group.
const Item kRight[] = {
    {16, "基础工资", "JCGZ", "全额计发离退休费"}, {17, "工龄工资", "GLGZ", nullptr}, {18, "教护龄津贴", "JHLJT", nullptr},
    {19, "", nullptr, nullptr},                 {20, "小计", "xj2", nullptr},
    {21, "物价补贴", "WJBT", "各项补贴"},         {22, "房贴", "FT", nullptr},     {23, "", nullptr, nullptr},
    {24, "小计", "xj3", nullptr},
    {25, "95年底累计个人缴费总额", "BXZE95", "新办法增发"}, {26, "增发比例%", "ZFBL", nullptr},
    {27, "增发金额", "ZFJE", nullptr},
    {28, "", nullptr, "享受待遇"},               {29, "交通费", "JTF", nullptr},  {30, "月养老金总额", "yljze", nullptr},
};

// Only these four names become red result labels instead of entry boxes; a null name matches none
// of them.
bool isResultLabel(const char *box)
{
    return box && (qstrcmp(box, "xj1") == 0 || qstrcmp(box, "xj2") == 0 || qstrcmp(box, "xj3") == 0 ||
                   qstrcmp(box, "yljze") == 0);
}

// A caption written top to bottom, one character a line.
QString vertical(const char *text)
{
    // A four-character group caption becomes four lines, which fits the narrow first column the
    // group label spans.
    const QString t = QString::fromUtf8(text);
    QStringList chars;
    for (QChar c : t)
        chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

} // namespace

jgylj::jgylj() : TasDialog(QStringLiteral("jgylj"))
{
    setWindowTitle(QStringLiteral("机关事业养老金"));
    auto *main = new QVBoxLayout(this);
    QLabel *heading = title(this, QStringLiteral("Label1"), QStringLiteral("养老金计算（机关事业）"));
    heading->setAlignment(Qt::AlignCenter);
    main->addWidget(heading);
    auto *panels = new QHBoxLayout;
    main->addLayout(panels);

    QList<QWidget *> order;
    // Counts groups across both panels, so the group labels are named group0 to group4, and the
    // right panel's header labels take the count the left panel leaves: head0_* on the left, then
    // head1_* on the right.
    int groupNo = 0;
    for (const auto *side : {&kLeft, &kRight}) {
        // The side is picked by comparing array addresses; both tables hold 15 items.
        const Item *items = side == &kLeft ? kLeft : kRight;
        const int count = side == &kLeft ? int(std::size(kLeft)) : int(std::size(kRight));
        auto *panel = frame(this, side == &kLeft ? QStringLiteral("Frame1") : QStringLiteral("Frame2"), QString());
        auto *grid = new QGridLayout(panel);
        grid->setVerticalSpacing(2);
        grid->addWidget(label(panel, QStringLiteral("head%1_1").arg(groupNo), QStringLiteral("序号")), 0, 1);
        grid->addWidget(label(panel, QStringLiteral("head%1_2").arg(groupNo), QStringLiteral("项目")), 0, 2);
        grid->addWidget(label(panel, QStringLiteral("head%1_3").arg(groupNo), QStringLiteral("金额(比例)")), 0, 3);
        int groupStart = -1;
        QString groupCaption;
        // Spans the open group caption from its first row down to the row before endRow. On the
        // right panel the first group starts at row 1 and is closed when row 6 opens the next one,
        // so it spans 5 rows.
        auto closeGroup = [&](int endRow) {
            // Rows before the first group caption have no group to close.
            if (groupStart < 0)
                return;
            QLabel *g = label(panel, QStringLiteral("group%1").arg(groupNo++), groupCaption);
            g->setAlignment(Qt::AlignCenter);
            g->setFrameShape(QFrame::Box);
            grid->addWidget(g, groupStart, 0, endRow - groupStart, 1);
        };
        for (int i = 0; i < count; ++i) {
            const Item &it = items[i];
            // Row 0 holds the headers, so item i sits on row i + 1.
            const int row = i + 1;
            if (it.group) {
                closeGroup(row);
                groupStart = row;
                groupCaption = vertical(it.group);
            }
            grid->addWidget(label(panel, QStringLiteral("no%1").arg(it.no), QString::number(it.no)), row, 1);
            grid->addWidget(label(panel, QStringLiteral("item%1").arg(it.no), QString::fromUtf8(it.caption)), row, 2);
            if (!it.box)
                continue;
            if (isResultLabel(it.box)) {
                QLabel *result = label(panel, QString::fromLatin1(it.box), QString());
                QPalette p = result->palette();
                p.setColor(QPalette::WindowText, Qt::red);
                result->setPalette(p);
                grid->addWidget(result, row, 3);
                (qstrcmp(it.box, "xj1") == 0 ? xj1 : qstrcmp(it.box, "xj2") == 0 ? xj2 : qstrcmp(it.box, "xj3") == 0 ? xj3 : yljze) = result;
                continue;
            }
            QLineEdit *e = box(panel, QString::fromLatin1(it.box));
            e->setFixedWidth(90);
            amountBox(e, QString::fromUtf8(it.caption));
            m_boxes.insert(e->objectName(), e);
            grid->addWidget(e, row, 3);
            // ZFJE is computed, so it is read-only and stays out of m_entries and the tab order.
            // It is still kept in m_boxes, so resetForm zeroes it and Command1_Click can write it.
            if (qstrcmp(it.box, "ZFJE") == 0) {
                displayOnly(e);
            } else {
                order << e;
                m_entries << e;
            }
        }
        // Closes the panel's last group at count + 1 so it reaches the last item row; on the right
        // that is rows 13 to 15.
        closeGroup(count + 1);
        panels->addWidget(panel);
    }

    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("计算"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    main->addLayout(buttons);
    order << Command1 << Command2;
    // Chains the entries in table order, left panel first, and ends with the two buttons.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    exitButton(Command2);
}

void jgylj::resetForm()
{
    for (QLineEdit *e : std::as_const(m_boxes))
        e->setText(QStringLiteral("0"));
    for (QLabel *l : {xj1, xj2, xj3, yljze})
        l->clear();
    m_boxes.value(QStringLiteral("ZWGZ"))->setFocus();
}

double jgylj::value(const char *box) const
{
    // Looks the box up by name and passes its text to boxValue, which drops all whitespace first;
    // the name must be one the tables created.
    return calculators::boxValue(m_boxes.value(QString::fromLatin1(box))->text());
}

void jgylj::Command1_Click()
{
    // A refused entry stops the computation here and leaves every result as it was.
    if (!typedAmountsOk(this, m_entries, QStringLiteral("提示"), Refused::NotComputed))
        return;
    calculators::InstitutionPay p;
    // These names must follow items 1 to 11 of kLeft, since p.items takes them by position.
    const char *items[] = {"ZWGZ", "JBGZ", "GRGWGZ", "JSDJGZ", "JGGRJJ", "ZWJT", "SYJT", "ELBT", "BLBT", "JXJT", "DFBT"};
    for (int i = 0; i < 11; ++i)
        p.items[i] = value(items[i]);
    p.pensionPercent = value("TXFBL");
    p.favourPercent = value("YHBL");
    p.basicWage = value("JCGZ");
    p.serviceWage = value("GLGZ");
    p.teachingAllowance = value("JHLJT");
    p.priceSubsidy = value("WJBT");
    p.housingSubsidy = value("FT");
    p.contributions95 = value("BXZE95");
    p.increasePercent = value("ZFBL");
    p.travel = value("JTF");
    const calculators::InstitutionPension r = calculators::institutionPension(p);
    xj1->setText(numberText(r.xj1));
    xj2->setText(numberText(r.xj2));
    xj3->setText(numberText(r.xj3));
    m_boxes.value(QStringLiteral("ZFJE"))->setText(numberText(r.zfje));
    yljze->setText(numberText(r.yljze));
}

} // namespace tas
