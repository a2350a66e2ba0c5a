/*
 * Turns the query window's entries into an SQL filter, runs the employee register, the monthly
 * contributions and a free field export, and writes each result into a worksheet. gr_query keeps
 * one Condition per criterion, set by confirmBox, setMale, setFemale, setDepartments and setUnit.
 * where() joins the criteria that are not neutral with AND and collects their bound values in the
 * order of their placeholders. Column names enter SQL only as literals in this file or, for the
 * field export, after checkFieldNames has matched them against GRB's own columns. Every sheet has
 * the title in row 1, captions in row 3 and data from row 4.
 */
#include "reference/employee_query.h"

#include "core/numbers.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "workbook/workbook.h"

namespace tas::reference {

namespace {

// A text bound as the empty text rather than as a missing value.
QString bound(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

Condition equals(const char *column, const QString &value)
{
    return Condition{QStringLiteral("%1 = ?").arg(QLatin1String(column)), {bound(value)}};
}

// The identity-card number with the places of its birth date and sex digit: an
// 18-character number holds YYYYMMDD in characters 7 to 14 and the sex digit at 17; a
// 15-character one YYMMDD in characters 7 to 12 and the sex digit at 15.
const QString kSfzh = QStringLiteral("COALESCE(sfzh, '')");
QString idLength18() { return QStringLiteral("length(%1) = 18").arg(kSfzh); }

// Characters of the birth year (two digits) onward, as many as the entry has.
Condition birthDate(const QString &entry)
{
    // The start skips a long number's century. For example, the entry "7503" compares characters 9
    // to 12 of an 18-character number, or 7 to 10 of a 15-character one, with "7503".
    return Condition{QStringLiteral("substr(%1, CASE WHEN %2 THEN 9 ELSE 7 END, %3) = ?")
                         .arg(kSfzh, idLength18())
                         .arg(entry.size()),
                     {entry}};
}

// The sex digit is odd for a man; a missing or non-digit character counts 0 (even).
QString sexDigitOdd()
{
    // A NULL number becomes '' through COALESCE; substr then yields nothing in the list, so the
    // digit counts as even.
    return QStringLiteral("substr(%1, CASE WHEN %2 THEN 17 ELSE 15 END, 1) IN ('1', '3', '5', '7', '9')")
        .arg(kSfzh, idLength18());
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

const QString kTitle = QStringLiteral("职工社会保险名册");

void writeRows(Worksheet &ws, const PackedRows &rows, const QList<int> &columnOrder)
{
    // columnOrder[c] is the grid column that goes to sheet column c + 1; data rows start at sheet
    // row 4.
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < columnOrder.size(); ++c)
            ws.setValue(int(4 + r), c + 1, rows.value(r, columnOrder[c]));
}

void writeHeader(Worksheet &ws, const QStringList &headers)
{
    ws.setText(1, 4, kTitle);
    for (int c = 0; c < headers.size(); ++c)
        ws.setText(3, c + 1, headers[c]);
}

} // namespace

void gr_query::reset()
{
    *this = gr_query();
}

void gr_query::confirmBox(int i, const QString &text)
{
    const QString t = text.trimmed();
    Condition *targets[] = {&query_0, &query_1, &query_2, &query_3};
    // An index outside 0 to 3 is ignored.
    if (i < 0 || i > 3)
        return;
    // Only an empty box clears its criterion; a box holding blanks goes on with the trimmed text.
    if (text.isEmpty()) {
        *targets[i] = Condition();
        return;
    }
    switch (i) {
    case 0: query_0 = equals("gh", t); break;
    case 1: query_1 = equals("xm", t); break;
    // The identity number is matched in the form typedKeyText gives the untrimmed entry.
    case 2: query_2 = equals("sfzh", typedKeyText(text, KeyKind::IdNumber)); break;
    case 3:
        // A birth entry of any other length leaves query_3 as it was.
        if (t.size() == 2 || t.size() == 4)
            query_3 = birthDate(t);
        break;
    }
}

void gr_query::setMale(bool ticked)
{
    query_a = ticked ? Condition{sexDigitOdd(), {}} : Condition();
}

void gr_query::setFemale(bool ticked)
{
    // Ticking both boxes joins an odd and a not-odd test with AND, which matches no row.
    query_b = ticked ? Condition{QStringLiteral("NOT (%1)").arg(sexDigitOdd()), {}} : Condition();
}

void gr_query::setDepartments(const QStringList &codes)
{
    if (codes.isEmpty()) {
        query_q = Condition();
        return;
    }
    QStringList marks;
    QVariantList values;
    // For example, {"01", "03"} gives "bm IN (?, ?)" with the values "01" and "03".
    for (const QString &c : codes) {
        marks << QStringLiteral("?");
        values << bound(c);
    }
    query_q = Condition{QStringLiteral("bm IN (%1)").arg(marks.join(QStringLiteral(", "))), values};
}

void gr_query::setUnit(bool found, const QString &code)
{
    // The unit restricts the query only when it was found; otherwise the criterion is neutral.
    Query_DW = found ? equals("dwbm", code.trimmed()) : Condition();
}

Condition gr_query::where(bool withDepartments) const
{
    Condition all;
    QStringList parts;
    // The list order fixes both the order of the clauses and the order of their values. For
    // example, a unit and a staff number give " WHERE (dwbm = ?) AND (gh = ?)". With no criteria
    // the SQL stays empty and every row is returned.
    QList<const Condition *> each{&Query_DW, &query_0, &query_1, &query_2, &query_3, &query_a, &query_b};
    if (withDepartments)
        each << &query_q;
    for (const Condition *c : each) {
        if (c->neutral())
            continue;
        parts << QStringLiteral("(%1)").arg(c->sql);
        all.values << c->values;
    }
    if (!parts.isEmpty())
        all.sql = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return all;
}

QList<DepartmentEntry> departmentsDescending(const QSqlDatabase &db)
{
    QList<DepartmentEntry> list;
    for (const QVariantList &row : fetchAll(db, QStringLiteral("SELECT bm, BMSM FROM bm_view ORDER BY bm DESC")).rows)
        list << DepartmentEntry{text(row[0]), text(row[1])};
    return list;
}

PackedRows queryEmployees(const QSqlDatabase &db, const gr_query &criteria)
{
    // The department criterion applies only here; the monthly view is queried with where(false).
    Condition w = criteria.where(true);
    return fetchPacked(db,
                       {"DWBM", "dwmc", "GH", "XM", "SFZH", "CJGZNY", "GL92", "pjGZ", "YL", "YL2", "EL", "SY",
                        "COALESCE(bmsm1, '') || COALESCE(bmsm2, '') || COALESCE(bmsm3, '') || COALESCE(bmsm4, '')"
                        " || COALESCE(bmsm5, '')"},
                       QStringLiteral("FROM grb_bm") + w.sql + QStringLiteral(" ORDER BY val(GH), rid"), w.values,
                       {"单位号", "单位名称", "工号", "姓名", "身份证号", "参加工作年月", "九二年工龄", "缴费基数", "养老个人",
                        "养老记帐", "医疗个人", "失业个人", "部门说明"});
}

PackedRows queryMonthlyContributions(const QSqlDatabase &db, const gr_query &criteria)
{
    Condition w = criteria.where(false);
    // An employer share with its adjustment is money: their exact sum at 15 significant
    // digits, so that no binary remainder shows (1000.3 less 1000.1 is 0.2), named if it
    // is beyond the largest number; given back as numbers.
    const Dialect &d = dialectOf(db);
    auto share = [&d](const char *caption, const char *amount, const char *adjustment) {
        const QString a = QString::fromLatin1(amount), j = QString::fromLatin1(adjustment);
        return d.moneyTotal({a, j}, {}, QStringLiteral("%1（%2、%3）").arg(QString::fromUtf8(caption), a, j));
    };
    PackedRows rows = fetchPacked(
        db,
        {"dwbm", "dwmc", "bgny", "gh", "xm", share("单位养老", "dwyl", "tz_yb"), "yl", share("单位医疗", "dwel", "tz_el"),
         "el", share("单位失业", "dwsy", "tz_sy"), "sy", "dwgjj", "grgjj", "bz", "sfzh"},
        QStringLiteral("FROM grb_fz_view_bak") + w.sql + QStringLiteral(" ORDER BY val(gh), bgny, rid"), w.values,
        {"单位号", "单位名称", "年月", "工号", "姓名", "单位养老", "个人养老", "单位医疗", "个人医疗", "单位失业", "个人失业",
         "单位公积金", "个人公积金", "备注", "身份证号"});
    // Columns 5, 7 and 9 are the three employer shares, typed as numbers for the workbook.
    for (int c : {5, 7, 9})
        rows.setColumnType(c, QMetaType(QMetaType::Double));
    return rows;
}

void fillEmployeeSheet(Worksheet &ws, const PackedRows &employees)
{
    writeHeader(ws, {QStringLiteral("单位号"), QStringLiteral("单位名称"), QStringLiteral("工号"), QStringLiteral("姓名"),
                     QStringLiteral(" 身份证号 "), QStringLiteral(" 参加工作年月"), QStringLiteral("92年工龄"),
                     QStringLiteral(" 缴费基数 "), QStringLiteral("养老个人"), QStringLiteral("养老记帐"),
                     QStringLiteral(" 医疗个人"), QStringLiteral(" 失业个人"), QStringLiteral(" 部门说明")});
    writeRows(ws, employees, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

void fillMonthlySheet(Worksheet &ws, const PackedRows &months)
{
    writeHeader(ws, {QStringLiteral("单位号"), QStringLiteral("单位名称"), QStringLiteral("年月"), QStringLiteral("工号"),
                     QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("单位养老"), QStringLiteral("个人养老"),
                     QStringLiteral("单位医疗"), QStringLiteral("个人医疗"), QStringLiteral("单位失业"),
                     QStringLiteral("个人失业"), QStringLiteral("单位公积金"), QStringLiteral("个人公积金"),
                     QStringLiteral("备注")});
    // The identity-card number, last in the grid, comes sixth in the workbook.
    writeRows(ws, months, {0, 1, 2, 3, 4, 14, 5, 6, 7, 8, 9, 10, 11, 12, 13});
}

QList<ExportField> readFieldList(const QSqlDatabase &db)
{
    QList<ExportField> fields;
    for (const QVariantList &row : fetchAll(db, QStringLiteral("SELECT field_name, sm FROM FIELD_LIST ORDER BY rid")).rows)
        fields << ExportField{text(row[0]), text(row[1])};
    return fields;
}

QString unknownFieldMessage(const QString &fieldName)
{
    return QStringLiteral("导出项目“%1”不是职工信息中的数据列，无法导出！").arg(fieldName);
}

ChosenColumns checkFieldNames(const QSqlDatabase &db, const QStringList &fieldNames)
{
    // The columns GRB really has; only these names ever enter the export's SQL, in
    // GRB's own spelling. The hidden row key is not an employee column.
    QStringList known = fetchAll(db, QStringLiteral("SELECT * FROM GRB WHERE 1 = 0")).columns;
    // rid is dropped from the list, so it can never be chosen as an export column.
    known.removeIf([](const QString &c) { return c.compare(QLatin1String("rid"), Qt::CaseInsensitive) == 0; });
    ChosenColumns chosen;
    for (const QString &name : fieldNames) {
        // A name is compared by its first ten characters after trimming, in any case. The first
        // unknown name ends the check, returning that name and no columns.
        const QString wanted = name.trimmed().left(10).trimmed();
        auto it = std::find_if(known.cbegin(), known.cend(),
                               [&](const QString &c) { return c.compare(wanted, Qt::CaseInsensitive) == 0; });
        if (it == known.cend())
            return ChosenColumns{{}, wanted};
        // The column is taken in GRB's spelling, not as typed.
        chosen.columns << *it;
    }
    return chosen;
}

ResultSet queryFieldExport(const QSqlDatabase &db, const QStringList &columns)
{
    QStringList select = columns;
    // The trailing empty column is never written: fillFieldExport reads only as many columns as
    // there are captions.
    select << QStringLiteral("NULL AS kong");
    return fetchAll(db, QStringLiteral("SELECT %1 FROM GRB ORDER BY val(gh), rid").arg(select.join(QStringLiteral(", "))));
}

void fillFieldExport(Worksheet &ws, const QStringList &captions, const ResultSet &employees)
{
    ws.setText(1, 4, kTitle);
    for (int c = 0; c < captions.size(); ++c)
        ws.setText(3, c + 1, captions[c].trimmed().left(20));
    // Yes/no columns are kept as 1/0; in the workbook they are true or false.
    const schema::Table *grb = schema::mainSchema().table(QStringLiteral("grb_d"));
    QList<bool> yesNo;
    for (int c = 0; c < captions.size(); ++c) {
        // A column counts as yes/no when its result name matches, in any case, a YesNo column of
        // grb_d.
        bool flag = false;
        for (const schema::Column &col : grb->columns)
            if (col.type == schema::Type::YesNo && col.name.compare(employees.columns.value(c), Qt::CaseInsensitive) == 0)
                flag = true;
        yesNo << flag;
    }
    for (int r = 0; r < employees.rows.size(); ++r) {
        for (int c = 0; c < captions.size(); ++c) {
            const QVariant &v = employees.rows[r][c];
            // A NULL yes/no cell is written as it is, not as false.
            if (yesNo[c] && !v.isNull())
                ws.setBoolean(4 + r, c + 1, v.toInt() != 0);
            else
                ws.setValue(4 + r, c + 1, v);
        }
    }
}

} // namespace tas::reference
