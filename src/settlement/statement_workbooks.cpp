/*
 * Fills two worksheets, a unit's statement and its persons' four-fund breakdown. writeStatement
 * takes the stored settlement row, keyed by lowercased column names, and the unit's DWje row. It
 * writes single cells either as sign-padded text or as stored values, and each derived cell as an
 * exact sum. writeFourFundBreakdown writes one person per row from row 8, copying the row-8
 * pattern for each further row, keeps exact column sums and writes a total row. Both functions
 * throw through exactSum when a sum is out of range.
 */
#include "settlement/statement_workbooks.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "settlement/money.h"
#include "settlement/unit_settlement.h"
#include "workbook/workbook.h"

#include <QSqlQuery>

namespace tas::settlement {

namespace {

// A blank before a number that is not negative, the minus sign before a negative one,
// no zero before the point.
QString signedText(double x)
{
    // Because -0.0 < 0 is false, a negative zero gets the blank like any non-negative number.
    const QString digits = QString::fromStdString(decimalText15(numberWithText(x)));
    return x < 0 ? digits : QStringLiteral(" ") + digits;
}

// The four funds' breakdown: what its columns C to K and M add up, the name of a sum
// of the column (or of a person's row) beyond the largest number.
const QString kFourFundsTotal = QStringLiteral("dwyl、tz_yb、yl、dwel、tz_el、el、dwsy、tz_sy、sy、dwgjj、grgjj");
// Ordered like sums[] in writeFourFundBreakdown: index 0 is column C and index 9 is the total in
// M. Each name is used only to label a column total that overflows.
const QString kFourFundColumns[10] = {QStringLiteral("pjgz"),        QStringLiteral("dwyl、tz_yb"),
                                      QStringLiteral("yl"),          QStringLiteral("dwsy、tz_sy"),
                                      QStringLiteral("sy"),          QStringLiteral("dwel、tz_el"),
                                      QStringLiteral("el"),          QStringLiteral("dwgjj"),
                                      QStringLiteral("grgjj"),       kFourFundsTotal};

} // namespace

// For example, "202403" becomes "2024年03月". Shorter text yields shorter parts instead of failing,
// so "2024" gives "2024年月".
QString periodCaption(const QString &period)
{
    const QString p = period.trimmed();
    return p.left(4) + QStringLiteral("年") + p.mid(4, 2) + QStringLiteral("月");
}

bool hasSettlement(const QSqlDatabase &db, const QString &dwbm)
{
    // Any count above zero counts, duplicates included.
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM sbbmx WHERE dwbm = ?"), {dwbm}).toInt() > 0;
}

void writeStatement(const QSqlDatabase &db, Worksheet &sheet, const QString &dwbm, const QString &dwmc,
                    const QString &period, StatementForm form)
{
    const QMap<QString, QVariant> s = storedSettlement(db, dwbm);
    // storedSettlement lowercases field names, so the mixed-case names below are lowercased to
    // match. A column absent from the map reads as a default QVariant.
    auto v = [&s](const char *column) { return val(s.value(QString::fromLatin1(column).toLower())); };
    sheet.setText(QStringLiteral("C2"), periodCaption(period));
    sheet.setText(QStringLiteral("B3"), QStringLiteral("单位名称：") + dwmc);
    sheet.setText(QStringLiteral("E3"), QStringLiteral("编号：") + dwbm);

    // AllText writes the sign-padded text of the value. StoredValues writes the stored QVariant
    // unchanged.
    auto single = [&](const char *cell, const char *column) {
        const QString address = QString::fromLatin1(cell);
        if (form == StatementForm::AllText)
            sheet.setText(address, signedText(v(column)));
        else
            sheet.setValue(address, s.value(QString::fromLatin1(column).toLower()));
    };
    // Derived values become text in AllText and numbers otherwise.
    auto sum = [&](const char *cell, double x) {
        const QString address = QString::fromLatin1(cell);
        if (form == StatementForm::AllText)
            sheet.setText(address, signedText(x));
        else
            sheet.setNumber(address, x);
    };
    // Cells C8, C19, F13, F21, C23, F23 and F24 are missing from this table because they are
    // computed below.
    const char *singles[][2] = {
        {"C5", "ylpjgzze"},  {"C6", "ylDWJFL"},  {"C7", "ylDWBJ"},   {"C10", "ylGRJFL"}, {"C11", "ylGRJFze"},
        {"C12", "ylGRbjze"}, {"C13", "ylhj"},    {"C15", "elpjgzze"}, {"C16", "elDWJFL"}, {"C17", "elDWJFLfj"},
        {"C18", "elDWBJ"},   {"F5", "elGRJFL"},  {"F6", "elGRJFze"}, {"F7", "elGRbjze"}, {"F8", "elhj"},
        {"F10", "sypjgzze"}, {"F11", "syDWJFL"}, {"F12", "syDWBJ"},  {"F15", "syGRJFL"}, {"F16", "syGRJFze"},
        {"F17", "syGRbjze"}, {"F18", "syhj"},    {"F20", "qtzc"}};
    for (const auto &c : singles)
        single(c[0], c[1]);
    // The shown employer total adds the adjustment, so 1000 stored plus a tz_yb of 50 gives 1050.
    sum("C8", exactSum({v("ylDWJNZE"), v("tz_yb")}, QStringLiteral("ylDWJNZE、tz_yb")));
    sum("C19", exactSum({v("elDWJNZE"), v("tz_el")}, QStringLiteral("elDWJNZE、tz_el")));
    sum("F13", exactSum({v("syDWJNZE"), v("tz_sy")}, QStringLiteral("syDWJNZE、tz_sy")));
    sum("F21", exactSum({v("ylhj"), v("elhj"), v("syhj"), v("qtzc")}, QStringLiteral("ylhj、elhj、syhj、qtzc")));
    // These go through sum, so in StoredValues they are written as numbers, not as the stored
    // QVariant.
    sum("C23", v("dwgjj"));
    sum("F23", v("grgjj"));
    sum("F24", exactSum({v("dwgjj"), v("grgjj")}, QStringLiteral("dwgjj、grgjj")));

    // Read straight from DWje. Without a row, C26, C27, F26 and F27 keep what the template holds.
    QSqlQuery a = exec(db, QStringLiteral("SELECT syjy, byxz, byzc, qtzc FROM DWje WHERE dwbm = ?"), {dwbm});
    if (a.next()) {
        const double syjy = val(a.value(0)), byxz = val(a.value(1)), byzc = val(a.value(2)), qtzc = val(a.value(3));
        if (form == StatementForm::AllText) {
            sheet.setText(QStringLiteral("C26"), signedText(syjy));
            sheet.setText(QStringLiteral("C27"), signedText(byxz));
        } else {
            sheet.setValue(QStringLiteral("C26"), a.value(0));
            sheet.setValue(QStringLiteral("C27"), a.value(1));
        }
        // F27 is the closing balance, for example syjy 500 + byxz 200 − byzc 300 − qtzc 50 = 350.
        sum("F26", exactSum({byzc, qtzc}, QStringLiteral("byzc、qtzc")));
        sum("F27", exactSum({syjy, byxz, -byzc, -qtzc}, QStringLiteral("本月结余（syjy、byxz、byzc、qtzc）")));
    }
}

int writeFourFundBreakdown(const QSqlDatabase &db, Worksheet &sheet, const QString &dwbm, const QString &dwmc,
                           const QString &period)
{
    const Dialect &d = dialectOf(db);
    // Persons are ordered by note, with NULL as empty, then by the value of gh, then by gh's byte
    // order for ties. Indices 0 to 14 follow the select list.
    const ResultSet rows = fetchAll(
        db, QStringLiteral("SELECT gh, xm, pjgz, dwyl, tz_yb, yl, dwsy, tz_sy, sy, dwel, tz_el, el, dwgjj, grgjj, bz"
                           " FROM grb_fz_view WHERE dwbm = ? ORDER BY %1, val(gh), %2")
                .arg(d.byteOrder(QStringLiteral("COALESCE(bz, '')")), d.byteOrder(QStringLiteral("gh"))),
        {dwbm});
    // Row 8 of the template is the pattern copied to each further person row and to the total row.
    const CellRange pattern{8, 1, 8, 13};
    sheet.setText(QStringLiteral("C3"), dwmc);
    sheet.setText(QStringLiteral("B5"), dwbm);
    sheet.setText(QStringLiteral("H5"), periodCaption(period));
    // The same index as values[], plus index 9 for the per-person total.
    ExactSum sums[10]; // C to K, then M
    int r = 8;
    for (const QVariantList &p : rows.rows) {
        // Row 8 already has the template's format. Each later row gets the pattern first, and the
        // values are written over it.
        if (r != 8)
            sheet.copyRange(pattern, r, 1);
        auto v = [&p](int i) { return val(p[i]); };
        // Columns C to K in order: pjgz, dwyl+tz_yb, yl, dwsy+tz_sy, sy, dwel+tz_el, yl's medical
        // counterpart el, dwgjj, grgjj. Unemployment comes before medical.
        const double values[9] = {v(2),
                                  exactSum({v(3), v(4)}, QStringLiteral("dwyl、tz_yb")),
                                  v(5),
                                  exactSum({v(6), v(7)}, QStringLiteral("dwsy、tz_sy")),
                                  v(8),
                                  exactSum({v(9), v(10)}, QStringLiteral("dwel、tz_el")),
                                  v(11),
                                  v(12),
                                  v(13)};
        // The person's total adds all eleven raw amounts exactly in one pass instead of adding the
        // rounded pairs.
        const double total = exactSum({v(3), v(4), v(5), v(9), v(10), v(11), v(6), v(7), v(8), v(12), v(13)},
                                      kFourFundsTotal);
        sheet.setValue(r, 1, p[0]);
        sheet.setValue(r, 2, p[1]);
        // Column 5 takes p[5] (yl), column 7 takes p[8] (sy) and column 9 takes p[11] (el).
        for (int i = 0; i < 9; ++i) {
            const int column = 3 + i;
            // E, G and I carry the individual amounts as stored.
            if (column == 5 || column == 7 || column == 9)
                sheet.setValue(r, column, p[column == 5 ? 5 : column == 7 ? 8 : 11]);
            else
                sheet.setNumber(r, column, values[i]);
            // The sums add the numeric value even where the stored QVariant was written, so the
            // total row is an exact sum.
            sums[i].add(values[i]);
        }
        sheet.setNumber(r, 13, total);
        sums[9].add(total);
        // An empty note leaves the template's cell in column 14 as it is.
        if (!p[14].toString().isEmpty())
            sheet.setText(r, 14, p[14].toString());
        ++r;
    }
    // With no persons the pattern is not copied, and row 8 itself becomes the total row.
    if (r != 8)
        sheet.copyRange(pattern, r, 1);
    sheet.setText(r, 1, QStringLiteral("合计"));
    sheet.setText(r, 2, QStringLiteral("---"));
    // Index 9, the person totals, goes to column 13 (M). Indices 0 to 8 go to columns 3 to 11. An
    // overflow names its column.
    for (int i = 0; i < 10; ++i)
        sheet.setNumber(r, i < 9 ? 3 + i : 13, exactSum(sums[i], kFourFundColumns[i]));
    // A short form fits twice on the page: the second copy below the first.
    if (r < 15)
        sheet.copyRange(CellRange{1, 1, 14, 13}, 15, 1);
    // With 3 persons, rows 8 to 10 hold data and row 11 the total. Since 11 < 15, rows 1 to 14
    // were copied to row 15. With no persons this returns 0, after a total row at row 8.
    return int(rows.rows.size());
}

} // namespace tas::settlement
