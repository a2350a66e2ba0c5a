#include "declaration/declaration.h"

#include "core/numbers.h"
#include "monthly/period.h"
#include "reference/parameters.h"
#include "workbook/workbook.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <initializer_list>

namespace tas::declaration {

namespace {

// The stored columns in their fixed order.
const char *const kColumns[kStoredColumns] = {
    "a1",  "a2",  "a3",  "a4",  "a5",  "a6",  "a7",       "a8",         "a9",     "a10",    "a11",    "a12",    "a13",   "a14",
    "a15", "a16", "a17", "ny",  "sum_pjgz", "sum_dwelbj", "jbeldw", "fjeldw", "qtyjel", "sum_gr", "sum_el", "eltcl1", "eltcl2"};
constexpr int kPeriodColumn = 17;

// The medical lines 1 to 9 that are stored, and where: line 1 → 18, 2 → 19, 3 → 25,
// 4 → 20, 5 → 26, 6 → 21, 7 → 22, 8 → 23, 9 → 24.
const int kMedicalPosition[9] = {18, 19, 25, 20, 26, 21, 22, 23, 24};

QString describe(const char *code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("ny"), QStringLiteral("当前年月")},
        {QStringLiteral("dwyl"), QStringLiteral("单位养老保险缴费率")},
        {QStringLiteral("dwsy"), QStringLiteral("单位失业保险缴费率")},
        {QStringLiteral("dwel1"), QStringLiteral("单位基本医疗保险缴费率")},
        {QStringLiteral("dwel2"), QStringLiteral("单位地方附加医疗保险缴费率")}};
    const QString c = QString::fromLatin1(code);
    return QStringLiteral("%1（%2）").arg(c, names.value(c));
}

QString parameter(const QSqlDatabase &db, const char *code)
{
    try {
        return reference::csb_val(db, QString::fromLatin1(code));
    } catch (const reference::ParameterError &) {
        throw SheetError(QStringLiteral("参数表中没有参数 %1，无法计算申报表。").arg(describe(code)));
    }
}

// A rate as stored: shown unchanged, used by its value.
QString rate(const QSqlDatabase &db, const char *code)
{
    const QString text = parameter(db, code);
    if (!reference::strictNumber(text, nullptr))
        throw SheetError(QStringLiteral("参数 %1的值“%2”不是数字，无法计算申报表。").arg(describe(code), text));
    return text;
}

