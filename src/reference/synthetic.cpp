/*
 * Fills a database with generated units, departments, employees and yearly average wages.
 * generateInstallation seeds the installation rows first, then adds each kind of row after the
 * highest existing code, all inside one TransactionGuard. One QRandomGenerator seeded from the
 * options feeds every draw, so the same seed, starting rows and current period give the same data.
 * The employee amounts come from employeeAmounts, using the parameters read after seeding.
 * createSyntheticMainDatabase wraps this for a database file, and archiveSyntheticMonth copies the
 * employees into the monthly archive.
 */
#include "reference/synthetic.h"

#include "db/bulk_insert.h"
#include "reference/parameters.h"
#include "reference/seed.h"
#include "db/db.h"
#include "db/schema.h"
#include "core/numbers.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace tas::reference {

namespace {

const QString kSurnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
const QString kGiven = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英建华文辉玉珍红梅鹏飞斌宇浩凯健俊帆帅旭宁婷雪琳晨阳欣怡佳蕾海燕志强国庆永春晓东立新建国小红丹丹");
const char *const kRegions[] = {"110101", "110105", "120101", "310104", "310115", "320102", "330106", "370102",
                                "420102", "440106", "440305", "510104", "610103", "210102", "500103", "350102"};
const QString kCities[] = {QStringLiteral("北京市"), QStringLiteral("上海市"), QStringLiteral("广州市"),
                           QStringLiteral("武汉市"), QStringLiteral("成都市"), QStringLiteral("西安市")};
const QString kStreets[] = {QStringLiteral("人民路"), QStringLiteral("解放路"), QStringLiteral("中山路"),
                            QStringLiteral("建设路"), QStringLiteral("和平路"), QStringLiteral("新华路")};
const QString kUnitKinds[] = {QStringLiteral("机械厂"), QStringLiteral("纺织厂"), QStringLiteral("运输公司"),
                              QStringLiteral("设计院"), QStringLiteral("商贸公司"), QStringLiteral("建筑公司")};
const QString kDepartments[] = {QStringLiteral("办公室"), QStringLiteral("财务科"), QStringLiteral("人事科"),
                                QStringLiteral("生产车间"), QStringLiteral("销售部"), QStringLiteral("技术部"),
                                QStringLiteral("后勤部"), QStringLiteral("质检科")};

// Draws one element of a fixed array; N comes from the array type, so the index always lies in 0
// to N−1.
template <class T, size_t N> const T &pick(QRandomGenerator &rng, const T (&list)[N])
{
    return list[rng.bounded(int(N))];
}

// Gives n random decimal digits and keeps leading zeros, as postal codes and telephone numbers
// need.
QString digits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Passes the single result of an aggregate query through val and cuts it to int; the callers add
// one to get the first free number.
int highest(const QSqlDatabase &db, const QString &sql)
{
    return int(val(scalar(db, sql)));
}

QString period(const QDate &d) { return d.toString(QStringLiteral("yyyyMM")); }

} // namespace

// Multiplies each of the first 17 characters' digit value by its weight and indexes checks with
// the sum modulo 11: a remainder of 2 gives 'X' and 0 gives '1'. A shorter text sums only the
// characters it has.
QChar identityCheckCharacter(const QString &first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17 && i < first17.size(); ++i)
        sum += (first17[i].unicode() - u'0') * weights[i];
    return QChar::fromLatin1(checks[sum % 11]);
}

QString syntheticIdentityNumber(QRandomGenerator &rng, const QDate &birth, bool male)
{
    // Builds a sequence from 0 to 999 whose last digit is even and raised by one for a man:
    // drawing 42 and 3 for a man gives 420 + 6 + 1 = 427.
    int sequence = rng.bounded(100) * 10 + rng.bounded(5) * 2 + (male ? 1 : 0);
    // The six-character region code, the eight-character birth date and the three-digit sequence
    // make up the 17 characters that the check character is computed from.
    QString first17 = QLatin1String(pick(rng, kRegions)) + birth.toString(QStringLiteral("yyyyMMdd"))
                      + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    return first17 + identityCheckCharacter(first17);
}

QString syntheticName(QRandomGenerator &rng)
{
    QString name = kSurnames.at(rng.bounded(int(kSurnames.size())));
    // One given character with a chance of one in three, otherwise two.
    const int given = rng.bounded(3) == 0 ? 1 : 2;
    for (int i = 0; i < given; ++i)
        name += kGiven.at(rng.bounded(int(kGiven.size())));
    return name;
}

