/*
 * Fills an exported workbook from the apportionment in three sheets. The given first sheet
 * receives, unit by unit, each person's row, a total row per unit and a grand total. The
 * template's sheet2 and sheet3 are renamed and receive the persons and the units whose shares
 * differ. Person rows stream through TextRows in the same dwbm byte order as the unit list, and
 * the two are walked together like a merge. Finished rows are released with finishRowsAbove, and
 * every sum goes through exactSum with a kColumnSums label naming its columns. progress is called
 * once per unit and once per difference row.
 */
#include "settlement/apportionment_workbook.h"

#include "core/numbers.h"
#include "db/db.h"
#include "db/dialect.h"
#include "settlement/money.h"
#include "workbook/workbook.h"

#include <QSqlQuery>

namespace tas::settlement {

namespace {

// The decimal text of a column's value; an empty cell when the value is missing.
void putText(Worksheet &ws, int row, int column, const QVariant &v)
{
    // Missing and empty values give an empty cell. Anything else is parsed by val and rewritten by
    // numberText, so the cell shows the normalised number rather than the stored text.
    if (v.isNull() || v.toString().isEmpty())
        ws.clear(row, column);
    else
        ws.setText(row, column, numberText(val(v)));
}

void putStored(Worksheet &ws, int row, int column, const QVariant &v)
{
    // Only NULL clears the cell; any other value, an empty text included, is written unchanged, so
    // codes keep their exact characters.
    if (v.isNull())
        ws.clear(row, column);
    else
        ws.setText(row, column, v.toString());
}

Worksheet &renamed(Workbook &book, const char *name, const char *newName)
{
    Worksheet *ws = book.sheet(QString::fromLatin1(name));
    // A template without the sheet throws after the first sheet has already been filled.
    if (!ws)
        throw WorkbookError(QStringLiteral("模板中没有工作表“%1”").arg(QString::fromLatin1(name)));
    ws->rename(QString::fromUtf8(newName));
    return *ws;
}

// What the persons' columns F to O add up (a person's shares with their adjustments,
// the row's total), the name of a sum beyond the largest number.
const QString kColumnSums[10] = {QStringLiteral("pjgz"),  QStringLiteral("dwyl、tz_yb"), QStringLiteral("yl"),
                                 QStringLiteral("dwel、tz_el"), QStringLiteral("el"), QStringLiteral("dwsy、tz_sy"),
                                 QStringLiteral("sy"),    QStringLiteral("dwgjj"),     QStringLiteral("grgjj"),
                                 QStringLiteral("dwyl、tz_yb、yl、dwel、tz_el、el、dwsy、tz_sy、sy、dwgjj、grgjj")};

void headings(Worksheet &ws, int row, int firstColumn, std::initializer_list<const char *> texts)
{
    // Texts land in consecutive columns, starting at firstColumn.
    int c = firstColumn;
    for (const char *t : texts)
        ws.setText(row, c++, QString::fromUtf8(t));
}

} // namespace

void writeApportionmentWorkbook(const QSqlDatabase &db, Worksheet &sheet1, const QString &periodText,
                                const std::function<void(const QString &)> &progress)
{
    const Dialect &d = dialectOf(db);
    Workbook &book = sheet1.workbook();
    Worksheet &persons = sheet1;
    persons.rename(QStringLiteral("单位个人分解表"));

    // Only units that have rows in grb_fz_view are listed. They use the same DWBM byte order as
    // the persons below, which the merge loop depends on.
    const ResultSet units = fetchAll(
        db, QStringLiteral("SELECT DWBM, dwmc FROM DWB WHERE DWBM IN (SELECT dwbm FROM grb_fz_view) ORDER BY %1")
                .arg(d.byteOrder(QStringLiteral("DWBM"))));
    // The persons are written as they are read, never held in memory all at once.
    TextRows rows(db,
                  QStringLiteral("dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, tz_yb, yl, dwel, tz_el, el, dwsy, tz_sy, sy, dwgjj,"
                                 " grgjj, bz")
                      .split(QStringLiteral(", ")),
                  QStringLiteral("FROM grb_fz_view ORDER BY %1, %2, val(gh), %3")
                      .arg(d.byteOrder(QStringLiteral("dwbm")), d.byteOrder(QStringLiteral("COALESCE(bz, '')")),
                           d.byteOrder(QStringLiteral("gh"))));
    // more records whether rows holds an unconsumed person; the reader always stays one row ahead
    // of the unit loop.
    bool more = rows.next();

    ExactSum grand[10];
    // Row numbers start at 1. Each unit takes a title row, a period row, a heading row, its
    // persons, a two-row gap, its total row and then four more rows.
    int r = 1;
    for (const QVariantList &unit : units.rows) {
        const QString code = unit[0].toString();
        progress(QStringLiteral("数据导出，单位个人分解表 ：") + code + unit[1].toString());
        persons.setText(r, 6, QStringLiteral("单位个人分解表"));
        ++r;
        persons.setText(r, 3, periodText);
        persons.setText(r, 6, QStringLiteral("编号"));
        persons.setText(r, 7, code);
        persons.setText(r, 8, QStringLiteral("单位名称"));
        putStored(persons, r, 9, unit[1]);
        ++r;
        headings(persons, r, 1,
                 {"单位编码", "单位名称", "工号", "姓名", "身份证号", "平均工资", "单位养老缴纳", "个人养老缴纳",
                  "单位医疗缴纳", "个人医疗缴纳", "单位失业缴纳", "个人失业缴纳", "单位公积金缴纳", "个人公积金缴纳",
                  "缴费小计 ", "备注 "});
        // The persons are in unit order; skip those of units without a DWB row.
        while (more && rows.row()[0].toString() != code)
            more = rows.next();
        ExactSum sums[10];
        // Persons are consumed until the code changes; this depends on both lists sharing one dwbm
        // order.
        for (; more && rows.row()[0].toString() == code; more = rows.next()) {
            const QVariantList &p = rows.row();
            ++r;
            auto v = [&p](int i) { return val(p[i]); };
            // The shown employer columns add each share to its adjustment; for example, dwyl 800
            // and tz_yb -0.1 give 799.9. On an out-of-range sum, the label names the columns.
            const double yl = exactSum({v(6), v(7)}, kColumnSums[1]), el = exactSum({v(9), v(10)}, kColumnSums[3]),
                         sy = exactSum({v(12), v(13)}, kColumnSums[5]);
            // The row's total adds all eleven amounts from dwyl to grgjj (indices 6 to 16),
            // matching the last label.
            const double total =
                exactSum({v(6), v(7), v(8), v(9), v(10), v(11), v(12), v(13), v(14), v(15), v(16)}, kColumnSums[9]);
            const QString totalText = numberText(total);
            putStored(persons, r, 1, p[0]);
            putStored(persons, r, 2, p[1]);
            putStored(persons, r, 3, p[2]);
            putStored(persons, r, 4, p[3]);
            persons.setText(r, 5, p[4].toString());
            putText(persons, r, 6, p[5]);
            persons.setText(r, 7, numberText(yl));
            putStored(persons, r, 8, p[8]);
            persons.setText(r, 9, numberText(el));
            putStored(persons, r, 10, p[11]);
            persons.setText(r, 11, numberText(sy));
            putStored(persons, r, 12, p[14]);
            putText(persons, r, 13, p[15]);
            putText(persons, r, 14, p[16]);
            persons.setText(r, 15, totalText);
            persons.setText(r, 16, p[17].toString());
            // The unit sums take the combined amounts and re-read the total from its text, so they
            // add up the values as printed.
            const double values[10] = {v(5), yl, v(8), el, v(11), sy, v(14), v(15), v(16), val(QStringView(totalText))};
            for (int i = 0; i < 10; ++i)
                sums[i].add(values[i]);
        }
        // A unit with no persons still gets a total row.
        r += 2;
        persons.setText(r, 3, QStringLiteral("合计"));
        for (int i = 0; i < 10; ++i) {
            const double sum = exactSum(sums[i], kColumnSums[i]);
            persons.setNumber(r, 6 + i, sum);
            grand[i].add(sum);
        }
        r += 4;
        // The unit's rows are final: they leave memory (a hundred thousand persons' cells
        // would otherwise all wait for the save).
        persons.finishRowsAbove(r);
    }
    r += 2;
    persons.setText(r, 3, QStringLiteral("项目"));
    headings(persons, r, 6,
             {"平均工资", "单位养老缴纳", "个人养老缴纳", "单位医疗缴纳", "个人医疗缴纳", "单位失业缴纳", "个人失业缴纳",
              "单位公积金缴纳", "个人公积金缴纳", "缴费小计 ", "备注 "});
    ++r;
    persons.setText(r, 3, QStringLiteral("所有单位合计"));
    // The grand totals add the unit totals, each of which was already checked for range.
    for (int i = 0; i < 10; ++i)
        persons.setNumber(r, 6 + i, exactSum(grand[i], kColumnSums[i]));

    // The persons whose charged shares differ, by unit and staff number as text.
    Worksheet &personDiffs = renamed(book, "sheet2", "个人分解差异表");
    personDiffs.setText(1, 2, QStringLiteral("个人明细表（差异）"));
    headings(personDiffs, 3, 1,
             {"单位编码", "单位名称", "工号", "姓名", "身份证号", "平均工资", "单位养老缴纳", "实际单位养老缴纳",
              "单位医疗缴纳", "实际单位医疗缴纳", "单位失业缴纳", "实际单位失业缴纳", "小计 "});
    r = 4;
    TextRows diffs(db,
                   QStringLiteral("dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, sb_dwyl, dwel, sb_dwel, dwsy, SB_DWSY")
                       .split(QStringLiteral(", ")),
                   QStringLiteral("FROM grb_fz_err ORDER BY %1, %2, rid")
                       .arg(d.byteOrder(QStringLiteral("dwbm")), d.byteOrder(QStringLiteral("gh"))));
    while (diffs.next()) {
        const QVariantList &p = diffs.row();
        progress(QStringLiteral("数据导出，个人分解差异表 ：") + p[0].toString() + p[1].toString());
        for (int c = 0; c < 5; ++c)
            putStored(personDiffs, r, c + 1, p[c]);
        for (int c = 5; c < 12; ++c)
            putText(personDiffs, r, c + 1, p[c]);
        ++r;
        // Every thousand rows, the finished rows are released, keeping memory bounded however many
        // persons differ.
        if (r % 1000 == 0)
            personDiffs.finishRowsAbove(r);
    }

    // The units whose summed shares differ, with the overall difference.
    Worksheet &unitDiffs = renamed(book, "sheet3", "单位分解差异表");
    unitDiffs.setText(1, 2, QStringLiteral("个人明细表（差异）"));
    headings(unitDiffs, 3, 1,
             {"单位编码", "单位名称", "社保养老应缴", "实际养老应缴", "社保医疗应缴", "实际医疗应缴", "社保失业应缴",
              "实际失业应缴", "差额合计"});
    // The remark heading sits in column 13, apart from the nine headings before it.
    unitDiffs.setText(3, 13, QStringLiteral("备注 "));
    const ResultSet unitRows = fetchAll(
        db, QStringLiteral("SELECT dwbm, dwmc, dwyl1, sb_dwyl1, dwEL1, sb_dwel1, dwsy1, sb_dwsy1 FROM grb_fz_err_dwbm"
                           " ORDER BY %1")
                .arg(d.byteOrder(QStringLiteral("dwbm"))));
    r = 4;
    for (const QVariantList &u : unitRows.rows) {
        progress(QStringLiteral("数据导出，单位分解差异合计表 ：") + u[0].toString() + u[1].toString());
        putStored(unitDiffs, r, 1, u[0]);
        putStored(unitDiffs, r, 2, u[1]);
        for (int c = 2; c < 8; ++c)
            putText(unitDiffs, r, c + 1, u[c]);
        // The difference is the three unit sums minus their sb_ counterparts; for example, 800.1 +
        // 350.1 + 20.1 against 800.04 + 350.00 + 20.02 gives 0.24.
        const double difference = exactSum({val(u[2]), val(u[4]), val(u[6]), -val(u[3]), -val(u[5]), -val(u[7])},
                                           QStringLiteral("差额合计（dwyl1、dwEL1、dwsy1、sb_dwyl1、sb_dwel1、sb_dwsy1）"));
        unitDiffs.setText(r, 9, numberText(difference));
        ++r;
    }
}

} // namespace tas::settlement
