#include "reference/parameters.h"

#include "db/bulk_insert.h"
#include "db/dialect.h"
#include "reference/contribution.h"
#include "core/numbers.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <array>

namespace tas::reference {

namespace {

const QStringList kRateCodes = {QStringLiteral("ylgr"),  QStringLiteral("elgr"),  QStringLiteral("sygr"),
                                QStringLiteral("ylgrjz"), QStringLiteral("dwgjj"), QStringLiteral("grgjj"),
                                QStringLiteral("dwyl"),  QStringLiteral("dwel1"), QStringLiteral("dwel2"),
                                QStringLiteral("dwsy")};
const QStringList kAmountCodes = {QStringLiteral("maxpjgz"),  QStringLiteral("minpjgz"),  QStringLiteral("pjgz"),
                                  QStringLiteral("pjgz2"),    QStringLiteral("maxpjgz2"), QStringLiteral("minpjgz2")};
// The codes the recomputation of the employees reads: a change of one of them is
// stored together with the recomputation.
const QStringList kRecomputeCodes = {QStringLiteral("ylgr"),     QStringLiteral("elgr"),     QStringLiteral("sygr"),
                                     QStringLiteral("ylgrjz"),   QStringLiteral("maxpjgz"),  QStringLiteral("minpjgz"),
                                     QStringLiteral("maxpjgz2"), QStringLiteral("minpjgz2"), QStringLiteral("dwgjj"),
                                     QStringLiteral("grgjj")};

// The pairs of limits of a base: the lower may not stand above the upper.
struct LimitPair {
    const char *lower, *upper, *what;
};
const LimitPair kLimitPairs[] = {
    {"minpjgz", "maxpjgz", "社会保险缴费基数"},
    {"minpjgz2", "maxpjgz2", "住房公积金缴费基数"},
};

QString crossedLimitsMessage(const LimitPair &pair, const QString &lower, const QString &upper)
{
    return QStringLiteral("%1下限（%2）不得高于上限（%3）").arg(QString::fromUtf8(pair.what), lower.trimmed(), upper.trimmed());
}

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
    return dialectOf(db).temporaryTable(QLatin1String(name));
}

QStringList distinctTexts(const QSqlDatabase &db, const char *column)
{
    QStringList out;
    QSqlQuery q = exec(db, QStringLiteral("SELECT DISTINCT COALESCE(%1, '') FROM grb_d").arg(QLatin1String(column)));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The five contributions of one base at the current rates and limits.
struct ContributionRules {
    explicit ContributionRules(const RecomputeParameters &p)
        : pjgz(100, p.maxpjgz, p.minpjgz), yld(p.ylgr, p.maxpjgz, p.minpjgz), yl2d(p.ylgrjz, p.maxpjgz, p.minpjgz),
          eld(p.elgr, p.maxpjgz, p.minpjgz), syd(p.sygr, p.maxpjgz, p.minpjgz)
    {
    }
    void apply(double base, EmployeeAmounts *a) const
    {
        a->pjgz = pjgz(base);
        a->yld = yld(base);
        a->yl2d = yl2d(base);
        a->eld = eld(base);
        a->syd = syd(base);
    }
    Contribution pjgz, yld, yl2d, eld, syd;
};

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
    return plainDecimal(QStringView(text), out);
}

bool numericParameter(const QString &code)
{
    const QString c = code.trimmed();
    return kRateCodes.contains(c) || kAmountCodes.contains(c) || c == QLatin1String("ny") || c == QLatin1String("nd");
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

bool storeParameter(const QSqlDatabase &db, qint64 rid, const QString &sm, const QString &val)
{
    TransactionGuard tx(db);
    const QVariant code = scalar(db, QStringLiteral("SELECT cs FROM CSB WHERE rid = ?"), {rid});
    if (!code.isValid())
        throw ParameterError(QStringLiteral("该参数已不在参数表中！"));
    const QString cs = code.toString().trimmed();
    const QString refused = checkParameterValue(cs, val);
    if (!refused.isEmpty())
        throw ParameterError(refused);
    for (const LimitPair &pair : kLimitPairs) {
        const bool isLower = cs == QLatin1String(pair.lower);
        if (!isLower && cs != QLatin1String(pair.upper))
            continue;
        const QVariant other = scalar(db, QStringLiteral("SELECT Val FROM CSB WHERE cs = ? ORDER BY rid"),
                                      {QLatin1String(isLower ? pair.upper : pair.lower)});
        double mine = 0, theirs = 0;
        if (other.isValid() && strictNumber(val, &mine) && strictNumber(other.toString(), &theirs)
            && (isLower ? mine > theirs : theirs > mine))
            throw ParameterError((isLower ? crossedLimitsMessage(pair, val, other.toString())
                                          : crossedLimitsMessage(pair, other.toString(), val))
                                 + QStringLiteral("！"));
    }
    exec(db, QStringLiteral("UPDATE CSB SET sm = ?, Val = ? WHERE rid = ?"), {sm, val, rid});
    // The employees' amounts follow the new value in the same transaction: a value
    // is never stored without them, nor they rewritten without it.
    const bool recomputed = kRecomputeCodes.contains(cs);
    if (recomputed)
        recomputeEmployees(db);
    tx.commit();
    return recomputed;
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
    for (const LimitPair &pair : kLimitPairs) {
        const QString lower = required(v, QLatin1String(pair.lower)), upper = required(v, QLatin1String(pair.upper));
        if (val(QStringView(lower)) > val(QStringView(upper)))
            throw ParameterError(crossedLimitsMessage(pair, lower, upper)
                                 + QStringLiteral("，不能进行个人基本信息初始化！"));
    }
    return p;
}

EmployeeAmounts employeeAmounts(const RecomputeParameters &p, double base, double fundBase)
{
    EmployeeAmounts a;
    ContributionRules(p).apply(base, &a);
    a.dwgjj = F_gjjjfe(fundBase, p.dwgjj, p.maxpjgz2, p.minpjgz2);
    a.grgjj = F_gjjjfe(fundBase, p.grgjj, p.maxpjgz2, p.minpjgz2);
    return a;
}

namespace {

// The base columns and the housing-fund columns of one text of pjgz / gjjpjgz, as
// they are written.
std::array<QByteArray, 5> baseTexts(const ContributionRules &rules, double base)
{
    EmployeeAmounts a;
    rules.apply(base, &a);
    return {numberTextUtf8(a.pjgz), amountTextUtf8(a.yld), amountTextUtf8(a.yl2d), amountTextUtf8(a.eld),
            amountTextUtf8(a.syd)};
}

// The two housing-fund amounts at the current rates and limits.
struct FundRules {
    explicit FundRules(const RecomputeParameters &p)
        : dwgjj(p.dwgjj, p.maxpjgz2, p.minpjgz2), grgjj(p.grgjj, p.maxpjgz2, p.minpjgz2)
    {
    }
    FundAmount dwgjj, grgjj;
};

std::array<QByteArray, 2> fundTexts(const FundRules &rules, double fundBase)
{
    return {amountTextUtf8(rules.dwgjj(fundBase)), amountTextUtf8(rules.grgjj(fundBase))};
}

// The texts of the columns for each text of a base, and the last one asked for: a row
// asks for the same base once per column.
template <size_t N> struct TextCache {
    QHash<QByteArray, std::array<QByteArray, N>> texts;
    QByteArray lastKey;
    const std::array<QByteArray, N> *last = nullptr; // valid until the next insertion
};

// Where the program's functions run inside a statement (SQLite): the program's own
// rounding runs inside the UPDATE as two functions of the connection,
// recompute_base(column, pjgz) and recompute_fund(column, gjjpjgz), each text worked
// out once. The rows are rewritten in place by one statement.
struct InPlace {
    const RecomputeParameters &p;
    const ContributionRules rules{p};
    const FundRules fundRules{p};
    TextCache<5> bases;
    TextCache<2> funds;
};

// The text of one column (argument 0) for the text of the base (argument 1), worked
// out on first use; a row asks for the same base once per column.
template <size_t N, class Compute>
QByteArray lookUp(const SqlArguments &args, TextCache<N> &cache, Compute compute)
{
    // Compared in place: only a new text is copied.
    const QByteArrayView key = args.textView(1);
    if (!cache.last || QByteArrayView(cache.lastKey) != key) {
        const QByteArray copy = key.toByteArray();
        auto it = cache.texts.find(copy);
        if (it == cache.texts.end())
            it = cache.texts.insert(copy, compute(valUtf8(copy.constData(), copy.size())));
        cache.lastKey = it.key();
        cache.last = &it.value();
    }
    return (*cache.last)[size_t(args.integer(0))];
}

int rewriteInPlace(const QSqlDatabase &db, const RecomputeParameters &p)
{
    const Dialect &dialect = dialectOf(db);
    InPlace work{p};
    const auto base = dialect.installTextFunction(db, QStringLiteral("recompute_base"), 2, [&work](const SqlArguments &a) {
        return lookUp(a, work.bases, [&work](double b) { return baseTexts(work.rules, b); });
    });
    const auto fund = dialect.installTextFunction(db, QStringLiteral("recompute_fund"), 2, [&work](const SqlArguments &a) {
        return lookUp(a, work.funds, [&work](double b) { return fundTexts(work.fundRules, b); });
    });
    QSqlQuery q = exec(db, QStringLiteral("UPDATE grb_d SET pjgz = recompute_base(0, pjgz), yld = recompute_base(1, pjgz),"
                                          " yl2d = recompute_base(2, pjgz), eld = recompute_base(3, pjgz),"
                                          " SYD = recompute_base(4, pjgz), dwgjj = recompute_fund(0, gjjpjgz),"
                                          " grgjj = recompute_fund(1, gjjpjgz)"));
    return q.numRowsAffected();
}

// Otherwise (PostgreSQL): the distinct texts are read, worked out here and sent in
// bulk (a few multi-row INSERTs) into two temporary tables keyed by the text; one
// UPDATE joined on the two texts then rewrites every row. No round trip per employee.
int rewriteFromTemporaryTables(const QSqlDatabase &db, const RecomputeParameters &p)
{
    const Dialect &dialect = dialectOf(db);
    // Other workstations may read but not change employees until the rewrite is
    // committed, so that every row is rewritten from the texts read here.
    if (!dialect.lockForWriting(db, QStringLiteral("grb_d"), kCommandTimeoutSeconds))
        throw DbError(QStringLiteral("其他工作站正在修改职工信息，个人基本信息初始化未能进行，请稍后再试。"));
    const int employees = scalar(db, QStringLiteral("SELECT COUNT(*) FROM grb_d")).toInt();
    const QString baseTable = tempTable(db, "recompute_base");
    const QString fundTable = tempTable(db, "recompute_fund");
    for (const QString &t : {baseTable, fundTable})
        exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
    exec(db, dialect.createTemporaryTable(QStringLiteral("recompute_base"),
                                          QStringLiteral("src TEXT PRIMARY KEY, pjgz TEXT, yld TEXT, yl2d TEXT, eld TEXT, syd TEXT")));
    exec(db, dialect.createTemporaryTable(QStringLiteral("recompute_fund"), QStringLiteral("src TEXT PRIMARY KEY, dwgjj TEXT, grgjj TEXT")));

    // Each table's texts column by column, sent in one statement per table.
    const ContributionRules rules(p);
    QList<QStringList> base(6);
    for (const QString &text : distinctTexts(db, "pjgz")) {
        base[0] << text;
        const std::array<QByteArray, 5> t = baseTexts(rules, val(QStringView(text)));
        for (size_t i = 0; i < t.size(); ++i)
            base[qsizetype(i) + 1] << QString::fromUtf8(t[i]);
    }
    insertTextColumns(db, baseTable, {"src", "pjgz", "yld", "yl2d", "eld", "syd"}, base);
    const FundRules fundRules(p);
    QList<QStringList> fund(3);
    for (const QString &text : distinctTexts(db, "gjjpjgz")) {
        fund[0] << text;
        const std::array<QByteArray, 2> t = fundTexts(fundRules, val(QStringView(text)));
        fund[1] << QString::fromUtf8(t[0]);
        fund[2] << QString::fromUtf8(t[1]);
    }
    insertTextColumns(db, fundTable, {"src", "dwgjj", "grgjj"}, fund);
    // Temporary tables get no statistics of their own; without them the join below is
    // planned as a nested loop. The key column's statistics suffice (its texts are
    // unique), from a small sample.
    exec(db, QStringLiteral("SET LOCAL default_statistics_target = 1"));
    for (const QString &t : {baseTable, fundTable})
        exec(db, QStringLiteral("ANALYZE %1 (src)").arg(t));

    QSqlQuery q = exec(db, QStringLiteral("UPDATE grb_d SET pjgz = b.pjgz, yld = b.yld, yl2d = b.yl2d, eld = b.eld,"
                                          " SYD = b.syd, dwgjj = f.dwgjj, grgjj = f.grgjj"
                                          " FROM %1 b, %2 f"
                                          " WHERE b.src = COALESCE(grb_d.pjgz, '') AND f.src = COALESCE(grb_d.gjjpjgz, '')")
                                .arg(baseTable, fundTable));
    const int rewritten = q.numRowsAffected();
    if (rewritten != employees)
        throw DbError(QStringLiteral("个人基本信息初始化未能改写全部职工（%1 / %2），已撤销。").arg(rewritten).arg(employees));
    for (const QString &t : {baseTable, fundTable})
        exec(db, QStringLiteral("DROP TABLE %1").arg(t));
    return employees;
}

std::function<void()> &recomputeHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setRecomputeHook(std::function<void()> hook)
{
    recomputeHook() = std::move(hook);
}

int recomputeEmployees(const QSqlDatabase &db)
{
    TransactionGuard tx(db);
    if (recomputeHook())
        recomputeHook()();
    const RecomputeParameters p = readRecomputeParameters(db);
    const int employees = dialectOf(db).hasProgramFunctions() ? rewriteInPlace(db, p) : rewriteFromTemporaryTables(db, p);
    tx.commit();
    return employees;
}

} // namespace tas::reference