SyntheticCounts generateInstallation(const QSqlDatabase &db, const SyntheticOptions &o)
{
    TransactionGuard tx(db);
    seedInstallation(db);
    // Every later value comes from this generator in a fixed order, so reordering any draw changes
    // every value after it.
    QRandomGenerator rng(o.seed);
    // New codes continue after the highest existing ones, so a second run adds rows rather than
    // colliding with the first.
    const int firstUnit = highest(db, QStringLiteral("SELECT MAX(val(DWBM)) FROM DWB")) + 1;
    const int firstDepartment = highest(db, QStringLiteral("SELECT MAX(val(bm)) FROM bma")) + 1;
    const int firstStaff = highest(db, QStringLiteral("SELECT MAX(val(gh)) FROM grb_d")) + 1;
    // With 995 as the highest unit code, five units would end at 1000 and are refused; these
    // checks run after seeding, inside the transaction.
    if (o.units < 1 || firstUnit + o.units - 1 > 999)
        throw std::invalid_argument("unit codes have three digits: at most 999 units, at least one");
    if (o.departments < 0 || firstDepartment + o.departments - 1 > 99)
        throw std::invalid_argument("department codes have two digits: at most 99 departments");
    if (o.employees < 0)
        throw std::invalid_argument("the number of employees cannot be negative");

    QList<QVariantList> rows;
    QStringList units;
    for (int i = 0; i < o.units; ++i) {
        const QString code = QStringLiteral("%1").arg(firstUnit + i, 3, 10, QLatin1Char('0'));
        units << code;
        const QString city = pick(rng, kCities);
        // jfrs spreads the employees evenly, and the first employees % units units get one more:
        // 1000 employees over 3 units gives 334, 333 and 333, which matches the i % units
        // assignment of employees below.
        rows << QVariantList{code, city + pick(rng, kStreets).left(2) + pick(rng, kUnitKinds), syntheticName(rng),
                             QStringLiteral("0") + digits(rng, 3) + QStringLiteral("-") + digits(rng, 8),
                             city + pick(rng, kStreets) + QString::number(rng.bounded(1, 300)) + QStringLiteral("号"),
                             digits(rng, 6), QString::number(o.employees / o.units + (i < o.employees % o.units ? 1 : 0)),
                             QStringLiteral("")};
    }
    insertRows(db, QStringLiteral("DWB"),
               {"DWBM", "dwmc", "lxr", "lxdh", "lxdz", "yzbm", "jfrs", "bz"}, rows);

    rows.clear();
    // Department "00" comes from the seeding and stays a choice for employees alongside the new
    // codes.
    QStringList departments = {QStringLiteral("00")};
    for (int i = 0; i < o.departments; ++i) {
        const QString code = QStringLiteral("%1").arg(firstDepartment + i, 2, 10, QLatin1Char('0'));
        departments << code;
        rows << QVariantList{code, pick(rng, kDepartments), QStringLiteral(""), QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral("")};
    }
    insertRows(db, QStringLiteral("bma"), {"bm", "BMsm1", "bmsm2", "bmsm3", "bmsm4", "bmsm5"}, rows);

    // These are read inside the transaction after seeding, so even a new database has every code;
    // the call throws ParameterError when a limit is unusable.
    const RecomputeParameters p = readRecomputeParameters(db);
    const QString ny = csb_val(db, QStringLiteral("ny")).trimmed();
    // An ny of "202405" gives 2024-05-01; a period that cannot be read falls back to today.
    QDate current = QDate::fromString(ny + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!current.isValid())
        current = QDate::currentDate();
    rows.clear();
    const QDate earliest(current.year() - 60, 1, 1);
    for (int i = 0; i < o.employees; ++i) {
        const bool male = rng.bounded(2) == 1;
        // The birth date is uniform from 1 January sixty years before the current year up to just
        // before the date on which the person turns 18.
        const QDate birth = earliest.addDays(rng.bounded(int(earliest.daysTo(current.addYears(-18)))));
        // Work starts 18 to 24 years after birth, plus 0 to 11 months, and never after the current
        // date.
        QDate start = birth.addYears(18 + rng.bounded(7)).addMonths(rng.bounded(12));
        if (start > current)
            start = current;
        QString gl92 = QStringLiteral("0000");
        if (start.year() < 1993) {
            // Counts the months from the start month to December 1992 inclusive: a start in
            // 1990-03 gives 24 + 9 + 1 = 34, written as "0210".
            const int months = (1992 - start.year()) * 12 + (12 - start.month()) + 1;
            gl92 = QStringLiteral("%1%2").arg(months / 12, 2, 10, QLatin1Char('0')).arg(months % 12, 2, 10, QLatin1Char('0'));
        }
        // Bases in whole yuan, now and then with a tenth, some below and above the limits.
        const double base = rng.bounded(1800, 32000) + (rng.bounded(4) == 0 ? rng.bounded(10) / 10.0 : 0.0);
        // One employee in five gets no housing-fund base, so the fund amounts are computed from 0.
        const double fundBase = rng.bounded(5) == 0 ? 0 : base;
        const EmployeeAmounts a = employeeAmounts(p, base, fundBase);
        // 30.4375 is 365.25 / 12; the floor at 0 guards against a negative count.
        const int monthsSoFar = std::max(0, int((start.daysTo(current)) / 30.4375));
        // Counts the months of the current year before the current one, so May gives 4; the value
        // is stored again as zryue.
        const int monthsThisYear = current.month() - 1;
        const double contributionShare = (a.yld + a.eld + a.syd);
        // The 30 values must follow the column list of the insert below. pjgz and the fund base go
        // through numberText and the amounts through amountText, the forms recomputeEmployees is
        // declared to write.
        rows << QVariantList{
            QString::number(firstStaff + i), syntheticName(rng), period(start), gl92,
            syntheticIdentityNumber(rng, birth, male), numberText(a.pjgz), amountText(a.yld), amountText(a.yl2d),
            amountText(a.eld), amountText(a.syd), amountText(monthsSoFar),
            amountText(sswr(monthsSoFar * a.pjgz * 0.28, 1)), amountText(sswr(monthsSoFar * contributionShare, 1)),
            amountText(monthsThisYear), amountText(sswr(monthsThisYear * a.pjgz * 0.28, 1)),
            amountText(sswr(monthsThisYear * contributionShare, 1)), QStringLiteral("1"), QStringLiteral("1"),
            departments[rng.bounded(int(departments.size()))], 1, 1, 1, numberText(fundBase), amountText(a.dwgjj),
            amountText(a.grgjj), QStringLiteral("1") + QString::number(rng.bounded(30, 90)) + digits(rng, 8),
            pick(rng, kCities) + pick(rng, kStreets) + QString::number(rng.bounded(1, 500)) + QStringLiteral("号"),
            digits(rng, 6), amountText(monthsThisYear), units[i % units.size()]};
    }
    insertRows(db, QStringLiteral("grb_d"),
               {"gh",    "xm",     "CJGZNY", "gl92",   "sfzh",   "pjgz",    "yld",   "yl2d",  "eld",  "SYD",
                "LJJFY", "LJJFZE", "LJGRJF", "dnjfy",  "dnjfze", "dngrjf",  "sybz",  "bybz",  "bm",   "Y",
                "e",     "s",      "gjjpjgz", "dwgjj", "grgjj",  "lxdh",    "lxdz",  "yzbm",  "zryue", "dwbm"},
               rows);

    // Yearly average monthly wages for the pension calculator, from 1997 to the
    // current year, rising about 11 % a year; years already kept stay as they are.
    rows.clear();
    // Years are compared as trimmed text, so a year stored with blanks still counts as kept.
    const ResultSet kept = fetchAll(db, QStringLiteral("SELECT nd FROM pjgz"));
    QStringList years;
    for (const QVariantList &r : kept.rows)
        years << r[0].toString().trimmed();
    // The wage grows every year, kept or not, so a year's figure does not depend on which years
    // exist: 1998 gets 620 × 1.11 = 688.2 before sswr.
    double wage = 620;
    for (int year = 1997; year <= current.year(); ++year, wage *= 1.11)
        if (!years.contains(QString::number(year)))
            rows << QVariantList{QString::number(year), sswr(wage, 0)};
    insertRows(db, QStringLiteral("pjgz"), {"nd", "pjgz"}, rows);
    tx.commit();
    // These are the requested counts, and each loop above adds exactly that many rows.
    return SyntheticCounts{o.units, o.departments, o.employees};
}

