/*
 * Keeps exact decimal sums of money in a DecimalSum. Each amount becomes a signed whole number of
 * digits plus a count of decimals, and addScaled brings the total and the amount to the larger
 * scale before adding: 450.5 + 0.25 becomes 45050 + 25 = 45075 at scale 2. Doubles go through
 * their 15-digit text, plain decimal texts are read digit by digit, and wider texts fall back to
 * the double path. The same struct is the per-group context of the SQLite aggregate dsum, which
 * installExactSum registers. An overflow at any step sticks and turns the result into an SQL
 * error.
 */
#include "declaration/exact_sum_sql.h"

#include "core/numbers.h"
#include "db/db.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <string>

namespace tas::declaration {

namespace {

using Int = __int128;

// Scales v by 10^n one factor at a time. On overflow it returns false with v only partly scaled,
// and callers then just set the overflow flag.
bool times10(Int &v, int n)
{
    for (int i = 0; i < n; ++i)
        if (__builtin_mul_overflow(v, Int(10), &v))
            return false;
    return true;
}

} // namespace

DecimalSum decimalSum()
{
    return DecimalSum{0, 0, false, false};
}

void DecimalSum::add(double x)
{
    // A zero still marks the sum as non-empty, so a column of zeros sums to "0" rather than NULL.
    any = true;
    if (overflow || x == 0)
        return;
    // "-.05", "1200", "123.45": the text the rounding works on.
    const std::string s = decimalText15(x);
    bool negative = false;
    Int digits = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (char c : s) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else {
            if (__builtin_mul_overflow(digits, Int(10), &digits) || __builtin_add_overflow(digits, Int(c - '0'), &digits)) {
                overflow = true;
                return;
            }
            // Only digits after the point count as decimals, so "-.05" gives digits 5, decimals 2,
            // negative.
            if (afterPoint)
                ++decimals;
        }
    }
    addScaled(negative ? -digits : digits, decimals);
}

void DecimalSum::addScaled(Int digits, int decimals)
{
    if (overflow)
        return;
    // Whichever side has fewer decimals is scaled up: the total when the amount has more,
    // otherwise the amount. The scale never shrinks.
    if (decimals > scale) {
        if (!times10(units, decimals - scale)) {
            overflow = true;
            return;
        }
        scale = decimals;
    } else if (!times10(digits, scale - decimals)) {
        overflow = true;
        return;
    }
    if (__builtin_add_overflow(units, digits, &units))
        overflow = true;
}

void DecimalSum::addText(const char *p, int size)
{
    // A plain decimal of at most 15 significant digits is its own 15-digit text: it is
    // taken digit by digit. Anything else (an exponent, more digits) goes through the
    // binary value and its text, as val() reads it.
    const char *const begin = p;
    const char *const end = p + size;
    // Leading blanks are skipped and one sign is accepted. The first other character ends the
    // number, so "12abc" adds 12 and "abc" adds nothing.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    Int digits = 0;
    int significant = 0, decimals = 0, pendingZeros = 0, length = 0;
    bool sawDigit = false, point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            sawDigit = true;
            if (++length > 30)
                break;
            // Zeros after the point wait until a nonzero digit follows. So "0.050" gives digits 5
            // at two decimals, and trailing zeros neither grow the scale nor count as significant.
            if (point && *p == '0') {
                ++pendingZeros; // kept only when a further digit follows
                continue;
            }
            for (; pendingZeros > 0; --pendingZeros) {
                digits *= 10;
                ++decimals;
                if (significant > 0)
                    ++significant;
            }
            digits = digits * 10 + (*p - '0');
            if (significant > 0 || *p != '0')
                ++significant;
            if (point)
                ++decimals;
            if (significant > 15)
                break;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool exponent = p < end && (*p == 'e' || *p == 'E');
    // With more than 15 significant digits, more than 30 digits in all, or an exponent after a
    // digit, the whole text goes through val() and the double path instead.
    if (significant > 15 || length > 30 || (exponent && sawDigit)) {
        add(val(QStringView(QString::fromUtf8(begin, size))));
        return;
    }
    any = true;
    if (digits != 0)
        addScaled(negative ? -digits : digits, decimals);
}

void DecimalSum::add(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    add(val(v));
}

QString DecimalSum::text() const
{
    if (units == 0)
        return QStringLiteral("0");
    Int u = units < 0 ? -units : units;
    std::string digits;
    while (u > 0) {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    }
    // Pads with leading zeros so at least one whole digit remains: units -5 at scale 2 gives
    // "005", split into "0" and "05", hence "-0.05".
    if (int(digits.size()) <= scale)
        digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
    std::string whole = digits.substr(0, digits.size() - size_t(scale));
    std::string fraction = digits.substr(digits.size() - size_t(scale));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = (units < 0 ? "-" : "") + whole;
    if (!fraction.empty())
        out += "." + fraction;
    return QString::fromLatin1(out.c_str());
}

double DecimalSum::value() const
{
    return val(QStringView(text()));
}

namespace {

void dsumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite zero-fills this context on a group's first call, which is the empty sum. A null
    // pointer means the allocation failed.
    auto *sum = static_cast<DecimalSum *>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!sum) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sum->add(sqlite3_value_double(v));
        return;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        sum->addText(text, sqlite3_value_bytes(v));
        return;
    }
    }
}

void dsumFinal(sqlite3_context *ctx)
{
    // Size 0 allocates nothing, so when no row reached dsumStep the pointer is null and the result
    // is NULL. A group of only NULLs also never sets any.
    auto *sum = static_cast<DecimalSum *>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || !sum->any) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sum->overflow) {
        sqlite3_result_error(ctx, "金额合计超出可精确计算的范围", -1);
        return;
    }
    const QByteArray text = sum->text().toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is freed when
    // this function returns.
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void installExactSum(const QSqlDatabase &db)
{
    if (engineOf(db) != Engine::SQLite)
        return;
    {
        // Already there (it stays until the connection is opened again).
        QSqlQuery probe(db);
        // A successful probe means dsum is already registered on this connection, so calling again
        // changes nothing.
        if (probe.exec(QStringLiteral("SELECT dsum(NULL)")))
            return;
    }
    QVariant handle = db.driver()->handle();
    sqlite3 *h = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        h = *static_cast<sqlite3 **>(handle.data());
    if (!h || sqlite3_create_function(h, "dsum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, &dsumStep,
                                      &dsumFinal) != SQLITE_OK)
        throw DbError(QStringLiteral("无法在数据库连接上安装金额合计函数 dsum"));
}

} // namespace tas::declaration
