/*
 * Shows the month's settlement one unit at a time and drives its generation and printing.
 * Form_Load fills the unit list and the rate and period labels from the settlement parameters.
 * Choosing a unit clears the figure labels and fills them from a preview statement. Every value
 * label is kept in m_values under its object name, so showStatement places each named entry of a
 * Statement on the label of the same name. Generation reads its parameters back from the labels,
 * and both print buttons fill the template workbook for a unit only after checking that the unit
 * has a stored settlement.
 */
#include "settlement/windows/sb_mx.h"

#include "core/files.h"
#include "monthly/period.h"
#include "reference/parameters.h"
#include "settlement/apportionment.h"
#include "settlement/statement_workbooks.h"
#include "ui/busy.h"
#include "ui/form_controls.h"
#include "ui/messages.h"
#include "workbook/print.h"
#include "workbook/workbook.h"
#include "workbook/xls_output.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace tas {

using namespace controls;
using namespace settlement;

namespace {

// The statement template is print/单位表2.xlsx under the program folder; Command1_Click and
// Command3_Click both build its path from these two constants.
const QString kTemplateFolder = QStringLiteral("print");
const QString kStatementTemplate = QStringLiteral("单位表2.xlsx");

// The parameter of each rate and period label.
const char *const kParameterLabels[][2] = {{"yl3", "dwyl"}, {"el3", "dwel1"}, {"el4", "dwel2"}, {"sy3", "dwsy"},
                                           {"yl6", "ylgr"}, {"el6", "elgr"},  {"sy6", "sygr"},  {"bgny", "ny"}};

// The labels of the unit and of the parameters, as against the statement's figures.
bool isUnitOrParameterLabel(const QString &name)
{
    // The unit's code and name come from the list entry rather than from a statement, so
    // List1_Click must not clear them along with the figures.
    if (name == QLatin1String("dwbm") || name == QLatin1String("dwmc"))
        return true;
    // Only the first name of each pair, the label, is matched here; the second name is the
    // parameter's key.
    for (const auto &l : kParameterLabels)
        if (name == QLatin1String(l[0]))
            return true;
    return false;
}

// The unit a statement belongs to, as a print names it: code and name, the name cut
// short when it is long.
QString unitTitle(const UnitName &u)
{
    // A name longer than 40 characters keeps its first 39 and gains an ellipsis, so a 45-character
    // name becomes 39 characters plus one, which is 40 in all.
    constexpr int kLongName = 40;
    QString name = u.dwmc.trimmed();
    if (name.size() > kLongName)
        name = name.left(kLongName - 1) + QChar(0x2026);
    // The outer trim drops the joining space when the code or the name is empty, so an empty code
    // leaves just the name.
    return QStringLiteral("%1 %2").arg(u.dwbm.trimmed(), name).trimmed();
}

// The statement's copy to print, in a folder of its own by position (which keeps the
// order): its file name, which the print shows in its messages and as the printer's
// job title, names the report and the unit.
QString statementCopy(const QTemporaryDir &dir, int position, const UnitName &u)
{
    QString title = QStringLiteral("单位表2（%1）").arg(unitTitle(u));
    // A slash would add a folder level to the path, and control characters do not belong in a file
    // name, so each of these becomes an underscore; every other character is kept.
    for (QChar &c : title)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // Position 3 gives the folder 00003. Zero-padding to five digits makes the folders sort by
    // name in the order the statements were written, and two units with the same title still land
    // in different folders.
    const QString folder = dir.filePath(QStringLiteral("%1").arg(position, 5, 10, QLatin1Char('0')));
    QDir().mkpath(folder);
    return QDir(folder).filePath(title + QStringLiteral(".xlsx"));
}

} // namespace