QString period(const QSqlDatabase &db)
{
    const QString text = parameter(db, "ny");
    const QString ny = text.trimmed();
    static const QRegularExpression yyyymm(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (!yyyymm.match(ny).hasMatch())
        throw SheetError(QStringLiteral("参数 %1的值“%2”不是六位年月（YYYYMM），无法计算申报表。").arg(describe("ny"), text));
    return ny;
}

bool hasValue(const QVariant &v)
{
    return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
}

// A sum as shown: its number text, "0" when it has no value.
QString shown(const QVariant &v)
{
    return hasValue(v) ? numberText(val(v)) : QStringLiteral("0");
}

// The exact sum of the values of texts and sums, rounded to the nearest double.
double sumOf(std::initializer_list<QVariant> parts)
{
    ExactSum s;
    for (const QVariant &p : parts)
        if (hasValue(p))
            s.add(val(p));
    return s.value();
}

// A figure of a computed line. One whose 15 digits are beyond the largest number has
// no text (it would be written as 0): the sheet is refused, naming the line.
double checked(double x, int line)
{
    if (fifteenDigitsInRange(x))
        return x;
    const QString name = QStringLiteral("申报表第%1行").arg(line);
    throw DbError(DbCause::SumOutOfRange,
                  QStringLiteral("%1的金额超出了数值范围，操作未完成。请检查职工的缴费基数、缴费额和补缴金额中"
                                 "是否有过大的金额。")
                      .arg(name),
                  QString::fromUtf8(sumOutOfRangeWords(name.toUtf8())), QString());
}

// A computed line as shown: at most 15 significant digits.
QString figure(double x, int line)
{
    return numberText(checked(x, line));
}

// A computed line that adds texts and sums exactly.
QString total(std::initializer_list<QVariant> parts, int line)
{
    return figure(sumOf(parts), line);
}

// An employer amount: the base times the rate in percent, raised to the next 0.1. A
// base near the largest number times the rate overflows before the division brings
// it back: the same amount is then the base times the rate's fraction.
QString employerAmount(const QString &base, const QString &ratePercent, int line)
{
    const double b = val(QStringView(base)), rate = val(QStringView(ratePercent));
    double amount = b * rate / 100;
    if (!std::isfinite(amount))
        amount = b * (rate / 100);
    return figure(F2j(checked(amount, line)), line);
}

// The two stored sums in one statement: grb_sum at 0 to 4, bjb_sum at 5 to 10.
struct Sums {
    QVariantList grb; // base, pension, medical, unemployment, contributors
    QVariantList bjb; // individual pension, medical, unemployment; employer pension, medical, unemployment
};

Sums readSums(const QSqlDatabase &db)
{
    QSqlQuery q = exec(db, QStringLiteral("SELECT g.sum_pjgz, g.sum_yl, g.sum_el, g.sum_sy, g.jfrs,"
                                          " b.sum_zhgrbj, b.sum_grelbj, b.sum_grsybj, b.sum_dwylbj, b.sum_dwelbj, b.sum_dwsybj"
                                          " FROM grb_sum g CROSS JOIN bjb_sum b"));
    Sums s;
    if (q.next()) {
        for (int i = 0; i < 5; ++i)
            s.grb << q.value(i);
        for (int i = 5; i < 11; ++i)
            s.bjb << q.value(i);
    }
    while (s.grb.size() < 5)
        s.grb << QVariant();
    while (s.bjb.size() < 6)
        s.bjb << QVariant();
    return s;
}

// What a sheet starts from: its two rates as stored (shown unchanged), the period and
// the sums of the month.
struct Start {
    Sheet sheet;
    QStringList rates;
    Sums sums;
};

Start startSheet(const QSqlDatabase &db, std::initializer_list<const char *> rateCodes)
{
    Start st;
    for (const char *code : rateCodes)
        st.rates << rate(db, code);
    st.sheet.ny = period(db);
    st.sheet.label = periodLabel(st.sheet.ny);
    st.sums = readSums(db);
    return st;
}

// One statement adding the month's row or rewriting the given positions of it, while
// the month is still the sheet's: a month closed meanwhile (by another workstation)
// takes no declaration of the period it left behind.
void upsert(const QSqlDatabase &db, const QString &ny, const QList<int> &positions, const QVariantList &values)
{
    QStringList names, marks, updates;
    for (int p : positions) {
        const QString c = QString::fromLatin1(kColumns[p]);
        names << c;
        marks << QStringLiteral("?");
        if (p != kPeriodColumn)
            updates << QStringLiteral("%1 = excluded.%1").arg(c);
    }
    TransactionGuard tx(db);
    if (!monthly::periodStillIs(db, ny))
        throw SheetError(monthly::periodChangedNotice());
    exec(db,
         QStringLiteral("INSERT INTO sbb (%1) VALUES (%2) ON CONFLICT (ny) DO UPDATE SET %3")
             .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), updates.join(QStringLiteral(", "))),
         values);
    tx.commit();
}

bool plainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return number.match(text).hasMatch();
}

void writeFigure(Worksheet &sheet, const QString &cell, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        sheet.setValue(cell, QVariant());
    else if (plainNumber(t))
        sheet.setNumber(cell, val(QStringView(t)));
    else
        sheet.setText(cell, text);
}

} // namespace

QString periodLabel(const QString &ny)
{
    const QString p = ny.trimmed();
    return p.left(4) + QStringLiteral("年") + p.mid(4, 2) + QStringLiteral("月");
}

Sheet computePensionSheet(const QSqlDatabase &db)
{
    const Start st = startSheet(db, {"dwyl", "dwsy"});
    Sheet s = st.sheet;
    const Sums &sums = st.sums;
    const QString &dwyl = st.rates[0], &dwsy = st.rates[1];

    QString l[kPensionLines + 1];
    // Each sum of the contributors counts on its own, an empty one (no contributor, or
    // only empty amounts, which read 0) as 0: the base does not decide for the others.
    l[1] = shown(sums.grb[0]);
    l[7] = shown(sums.grb[1]);
    l[15] = shown(sums.grb[3]);
    l[18] = shown(sums.grb[4]);
    l[9] = l[1];
    l[2] = l[10] = QStringLiteral("0");
    l[3] = dwyl;
    l[11] = dwsy;
    // Each back-payment sum counts on its own: an empty one counts 0.
    l[5] = shown(sums.bjb[3]);
    l[13] = shown(sums.bjb[5]);
    l[6] = total({l[7], sums.bjb[0]}, 6);
    l[14] = total({l[15], sums.bjb[2]}, 14);
    // Both employer amounts are taken on the base of line 1.
    l[4] = employerAmount(l[1], l[3], 4);
    l[12] = employerAmount(l[1], l[11], 12);
    l[8] = total({l[4], l[5], l[6]}, 8);
    l[16] = total({l[12], l[13], l[14]}, 16);
    l[17] = total({l[8], l[16]}, 17);
    for (int i = 1; i <= kPensionLines; ++i)
        s.lines << l[i];
    return s;
}