// On an invalid connection this returns false and leaves the message to openSqlite; errors from
// schema creation and generation, std::invalid_argument included, propagate.
bool createSyntheticMainDatabase(const QString &path, const SyntheticOptions &options, QString *error)
{
    QSqlDatabase db = openSqlite(QString::fromLatin1(kMainConnection), path, true, error);
    if (!db.isValid())
        return false;
    schema::createOrUpgrade(db);
    generateInstallation(db, options);
    return true;
}

int archiveSyntheticMonth(const QSqlDatabase &db, const QString &period)
{
    // The inner join keeps only employees whose dwbm has a DWB row. dwyl takes yl2d, both medical
    // columns take eld, both unemployment columns take SYD, the tz columns take ' 0' and bgny
    // takes the period.
    QSqlQuery q = exec(db,
                       QStringLiteral("INSERT INTO grb_fz_view_bak (dwbm, dwmc, gh, xm, sfzh, pjgz, dwyl, tz_yb, yl, dwel,"
                                      " tz_el, el, dwsy, tz_sy, sy, dwgjj, grgjj, bz, bgny)"
                                      " SELECT g.dwbm, d.dwmc, g.gh, g.xm, g.sfzh, g.pjgz, g.yl2d, ' 0', g.yld, g.eld,"
                                      " ' 0', g.eld, g.SYD, ' 0', g.SYD, g.dwgjj, g.grgjj, '', ?"
                                      " FROM grb_d g JOIN DWB d ON d.DWBM = g.dwbm"),
                       {period});
    // The row count the driver reports for the insert, one per archived employee.
    return q.numRowsAffected();
}

} // namespace tas::reference
