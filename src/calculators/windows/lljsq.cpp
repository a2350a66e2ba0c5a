/*
 * Builds the account interest window with one row per entry of interestYears(). Each row has a
 * base box and a months box in Text1 (base at 2k, months at 2k + 1), three amount boxes in a[k]
 * and three result boxes in x[k] on the right. Enter in a base box fills that row's amounts
 * through yearAmounts. Enter in a months box caps the months and moves to the next year's base. A
 * rate option fills rates and clears the results. com_Click feeds every row, results included, to
 * computeAccount and writes back the cumulative months, the employee part and the total.
 */
#include "calculators/windows/lljsq.h"

#include "calculators/account_interest.h"
#include "calculators/year_month.h"
#include "core/numbers.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "ui/number_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

namespace {

const QString kWarning = QStringLiteral("警告");

// Gives two digits of the year with a leading zero, so 1998 gives "98" and 2002 gives "02"; these
// build box names such as a981 and x023.
QString yy(int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); }

// A result box holds a number or nothing.
bool numberOrEmpty(const QString &text)
{
    // Blank or whitespace-only text passes as empty; any other text must convert to a double once
    // trimmed, so "12.5" passes and "12a" does not.
    const QString t = text.trimmed();
    bool ok = t.isEmpty();
    if (!ok)
        t.toDouble(&ok);
    return ok;
}

} // namespace