Sheet computeMedicalSheet(const QSqlDatabase &db)
{
    const Start st = startSheet(db, {"dwel1", "dwel2"});
    Sheet s = st.sheet;
    const Sums &sums = st.sums;
    const QString &dwel1 = st.rates[0], &dwel2 = st.rates[1];

    QString l[kMedicalLines + 1];
    l[1] = shown(sums.grb[0]);
    l[9] = shown(sums.grb[2]);
    l[7] = shown(sums.bjb[4]);
    l[8] = total({l[9], sums.bjb[1]}, 8);
    l[2] = QStringLiteral("0");
    l[3] = dwel1;
    l[5] = dwel2;
    const QString base = total({l[2], l[1]}, 1);
    l[4] = employerAmount(base, l[3], 4);
    l[6] = employerAmount(base, l[5], 6);
    l[10] = total({l[4], l[6], l[7], l[8]}, 10);
    for (int i = 1; i <= kMedicalLines; ++i)
        s.lines << l[i];
    return s;
}

void savePensionSheet(const QSqlDatabase &db, const Sheet &sheet)
{
    if (sheet.lines.size() < 17 || sheet.ny.isEmpty())
        throw SheetError(QStringLiteral("申报表不完整，未保存。"));
    QList<int> positions;
    QVariantList values;
    for (int p = 0; p < 17; ++p) {
        positions << p;
        values << sheet.lines[p];
    }
    positions << kPeriodColumn;
    values << sheet.ny;
    upsert(db, sheet.ny, positions, values);
}

void saveMedicalSheet(const QSqlDatabase &db, const Sheet &sheet)
{
    if (sheet.lines.size() < 9 || sheet.ny.isEmpty())
        throw SheetError(QStringLiteral("申报表不完整，未保存。"));
    QList<int> positions;
    QVariantList values;
    for (int line = 1; line <= 9; ++line) {
        positions << kMedicalPosition[line - 1];
        values << sheet.lines[line - 1];
    }
    positions << kPeriodColumn;
    values << sheet.ny;
    upsert(db, sheet.ny, positions, values);
}

QList<QStringList> readArchive(const QSqlDatabase &db)
{
    QStringList names;
    for (const char *c : kColumns)
        names << QString::fromLatin1(c);
    QSqlQuery q = exec(db, QStringLiteral("SELECT %1 FROM SBBBAK ORDER BY TRIM(ny), rid").arg(names.join(QStringLiteral(", "))));
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < kStoredColumns; ++i)
            row << (q.value(i).isNull() ? QString() : q.value(i).toString());
        rows << row;
    }
    return rows;
}

QStringList archivedPensionLines(const QStringList &row)
{
    // Line 1 shows a9 and line 9 shows a1: the pension save stores the same base in both.
    QStringList lines;
    for (int p = 0; p < 17; ++p)
        lines << row.value(p);
    lines.swapItemsAt(0, 8);
    return lines;
}

QStringList archivedMedicalLines(const QStringList &row)
{
    QStringList lines;
    for (int line = 1; line <= 9; ++line)
        lines << row.value(kMedicalPosition[line - 1]);
    lines << medicalTotal(lines[3], lines[5], lines[6], lines[7]);
    return lines;
}

QString medicalTotal(const QString &l4, const QString &l6, const QString &l7, const QString &l8)
{
    return total({l4, l6, l7, l8}, 10);
}

void fillPensionWorkbook(Worksheet &sheet, const QString &label, const QStringList &lines)
{
    sheet.setText(QStringLiteral("B4"), label);
    sheet.activate();
    sheet.select(QStringLiteral("A1:K18"));
    for (int i = 0; i < 8; ++i) {
        writeFigure(sheet, QStringLiteral("B%1").arg(8 + i), lines.value(i));
        writeFigure(sheet, QStringLiteral("D%1").arg(8 + i), lines.value(8 + i));
    }
    writeFigure(sheet, QStringLiteral("B17"), lines.value(16));
}

void fillMedicalWorkbook(Worksheet &sheet, const QString &label, const QStringList &lines)
{
    sheet.setText(QStringLiteral("D4"), label);
    sheet.activate();
    sheet.select(QStringLiteral("A1:F18"));
    for (int i = 0; i < kMedicalLines; ++i)
        writeFigure(sheet, QStringLiteral("F%1").arg(7 + i), lines.value(i));
}

} // namespace tas::declaration
