#include "reference/parameters.h"

#include "reference/bulk_insert.h"
#include "reference/contribution.h"
#include "shell/numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace tas::reference {

namespace {

const QStringList kRateCodes = {QStringLiteral("ylgr"),  QStringLiteral("elgr"),  QStringLiteral("sygr"),
                                QStringLiteral("ylgrjz"), QStringLiteral("dwgjj"), QStringLiteral("grgjj"),
                                QStringLiteral("dwyl"),  QStringLiteral("dwel1"), QStringLiteral("dwel2"),
                                QStringLiteral("dwsy")};
const QStringList kAmountCodes = {QStringLiteral("maxpjgz"),  QStringLiteral("minpjgz"),  QStringLiteral("pjgz"),
                                  QStringLiteral("pjgz2"),    QStringLiteral("maxpjgz2"), QStringLiteral("minpjgz2")};

bool allDigits(const QString &s, int length)
{
    if (s.size() != length)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Texts of the rows of CSB by code; the first row of a code wins, as a filter on the
// code takes the first remaining row.
QHash<QString, QString> valuesByCode(const QSqlDatabase &db)
{
    QHash<QString, QString> out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT cs, Val FROM CSB ORDER BY rid"));
    while (q.next()) {
        const QString cs = q.value(0).toString();
        if (!out.contains(cs))
            out.insert(cs, q.value(1).toString());
    }
    return out;
}

QString required(const QHash<QString, QString> &values, const QString &code)
{
    auto it = values.find(code);
    if (it == values.end())
        throw ParameterError(QStringLiteral("参数表中没有参数“%1”，不能进行个人基本信息初始化！").arg(code));
    return it.value();
}

double limit(const QHash<QString, QString> &values, const QString &code)
{
    const QString text = required(values, code);
    double v = 0;
    if (!strictNumber(text, &v))
        throw ParameterError(QStringLiteral("参数“%1”的值“%2”不是数字，不能进行个人基本信息初始化！").arg(code, text));
    return v;
}

// Temporary tables of the recomputation; each session has its own.
QString tempTable(const QSqlDatabase &db, const char *name)
{
    return (engineOf(db) == Engine::SQLite ? QStringLiteral("temp.") : QStringLiteral("pg_temp.")) + QLatin1String(name);
}

QStringList distinctTexts(const QSqlDatabase &db, const char *column)
{
    QStringList out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT DISTINCT COALESCE(%1, '') FROM grb_d").arg(QLatin1String(column)));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

QList<Parameter> readParameters(const QSqlDatabase &db)
{
    QList<Parameter> out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT rid, cs, sm, Val FROM CSB ORDER BY rid"));
    while (q.next())
        out << Parameter{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return out;
}

QString csb_val(const QSqlDatabase &db, const QString &code)
{
    QSqlQuery q = exec(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = ? ORDER BY rid"), {code});
    if (!q.next())
        throw ParameterError(QStringLiteral("参数表中没有参数“%1”！").arg(code));
    return q.value(0).toString();
}

bool strictNumber(const QString &text, double *out)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
    if (!plain.match(text).hasMatch())
        return false;
    if (out)
        *out = val(QStringView(text));
    return true;
}

QString checkParameterValue(const QString &code, const QString &value)
{
    const QString c = code.trimmed();
    if (kRateCodes.contains(c) || kAmountCodes.contains(c)) {
        if (!strictNumber(value, nullptr))
            return QStringLiteral("参数值必须是数字！");
    } else if (c == QLatin1String("ny")) {
        const int month = value.mid(4).toInt();
        if (!allDigits(value, 6) || month < 1 || month > 12)
            return QStringLiteral("参数值必须是六位年月（YYYYMM）！");
    } else if (c == QLatin1String("nd")) {
        if (!allDigits(value, 4))
            return QStringLiteral("参数值必须是四位年份（YYYY）！");
    }
    return QString();
}

void storeParameter(const QSqlDatabase &db, qint64 rid, const QString &sm, const QString &val)
{
    TransactionGuard tx(db);
    const QVariant code = scalar(db, QStringLiteral("SELECT cs FROM CSB WHERE rid = ?"), {rid});
    if (!code.isValid())
        throw ParameterError(QStringLiteral("该参数已不在参数表中！"));
    const QString refused = checkParameterValue(code.toString(), val);
    if (!refused.isEmpty())
        throw ParameterError(refused);
    exec(db, QStringLiteral("UPDATE CSB SET sm = ?, Val = ? WHERE rid = ?"), {sm, val, rid});
    tx.commit();
}

MonthRecordCounts monthRecordCounts(const QSqlDatabase &db)
{
    MonthRecordCounts c;
    c.changes = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BGLSB")).toInt();
    c.backPayments = scalar(db, QStringLiteral("SELECT COUNT(*) FROM BJB")).toInt();
    return c;
}

RecomputeParameters readRecomputeParameters(const QSqlDatabase &db)
{
    const QHash<QString, QString> v = valuesByCode(db);
    auto rate = [&v](const char *code) { return val(QStringView(required(v, QLatin1String(code)))); };
    RecomputeParameters p;
    p.ylgr = rate("ylgr");
    p.elgr = rate("elgr");
    p.sygr = rate("sygr");
    p.maxpjgz = limit(v, QStringLiteral("maxpjgz"));
    p.minpjgz = limit(v, QStringLiteral("minpjgz"));
    p.ylgrjz = rate("ylgrjz");
    p.maxpjgz2 = limit(v, QStringLiteral("maxpjgz2"));
    p.minpjgz2 = limit(v, QStringLiteral("minpjgz2"));
    p.dwgjj = rate("dwgjj");
    p.grgjj = rate("grgjj");
    return p;
}

EmployeeAmounts employeeAmounts(const RecomputeParameters &p, double base, double fundBase)
{
    EmployeeAmounts a;
    a.pjgz = F_grjfe(base, 100, p.maxpjgz, p.minpjgz);
    a.yld = F_grjfe(base, p.ylgr, p.maxpjgz, p.minpjgz);
    a.yl2d = F_grjfe(base, p.ylgrjz, p.maxpjgz, p.minpjgz);
    a.eld = F_grjfe(base, p.elgr, p.maxpjgz, p.minpjgz);
    a.syd = F_grjfe(base, p.sygr, p.maxpjgz, p.minpjgz);
    a.dwgjj = F_gjjjfe(fundBase, p.dwgjj, p.maxpjgz2, p.minpjgz2);
    a.grgjj = F_gjjjfe(fundBase, p.grgjj, p.maxpjgz2, p.minpjgz2);
    return a;
}

// The new columns depend only on the texts of pjgz and gjjpjgz. The distinct texts are
// read, computed here with the program's own rounding, sent in bulk into two
// temporary tables keyed by the text, and every employee row is then rewritten by
// one UPDATE joined on its two texts.
int recomputeEmployees(const QSqlDatabase &db)
{
    TransactionGuard tx(db);
    const RecomputeParameters p = readRecomputeParameters(db);
    if (engineOf(db) == Engine::PostgreSQL) {
        // Other workstations may read but not change employees until the rewrite is
        // committed, so that every row is rewritten from the texts read here.
        exec(db, QStringLiteral("LOCK TABLE grb_d IN EXCLUSIVE MODE"));
    }
    const int employees = scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d")).toInt();

    const QString baseTable = tempTable(db, "recompute_base");
    const QString fundTable = tempTable(db, "recompute_fund");
    for (const QString &t : {baseTable, fundTable})
        exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
    exec(db, QStringLiteral("CREATE TEMP TABLE recompute_base (src TEXT PRIMARY KEY, pjgz TEXT, yld TEXT, yl2d TEXT,"
                            " eld TEXT, syd TEXT)"));
    exec(db, QStringLiteral("CREATE TEMP TABLE recompute_fund (src TEXT PRIMARY KEY, dwgjj TEXT, grgjj TEXT)"));

    QList<QVariantList> rows;
    for (const QString &text : distinctTexts(db, "pjgz")) {
        const EmployeeAmounts a = employeeAmounts(p, val(QStringView(text)), 0);
        rows << QVariantList{text, numberText(a.pjgz), amountText(a.yld), amountText(a.yl2d), amountText(a.eld),
                             amountText(a.syd)};
    }
    insertRows(db, baseTable, {QStringLiteral("src"), QStringLiteral("pjgz"), QStringLiteral("yld"),
                               QStringLiteral("yl2d"), QStringLiteral("eld"), QStringLiteral("syd")}, rows);
    rows.clear();
    for (const QString &text : distinctTexts(db, "gjjpjgz")) {
        const double g = val(QStringView(text));
        rows << QVariantList{text, amountText(F_gjjjfe(g, p.dwgjj, p.maxpjgz2, p.minpjgz2)),
                             amountText(F_gjjjfe(g, p.grgjj, p.maxpjgz2, p.minpjgz2))};
    }
    insertRows(db, fundTable, {QStringLiteral("src"), QStringLiteral("dwgjj"), QStringLiteral("grgjj")}, rows);

    QSqlQuery q = exec(db, QStringLiteral("UPDATE grb_d SET pjgz = b.pjgz, yld = b.yld, yl2d = b.yl2d, eld = b.eld,"
                                          " SYD = b.syd, dwgjj = f.dwgjj, grgjj = f.grgjj"
                                          " FROM %1 b, %2 f"
                                          " WHERE b.src = COALESCE(grb_d.pjgz, '') AND f.src = COALESCE(grb_d.gjjpjgz, '')")
                                .arg(baseTable, fundTable));
    const int rewritten = q.numRowsAffected();
    if (rewritten != employees) {
        throw DbError(QStringLiteral("个人基本信息初始化未能改写全部职工（%1 / %2），已撤销。").arg(rewritten).arg(employees));
    }
    for (const QString &t : {baseTable, fundTable})
        exec(db, QStringLiteral("DROP TABLE %1").arg(t));
    tx.commit();
    return employees;
}

} // namespace tas::reference