lljsq::lljsq() : TasDialog(QStringLiteral("lljsq"))
{
    setWindowTitle(QStringLiteral("帐户历年利息计算"));
    const auto &years = calculators::interestYears();

    auto *Frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("利率选择"));
    auto *options = new QHBoxLayout(Frame1);
    Option1[0] = new QRadioButton(QStringLiteral("按社保利率计算"), Frame1);
    Option1[1] = new QRadioButton(QStringLiteral("不记利率"), Frame1);
    for (int i = 0; i < 2; ++i) {
        Option1[i]->setObjectName(element("Option1", i));
        options->addWidget(Option1[i]);
        connect(Option1[i], &QRadioButton::clicked, this, guardedSlot(this, [this, i] { Option1_Click(i); }));
    }
    options->addStretch();

    auto *Frame2 = frame(this, QStringLiteral("Frame2"), QString());
    auto *grid = new QGridLayout(Frame2);
    auto *Frame3 = frame(Frame2, QStringLiteral("Frame3"), QStringLiteral("个人帐户记帐"));
    auto *results = new QGridLayout(Frame3);
    // Pairs of object name and caption. The captions at 1 and 3 also title the base and months
    // boxes, and those at 5, 7 and 9 title the three amount boxes.
    const char *headers[] = {"Label3", "缴费基数", "Label8", "缴费月", "Label4", "个人缴费额", "Label5", "基数结帐额",
                             "Label6", "社会结帐额"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(label(Frame2, QString::fromLatin1(headers[2 * c]), QString::fromUtf8(headers[2 * c + 1])), 0, c + 1);
    const char *resultHeaders[] = {"Label7", "月数", "Label9", "个人", "Label10", "总额"};
    for (int c = 0; c < 3; ++c)
        results->addWidget(label(Frame3, QString::fromLatin1(resultHeaders[2 * c]), QString::fromUtf8(resultHeaders[2 * c + 1])), 0, c);
    for (int k = 0; k < calculators::kInterestYears; ++k) {
        const int year = years[size_t(k)].year;
        // The first year's caption is Label1. Years at index 1 to 8 take Label2 elements 0 to 7,
        // and index 9 takes element 9.
        const QString name = k == 0 ? QStringLiteral("Label1") : element("Label2", k == 9 ? 9 : k - 1);
        QLabel *caption = label(Frame2, name, QStringLiteral("%1年").arg(year));
        caption->setToolTip(QString::fromUtf8(years[size_t(k)].tooltip));
        grid->addWidget(caption, k + 1, 0);
        for (int i = 0; i < 2; ++i) {
            Text1[2 * k + i] = box(Frame2, element("Text1", 2 * k + i));
            tintBox(Text1[2 * k + i], QColor(224, 224, 224));
            Text1[2 * k + i]->setFixedWidth(i == 0 ? 80 : 50);
            // The box caption joins the year caption and its header, so a 1995 row gives
            // 1995年缴费基数.
            amountBox(Text1[2 * k + i], caption->text() + QString::fromUtf8(headers[2 * i + 1]));
            grid->addWidget(Text1[2 * k + i], k + 1, 1 + i);
        }
        for (int i = 0; i < 3; ++i) {
            a[k][i] = box(Frame2, QStringLiteral("a%1%2").arg(yy(year)).arg(i + 1));
            a[k][i]->setFixedWidth(80);
            amountBox(a[k][i], caption->text() + QString::fromUtf8(headers[2 * i + 5]));
            grid->addWidget(a[k][i], k + 1, 3 + i);
            x[k][i] = box(Frame3, QStringLiteral("x%1%2").arg(yy(year)).arg(i + 1));
            x[k][i]->setFixedWidth(i == 0 ? 50 : 90);
            numberBox(x[k][i]);
            tintBox(x[k][i], QColor(204, 230, 255));
            results->addWidget(x[k][i], k + 1, i);
        }
        // From 1998 on the social amount box cannot be edited, but baseKeyPress still fills it and
        // com_Click still reads it.
        if (year >= 1998)
            a[k][2]->setEnabled(false);
    }
    // The account frame sits right of the entries and spans the header row and every year row.
    grid->addWidget(Frame3, 0, 6, calculators::kInterestYears + 1, 1);

    com = button(this, QStringLiteral("com"), QStringLiteral("计算"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(com);
    buttons->addWidget(Command1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addWidget(Frame2);
    main->addLayout(buttons);

    for (int k = 0; k < calculators::kInterestYears; ++k) {
        onEnter(Text1[2 * k], [this, k] { baseKeyPress(k); });
        onEnter(Text1[2 * k + 1], [this, k] { monthsKeyPress(k); });
    }
    connect(com, &QPushButton::clicked, this, guardedSlot(this, [this] { com_Click(); }));
    exitButton(Command1);
}

void lljsq::resetForm()
{
    rates = {};
    // Qt does not let a checked auto-exclusive radio button be unchecked on its own, so
    // exclusivity is lifted while both buttons are cleared. With rates zeroed, no rate set is
    // chosen.
    for (QRadioButton *o : Option1) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    for (QLineEdit *e : Text1)
        e->clear();
    for (int k = 0; k < calculators::kInterestYears; ++k)
        for (int i = 0; i < 3; ++i) {
            a[k][i]->clear();
            x[k][i]->clear();
        }
    Text1[0]->setFocus();
}

// year is the row index, not a calendar year; a refused base leaves that row's amounts as they
// were.
void lljsq::baseKeyPress(int year)
{
    if (!typedAmountsOk(this, {Text1[2 * year]}, kWarning, Refused::NotComputed))
        return;
    const calculators::YearAmounts amounts = calculators::yearAmounts(year, calculators::boxValue(Text1[2 * year]->text()));
    a[year][0]->setText(numberText(amounts.employee));
    a[year][1]->setText(numberText(amounts.credit));
    a[year][2]->setText(numberText(amounts.social));
    Text1[2 * year + 1]->setFocus();
}

void lljsq::monthsKeyPress(int year)
{
    QLineEdit *months = Text1[2 * year + 1];
    if (!typedAmountsOk(this, {months}, kWarning, Refused::NotComputed))
        return;
    // capMonths reports whether the months exceed the year's limit and gives the text to use; the
    // box is rewritten only in that case, after the warning.
    const calculators::MonthsEntry e = calculators::capMonths(year, months->text());
    if (e.over) {
        notice(this, year == 0 ? QStringLiteral("    月数过大  !    ") : QStringLiteral("  月数过大  !    "),
               kWarning);
        months->setText(e.text);
    }
    // After the last year's months the focus stays where it is.
    if (year + 1 < calculators::kInterestYears)
        Text1[2 * year + 2]->setFocus();
}

void lljsq::Option1_Click(int index)
{
    // Option 0 takes each year's rate from the table and option 1 sets every rate to 0. The
    // results are cleared because they were computed with the former rates.
    for (size_t k = 0; k < rates.size(); ++k)
        rates[k] = index == 0 ? calculators::interestYears()[k].interestRate : 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < calculators::kInterestYears; ++k)
            x[k][i]->clear();
}

void lljsq::com_Click()
{
    // The result boxes are also passed to computeAccount, so each must hold a number or nothing;
    // the first one that does not gets the focus and nothing is computed.
    for (int k = 0; k < calculators::kInterestYears; ++k)
        for (int i = 0; i < 3; ++i)
            if (!numberOrEmpty(x[k][i]->text())) {
                notice(this, QStringLiteral("个人帐户记帐中有不是数字的内容，请改正或清除后再计算！"), QStringLiteral("提示"));
                x[k][i]->setFocus();
                return;
            }
    // The months and the three amounts of every year, row by row, as the account reads them.
    QList<QLineEdit *> typed;
    for (int k = 0; k < calculators::kInterestYears; ++k)
        typed << Text1[2 * k + 1] << a[k][0] << a[k][1] << a[k][2];
    if (!typedAmountsOk(this, typed, kWarning, Refused::NotComputed))
        return;
    std::array<calculators::AccountYear, calculators::kInterestYears> years;
    for (int k = 0; k < calculators::kInterestYears; ++k)
        years[size_t(k)] = {Text1[2 * k + 1]->text(), a[k][0]->text(), a[k][1]->text(), a[k][2]->text(),
                            x[k][0]->text(),         x[k][1]->text(), x[k][2]->text()};
    // Computes with rates as they stand, all 0 unless an option was clicked since the last reset,
    // and leaves each year's result strings in years for the loop below.
    calculators::computeAccount(years, rates);
    for (int k = 0; k < calculators::kInterestYears; ++k) {
        x[k][0]->setText(years[size_t(k)].cumulativeMonths);
        x[k][1]->setText(years[size_t(k)].employeePart);
        x[k][2]->setText(years[size_t(k)].total);
    }
}

} // namespace tas
