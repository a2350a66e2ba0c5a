/*
 * Builds the parts shared by the declaration windows from two fixed tables that pair each numbered
 * caption with its box name. A subclass adds the heading, then the frame, then its lines in one or
 * more column ranges, then its buttons. addLines files each box at index n - 1 of m_boxes, which
 * texts, setTexts and clearBoxes walk in line order. Exporting reads the period from the ny label
 * and passes the lines to a fill function through xls_output; printing follows only a successful
 * write.
 */
#include "declaration/windows/declaration_form.h"

#include "db/db.h"
#include "declaration/declaration.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "workbook/print.h"
#include "workbook/workbook.h"
#include "workbook/xls_output.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tas {

using namespace controls;

// Index n - 1 holds line n: its caption and the object name addLines gives its box.
const DeclarationForm::Line DeclarationForm::kPensionLines[18] = {
    {"1.养老保险缴费基数", "SUM_PJGZ"},           {"2.补缴历年养保缴费工资总额", "Text1"},
    {"3.养老保险单位缴费率%", "dwyl"},            {"4.单位应缴养老保险费金额", "t4"},
    {"5.其他应缴养老保险费金额", "SUM_DWYLBJ"},   {"6.养老保险费个人缴费总额", "SUM_GRYLBJ"},
    {"7.其中：个人缴费月基数", "SUM_YL"},         {"8.养老保险缴纳合计", "hj8"},
    {"9.失业保险缴费基数", "SUM_PJGZSY"},         {"10.补缴历年失保缴费工资总额", "Text2"},
    {"11.失业保险单位缴费率%", "dwsy"},           {"12.单位应缴失业保险费金额", "t12"},
    {"13.其他应缴失业保险费金额", "SUM_DWSYBJ"},  {"14.失业保险费个人缴费总额", "SUM_GRSYBJ"},
    {"15.其中：个人缴费月基数", "SUM_SY"},        {"16.失业保险缴纳合计", "hj16"},
    {"17应缴纳总金额", "hj"},                     {"18.缴费人数", "jfrs"}};

const DeclarationForm::Line DeclarationForm::kMedicalLines[10] = {
    {"1.单位缴纳医疗保险费缴费基数", "SUM_PJGZ"},   {"2.补缴历年医疗保险费工资总额", "SUM_DWELBJ"},
    {"3.基本医疗保险费单位缴费率%", "dwEL1"},       {"4.基本医疗保险费单位缴费额", "JBELDW"},
    {"5.地方附加医疗保险费单位缴费率% ", "DWEL2"},  {"6.地方附加医疗保险费单位缴费额", "FJELDW"},
    {"7.其它应缴医疗保险费金额", "QTYJEL"},         {"8.基本医疗保险费个人缴费总额", "SUM_GR"},
    {"9.其中：个人缴费月基数", "SUM_EL"},           {"10.应缴纳医疗保险费总额", "SUM_HJ"}};

DeclarationForm::DeclarationForm(const QString &formName) : TasDialog(formName)
{
    // The sheets carry no caption of their own.
    setWindowTitle(QString());
}

void DeclarationForm::addHeading(QVBoxLayout *main, const QString &heading, const QString &form, bool largePeriod)
{
    Label1 = title(this, QStringLiteral("Label1"), heading);
    Label3 = label(this, QStringLiteral("Label3"), form);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(Label1);
    top->addSpacing(16);
    top->addWidget(Label3, 0, Qt::AlignBottom);
    top->addStretch(1);
    main->addLayout(top);
    ny = label(this, QStringLiteral("ny"), QString());
    ny->setAlignment(Qt::AlignCenter);
    if (largePeriod) {
        QFont f = ny->font();
        f.setPointSize(f.pointSize() + 4);
        f.setBold(true);
        ny->setFont(f);
    }
    main->addWidget(ny);
}

QGroupBox *DeclarationForm::addFrame(QVBoxLayout *main)
{
    Frame1 = frame(this, QStringLiteral("Frame1"), QString());
    // The grid lives in Frame1, and addLines uses both, so addFrame must run before it.
    m_lines = new QGridLayout(Frame1);
    m_lines->setHorizontalSpacing(10);
    m_lines->setColumnMinimumWidth(2, 24);
    main->addWidget(Frame1);
    return Frame1;
}

void DeclarationForm::addLines(const Line *lines, int first, int last, int gridColumn, int firstRow)
{
    for (int n = first; n <= last; ++n) {
        const Line &l = lines[n - 1];
        QLabel *caption = label(Frame1, element("Label2", n - 1), QString::fromUtf8(l.caption));
        QLineEdit *b = box(Frame1, QString::fromLatin1(l.box));
        b->setMinimumWidth(130);
        b->setAlignment(Qt::AlignRight);
        m_lines->addWidget(caption, firstRow + n - first, gridColumn);
        m_lines->addWidget(b, firstRow + n - first, gridColumn + 1);
        // Both lists grow with null entries up to line n, so each line lands at index n - 1
        // whatever order the ranges are added in.
        while (Label2.size() < n)
            Label2 << nullptr;
        Label2[n - 1] = caption;
        while (m_boxes.size() < n)
            m_boxes << nullptr;
        m_boxes[n - 1] = b;
    }
}

QPushButton *DeclarationForm::addButton(const QString &name, const QString &caption)
{
    QPushButton *b = button(this, name, caption);
    b->setMinimumWidth(100);
    // Enter clicks the button only while it is enabled.
    onEnter(b, [b] {
        if (b->isEnabled())
            b->click();
    });
    return b;
}

void DeclarationForm::addButtonRow(QVBoxLayout *main, const QList<QPushButton *> &order)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : order) {
        row->addWidget(b);
        row->addSpacing(24);
    }
    row->addStretch(1);
    main->addLayout(row);
}

QStringList DeclarationForm::texts(int n) const
{
    QStringList out;
    // Stops at n or at the number of boxes, whichever is smaller.
    for (int i = 0; i < n && i < m_boxes.size(); ++i)
        out << m_boxes[i]->text();
    return out;
}

void DeclarationForm::setTexts(const QStringList &lines)
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        // Missing entries clear their box. The cursor goes to the start so the leading digits of a
        // long figure stay visible.
        m_boxes[i]->setText(lines.value(i));
        m_boxes[i]->setCursorPosition(0);
    }
}

void DeclarationForm::clearBoxes()
{
    for (QLineEdit *b : m_boxes)
        b->clear();
}

QString DeclarationForm::exportWorkbook(const char *workbook, void (*fill)(Worksheet &, const QString &, const QStringList &),
                                     const QStringList &lines)
{
    ExportSpec spec;
    spec.templateName = QString::fromUtf8(workbook);
    spec.outputName = spec.templateName;
    spec.noticeOrder = NoticeOrder::BeforeClosing;
    const QString label = ny->text();
    return xls_output(this, spec, [&](Worksheet &sheet) { fill(sheet, label, lines); });
}

void DeclarationForm::exportAndPrint(const char *workbook, void (*fill)(Worksheet &, const QString &, const QStringList &),
                                     const QStringList &lines)
{
    const QString written = exportWorkbook(workbook, fill, lines);
    // An empty path means the write failed and was already reported, so nothing is printed.
    if (!written.isEmpty())
        printWorkbook(this, written);
}

} // namespace tas