// Lays out the unit list and the action buttons on top, the grid of statement value labels in the
// middle, and the account frame with the print and exit buttons at the bottom, then connects the
// handlers.
sb_mx::sb_mx() : TasDialog(QStringLiteral("sb_mx"))
{
    setWindowTitle(QStringLiteral("结算（当月各单位）"));
    resize(900, 700);

    // Each value label starts at "0" and is stored in m_values under its object name. value() and
    // showStatement look labels up by that key, so renaming a label cuts it off from the statement
    // field of that name.
    auto valueLabel = [this](QWidget *parent, const char *name) {
        QLabel *l = label(parent, QString::fromLatin1(name), QStringLiteral("0"));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(90);
        m_values.insert(QString::fromLatin1(name), l);
        return l;
    };

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral("预览单位明细帐（不存盘），要保存请按“全部单位报表生成”"));
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("全部单位报表生成"));
    Command4->setToolTip(QStringLiteral("生成最新的单位明细表，单位预存帐户表，生成后报表可打印！"));
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("全部单位报表打印 "));
    Command6 = button(this, QStringLiteral("Command6"), QStringLiteral("单位四金分解表打印"));
    Command5 = button(this, QStringLiteral("Command5"), QStringLiteral("总帐明细帐对比"));
    Command5->setMinimumHeight(90);
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("打印报表"));
    Command1->setToolTip(QStringLiteral("打印当前单位明细表"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("退出"));

    auto *top = new QHBoxLayout;
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(label(this, QStringLiteral("Label3"), QStringLiteral("请选择单位：")));
    listColumn->addWidget(List1);
    top->addLayout(listColumn, 1);
    auto *stack = new QVBoxLayout;
    stack->addWidget(Command4);
    stack->addWidget(Command3);
    stack->addWidget(Command6);
    top->addLayout(stack);
    top->addWidget(Command5);

    auto *frame1 = frame(this, QStringLiteral("Frame1"), QString());
    auto *grid = new QGridLayout(frame1);
    // Head line.
    grid->addWidget(label(frame1, QStringLiteral("Label1"), QStringLiteral("单位编码")), 0, 0);
    grid->addWidget(valueLabel(frame1, "dwbm"), 0, 1);
    grid->addWidget(label(frame1, QStringLiteral("Label2"), QStringLiteral("单位名称")), 0, 2);
    QLabel *name = valueLabel(frame1, "dwmc");
    name->setMinimumWidth(220);
    grid->addWidget(name, 0, 3);
    grid->addWidget(label(frame1, QStringLiteral("Label8"), QStringLiteral("变更年月")), 0, 4);
    grid->addWidget(valueLabel(frame1, "bgny"), 0, 5);
    grid->addWidget(label(frame1, QStringLiteral("Label15"), QStringLiteral("缴费人数")), 1, 4);
    grid->addWidget(valueLabel(frame1, "jfrs"), 1, 5);
    // The statement: one column pair per kind, one line per quantity.
    const char *kinds[][3] = {{"养老保险", "yl", "y"}, {"医疗保险", "el", "e"}, {"失业保险", "sy", "s"}};
    // A line's number is appended to the kind's prefixes. For pension, line "5" gives the value
    // label yl5 and the caption label y5.
    const char *lines[][2] = {{"月工资总额", "1"}, {"单位缴费率%", "3"}, {"", "4"},     {"补缴总额", "2"},
                              {"单位缴纳总额", "5"}, {"个人缴费率%", "6"}, {"个人缴费总额", "7"},
                              {"个人补缴总额", "8"}, {"缴纳调整", "tz"},   {"缴纳合计", "9"}};
    const char *adjustmentCaptions[] = {"Label19", "ellabel", "sytzlable"};
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 10; ++l) {
            const QString number = QString::fromLatin1(lines[l][1]);
            // Line "4", the local supplementary medical rate, exists only for the medical kind (k
            // == 1). Grid row 4 is therefore empty in the pension and unemployment columns.
            if (number == QStringLiteral("4") && k != 1)
                continue;
            const QString caption = number == QStringLiteral("4") ? QStringLiteral("地方附加医疗保险单位缴费率%")
                                                                  : QString::fromUtf8(kinds[k][0]) + QString::fromUtf8(lines[l][0]);
            // The adjustment line takes its caption label's name from adjustmentCaptions instead
            // of the prefix pattern. Its value label still follows the pattern, for example yltz.
            const QString captionName = number == QStringLiteral("tz") ? QString::fromLatin1(adjustmentCaptions[k])
                                                                       : QString::fromLatin1(kinds[k][2]) + number;
            const QByteArray valueName = (QString::fromLatin1(kinds[k][1]) + number).toLatin1();
            // Column 2k holds the caption and column 2k+1 the value, so the three kinds sit side
            // by side across grid rows 2 to 11.
            grid->addWidget(label(frame1, captionName, caption), 2 + l, k * 2);
            grid->addWidget(valueLabel(frame1, valueName.constData()), 2 + l, k * 2 + 1);
        }
    }
    grid->addWidget(label(frame1, QStringLiteral("Label13"), QStringLiteral("其他一次性支出(社保）")), 12, 0);
    grid->addWidget(valueLabel(frame1, "qtzc"), 12, 1);
    grid->addWidget(label(frame1, QStringLiteral("Label11"), QStringLiteral("公积金")), 13, 0);
    grid->addWidget(label(frame1, QStringLiteral("Label10"), QStringLiteral("单位公积金总额")), 14, 0);
    grid->addWidget(valueLabel(frame1, "dwgjjze"), 14, 1);
    grid->addWidget(label(frame1, QStringLiteral("Label9"), QStringLiteral("个人公积金总额")), 14, 2);
    grid->addWidget(valueLabel(frame1, "grgjjze"), 14, 3);

    auto *frame3 = frame(this, QStringLiteral("Frame3"), QStringLiteral("单位帐户金额"));
    auto *account = new QGridLayout(frame3);
    const char *accountLabels[][3] = {{"Label4", "上月结余", "syjy"},       {"Label5", "本月新增 ", "byxz"},
                                      {"Label6", "本月社保支出", "byzc_show"}, {"Label12", "本月公积金支出", "byzc2"},
                                      {"Label7", "本月结余", "byjy"}};
    // The five account captions go in row 0, with their value labels, named by the third entry,
    // directly beneath them in row 1.
    for (int i = 0; i < 5; ++i) {
        account->addWidget(label(frame3, QString::fromLatin1(accountLabels[i][0]), QString::fromUtf8(accountLabels[i][1])),
                           0, i);
        account->addWidget(valueLabel(frame3, accountLabels[i][2]), 1, i);
    }
    // The working value of the computation is never shown.
    valueLabel(this, "byzc1")->hide();
    label(this, QStringLiteral("com"), QStringLiteral("dddd"))->hide();

    auto *frame2 = frame(this, QStringLiteral("Frame2"), QString());
    auto *frame2Layout = new QHBoxLayout(frame2);
    frame2Layout->addWidget(Command1);
    frame2Layout->addWidget(Command2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(frame3, 1);
    bottom->addWidget(frame2);

    // Rate captions beside the parameter labels read at load.
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(frame1);
    main->addLayout(bottom);

    // Clearing the list reports row -1, which is ignored. Any real row loads that unit's preview
    // inside guarded, so a refused parameter or a database failure shows a message and does not
    // end the program.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            guarded(this, [this] { List1_Click(); });
    });
    // When focus arrives, the first unit is selected. If row 0 is already current, Qt emits no row
    // change, so the preview is not loaded again.
    onFocusArrived(List1, [this] {
        if (List1->count() > 0)
            List1->setCurrentRow(0);
    });
    connect(Command4, &QPushButton::clicked, this, guardedSlot(this, [this] { Command4_Click(); }));
    connect(Command1, &QPushButton::clicked, this, guardedSlot(this, [this] { Command1_Click(); }));
    connect(Command3, &QPushButton::clicked, this, guardedSlot(this, [this] { Command3_Click(); }));
    connect(Command6, &QPushButton::clicked, this, guardedSlot(this, [this] { Command6_Click(); }));
    // The comparison window is opened through its registered name.
    connect(Command5, &QPushButton::clicked, this, guardedSlot(this, [] { showWindow(QStringLiteral("zhdb"), QStringLiteral("对比")); }));
    exitButton(Command2);
}

void sb_mx::resetForm()
{
    // Every value label, including the rates and the period, goes back to "0"; the unit code and
    // name are then emptied instead.
    for (QLabel *l : std::as_const(m_values))
        l->setText(QStringLiteral("0"));
    value("dwbm")->clear();
    value("dwmc")->clear();
    // Signals stay blocked while the list is emptied, so clearing it does not trigger a preview.
    const QSignalBlocker block(List1);
    List1->clear();
    // The two print buttons stay disabled until Command4_Click completes a generation.
    Command1->setEnabled(false);
    Command3->setEnabled(false);
}

void sb_mx::Form_Load()
{
    {
        // Signals stay blocked while the list fills, so adding items loads no preview; the first
        // unit is selected only afterwards.
        const QSignalBlocker block(List1);
        for (const UnitName &u : unitList(g_conn())) {
            auto *item = new QListWidgetItem(u.dwbm + QStringLiteral("   ") + u.dwmc, List1);
            item->setData(Qt::UserRole, u.dwbm); // the unit code of the entry, not cut from its text
        }
    }
    // Each rate and period label shows the parameter named by the second entry of its pair.
    const SettlementParameters p = readSettlementParameters(g_conn());
    for (const auto &l : kParameterLabels)
        value(l[0])->setText(p.value(QLatin1String(l[1])));
    List1->setFocus(Qt::OtherFocusReason);
    // Row 0 is selected with signals unblocked, which fires currentRowChanged and shows the first
    // unit's preview.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

void sb_mx::showStatement(const Statement &s)
{
    // Only entries whose name has a label are shown. An entry with no matching label is dropped,
    // and labels that the statement leaves out keep their current text.
    for (auto it = s.begin(); it != s.end(); ++it)
        if (QLabel *l = m_values.value(it.key()))
            l->setText(it.value());
}

void sb_mx::List1_Click()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item)
        return;
    // The code is taken from the data stored on the item, so it does not depend on how the entry's
    // text is laid out.
    const QString code = item->data(Qt::UserRole).toString();
    value("dwbm")->setText(code);
    value("dwmc")->setText(item->text().trimmed().mid(3, 40));
    // A statement refused (a sum beyond the largest number) leaves its figures empty
    // beside the unit, never another unit's figures.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (!isUnitOrParameterLabel(it.key()))
            it.value()->clear();
    showStatement(previewStatement(g_conn(), code));
}

void sb_mx::Command4_Click()
{
    const QString period = value("bgny")->text().trimmed();
    // apportionmentPeriods lists the periods found in the person breakdown. If that list is
    // non-empty and is anything other than exactly this month, the user must confirm before
    // generation; an empty list asks nothing.
    const QStringList periods = apportionmentPeriods(g_conn());
    if (!periods.isEmpty() && periods != QStringList{period}
        && !question(this,
                     QStringLiteral("个人分解表是%1的数据，不是本月（%2）的。确实要用它生成单位报表吗？\n（本月数据请先在“分摊至个人”中“分解到个人”）")
                         .arg(periods.join(QStringLiteral("、")), period),
                     QStringLiteral("提示"))) {
        return;
    }
    // The parameters are rebuilt from the labels that Form_Load filled, under the same keys, so
    // generation uses the values currently shown.
    SettlementParameters p;
    for (const auto &l : kParameterLabels)
        p[QLatin1String(l[1])] = value(l[0])->text();
    const GenerationResult g = generateSettlements(g_conn(), p);
    // If another workstation is generating, or the period has changed, the handler stops with a
    // notice and skips both the figures and the print buttons.
    if (g.busy) {
        warning(this, QStringLiteral("其他工作站正在生成单位报表，请稍后再试！"), QStringLiteral("提示信息"));
        return;
    }
    if (g.periodChanged) {
        warning(this, monthly::periodChangedNotice(), QStringLiteral("提示信息"));
        return;
    }
    // After generation the window shows the last unit that was generated, which is not necessarily
    // the unit that was picked.
    if (g.units > 0) {
        value("dwbm")->setText(g.lastUnit.dwbm);
        value("dwmc")->setText(g.lastUnit.dwmc);
        showStatement(g.last);
    }
    notice(this, QStringLiteral("单位报表已生成！报表可打印！"), QStringLiteral("数据存盘...."));
    // The print buttons are enabled only here, so after each reset printing stays unavailable
    // until a generation has run.
    Command3->setEnabled(true);
    Command1->setEnabled(true);
}

void sb_mx::Command1_Click()
{
    notice(this, QStringLiteral("打印前，先“全部单位报表生成” ！"), QStringLiteral("提示...."));
    const QString code = value("dwbm")->text();
    // The unit in the code label must have a stored settlement for this month; otherwise nothing
    // is printed.
    if (!hasSettlement(g_conn(), code)) {
        warning(this, QStringLiteral("单位“%1”没有本月的结算数据，请先“全部单位报表生成”！").arg(code),
                QStringLiteral("提示...."));
        return;
    }
    try {
        Workbook book(QDir(programFolder()).filePath(kTemplateFolder + QLatin1Char('/') + kStatementTemplate));
        writeStatement(g_conn(), *book.sheet(QStringLiteral("sheet1")), code, value("dwmc")->text(),
                       value("bgny")->text(), StatementForm::AllText);
        printWorkbook(this, book);
    } catch (const WorkbookError &e) {
        logFailure(e);
        warning(this, QStringLiteral("单位明细表无法打印：%1").arg(e.message()), QStringLiteral("提示...."));
    }
}

void sb_mx::Command3_Click()
{
    // One workbook per unit, then the printing: the program is held (wait cursor, input
    // dropped) and, once it takes a while, shows its progress; the unit being written
    // shows in the window's unit boxes.
    BusyWork busy(this, QStringLiteral("正在打印，请稍候……"));
    // The copies live in a temporary folder that is removed when dir goes out of scope, which
    // happens after printing.
    QTemporaryDir dir;
    QStringList files, skipped;
    QString unit; // the unit whose statement is being written
    try {
        const QString templatePath = QDir(programFolder()).filePath(kTemplateFolder + QLatin1Char('/') + kStatementTemplate);
        for (const UnitName &u : unitList(g_conn())) {
            value("dwbm")->setText(u.dwbm);
            value("dwmc")->setText(u.dwmc);
            BusyWork::progress();
            // A unit without a stored settlement is listed and gets no position, so the folder
            // numbers stay consecutive among the printed units.
            if (!hasSettlement(g_conn(), u.dwbm)) {
                skipped << u.dwbm;
                continue;
            }
            // The title is set only after the skip check, so an error message names the last unit
            // that reached writing.
            unit = unitTitle(u);
            Workbook book(templatePath);
            writeStatement(g_conn(), *book.sheet(QStringLiteral("sheet1")), u.dwbm, u.dwmc, value("bgny")->text(),
                           StatementForm::StoredValues);
            // The position is one more than the number of copies already saved, so the first
            // printed unit goes to folder 00001.
            const QString file = statementCopy(dir, int(files.size()) + 1, u);
            book.save(file);
            files << file;
        }
    } catch (const WorkbookError &e) {
        logFailure(e);
        const QString what = unit.isEmpty() ? QStringLiteral("单位明细表") : QStringLiteral("单位“%1”的单位明细表").arg(unit);
        warning(this, QStringLiteral("%1无法打印：%2").arg(what, e.message()), QStringLiteral("提示...."));
        return;
    }
    // If printing does not succeed, the handler shows neither the skipped units nor the completion
    // notice.
    if (!printWorkbookFiles(this, files))
        return;
    if (!skipped.isEmpty())
        warning(this, QStringLiteral("以下单位没有本月的结算数据，未打印：%1").arg(skipped.join(QStringLiteral("、"))),
                QStringLiteral("提示...."));
    notice(this, QStringLiteral("报表打印已完成！"), QStringLiteral("提示...."));
}

void sb_mx::Command6_Click()
{
    ExportSpec spec;
    spec.templateName = QStringLiteral("四金分解表.xlsx");
    spec.outputName = QStringLiteral("四金分解表.xlsx");
    // Code, name and period are read before the export, so the sheet is written for the unit shown
    // when the button was pressed.
    const QString code = value("dwbm")->text(), name = value("dwmc")->text(), period = value("bgny")->text();
    xls_output(this, spec, [&](Worksheet &sheet) {
        writeFourFundBreakdown(g_conn(), sheet, code, name, period);
        // The question comes after the sheet is written, inside the export; declining only skips
        // the print.
        if (question(this, QStringLiteral("需要直接打印吗？"), QStringLiteral("打印提示")))
            printWorkbook(this, sheet.workbook());
    });
}

} // namespace tas
