// The connection layer: transactions leave nothing half-written, values enter SQL
// only as bound parameters, the schema can be created twice without loss, and a
// missing SQLite file is never created by opening it.
#include "db/schema.h"
#include "db/bulk_insert.h"
#include "db/db.h"
#include "db/dialect.h"
#include "db/packed_read.h"
#include "core/files.h"
#include "test_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tas;

class Database : public tas::test::DbTest {};

TEST_P(Database, GuardRollsBackWhatAFailedWriteBegan)
{
    exec(db(), QStringLiteral("CREATE TABLE t_guard (k TEXT PRIMARY KEY, v TEXT)"));
    try {
        TransactionGuard tx(db());
        exec(db(), QStringLiteral("INSERT INTO t_guard VALUES (?, ?)"), {QStringLiteral("a"), QStringLiteral("1")});
        exec(db(), QStringLiteral("INSERT INTO t_guard VALUES (?, ?)"), {QStringLiteral("a"), QStringLiteral("2")});
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError &) {
    }
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_guard")).toInt(), 0);

    {
        TransactionGuard outer(db());
        {
            TransactionGuard inner(db());
            exec(db(), QStringLiteral("INSERT INTO t_guard VALUES (?, ?)"), {QStringLiteral("b"), QStringLiteral("1")});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_guard")).toInt(), 1);
}

TEST_P(Database, TypedTextIsAValueNeverSql)
{
    exec(db(), QStringLiteral("CREATE TABLE tnames (xm TEXT)"));
    const QString nasty = QStringLiteral("王'); DROP TABLE tnames; --");
    exec(db(), QStringLiteral("INSERT INTO tnames VALUES (?)"), {nasty});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT xm FROM tnames")).toString(), nasty);
    // a contains-match is literal: % and _ match themselves only
    exec(db(), QStringLiteral("INSERT INTO tnames VALUES (?)"), {QStringLiteral("张三")});
    auto count = [&](const QString &needle) {
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tnames WHERE ") + containsLiteral(db(), QStringLiteral("xm")),
                      {needle}).toInt();
    };
    EXPECT_EQ(count(QStringLiteral("三")), 1);
    EXPECT_EQ(count(QStringLiteral("%")), 0);
    EXPECT_EQ(count(QStringLiteral("_")), 0);
    EXPECT_EQ(count(QStringLiteral("'")), 1);
}

TEST_P(Database, TextColumnsArriveInBulkExactlyAsGiven)
{
    // Texts that mean something to an array literal, to SQL or to a number reading.
    const QStringList texts = {"", " ", " 1", "NULL", "null", "a\"b", "c\\d", "\\\"", "{x,y}", "1,2", "王'五", "(", "\t\n"};
    QStringList keys;
    for (int i = 0; i < texts.size(); ++i)
        keys << QString::number(100 + i);
    exec(db(), QStringLiteral("CREATE TABLE t_bulk (k TEXT PRIMARY KEY, v TEXT)"));
    reference::insertTextColumns(db(), QStringLiteral("t_bulk"), {"k", "v"}, {keys, texts});
    const ResultSet rs = fetchAll(db(), QStringLiteral("SELECT k, v FROM t_bulk ORDER BY k"));
    ASSERT_EQ(rs.rows.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(rs.rows[i][0].toString(), keys[i]);
        EXPECT_FALSE(rs.rows[i][1].isNull()) << i;
        EXPECT_EQ(rs.rows[i][1].toString(), texts[i]) << i;
    }
    // Nothing to insert is no statement at all.
    reference::insertTextColumns(db(), QStringLiteral("t_bulk"), {"k", "v"}, {{}, {}});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_bulk")).toInt(), texts.size());
}

TEST_P(Database, RowsArriveInBulkWithTheirTypesAndAnUpsertChangesOnlyItsColumns)
{
    // Texts that mean something to JSON, to SQL or to a number reading; numbers that
    // only their shortest exact text brings back; a missing value and an empty text.
    const QList<QVariant> texts = {QString(""), QString(" 1"), QString("null"), QString("a\"b"), QString("c\\d"),
                                   QString("\\u0041"), QString("{\"x\":1}"), QString("王'五"), QString("\t\n\x01"),
                                   QString(), QVariant()};
    const QList<QVariant> amounts = {0.1, 1.0 / 3, -2.5, 1e300, 123456789012345.6, 2.2250738585072014e-308, -0.0,
                                     1e-7, 42.0, 0.0, QVariant()};
    const QList<QVariant> counts = {0, 1, -7, 32767, 2147483647, 12, 13, 14, 15, 16, QVariant()};
    exec(db(), QStringLiteral("CREATE TABLE t_rows (k TEXT PRIMARY KEY, Txt TEXT, ylAmount DOUBLE PRECISION, n INTEGER)"));
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows << QVariantList{QString::number(100 + i), texts[i], amounts[i], counts[i]};
    reference::insertRows(db(), QStringLiteral("t_rows"), {"k", "Txt", "ylAmount", "n"}, rows);

    auto check = [&](const QList<QVariant> &expectedAmounts) {
        const ResultSet rs = fetchAll(db(), QStringLiteral("SELECT k, Txt, ylAmount, n FROM t_rows ORDER BY k"));
        ASSERT_EQ(rs.rows.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            const QVariantList &r = rs.rows[i];
            EXPECT_EQ(r[0].toString(), QString::number(100 + i));
            // A null text is stored as the empty text, only a missing value as NULL.
            EXPECT_EQ(r[1].isNull(), !texts[i].isValid()) << i;
            EXPECT_EQ(r[1].toString(), texts[i].toString()) << i;
            EXPECT_EQ(r[2].isNull(), expectedAmounts[i].isNull()) << i;
            if (!expectedAmounts[i].isNull()) {
                EXPECT_EQ(r[2].toDouble(), expectedAmounts[i].toDouble()) << i;
            }
            EXPECT_EQ(r[3].isNull(), counts[i].isNull()) << i;
            EXPECT_EQ(r[3].toLongLong(), counts[i].toLongLong()) << i;
        }
    };
    check(amounts);

    // The upsert changes the listed column of the rows already there and adds the new.
    QList<QVariantList> changed;
    QList<QVariant> newAmounts = amounts;
    for (int i = 0; i < texts.size(); ++i) {
        newAmounts[i] = 0.7 + i;
        changed << QVariantList{QString::number(100 + i), QStringLiteral("不该写入"), newAmounts[i], 99};
    }
    reference::insertRows(db(), QStringLiteral("t_rows"), {"k", "Txt", "ylAmount", "n"}, changed,
                          QStringLiteral("ON CONFLICT (k) DO UPDATE SET ylAmount = excluded.ylAmount"));
    check(newAmounts);

    // Many rows arrive whole (on SQLite more than one statement holds).
    exec(db(), QStringLiteral("CREATE TABLE t_many (k TEXT PRIMARY KEY, v DOUBLE PRECISION)"));
    rows.clear();
    for (int i = 0; i < 2500; ++i)
        rows << QVariantList{QString::number(i), i / 10.0};
    reference::insertRows(db(), QStringLiteral("t_many"), {"k", "v"}, rows);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_many")).toInt(), 2500);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT v FROM t_many WHERE k = '2499'")).toDouble(), 249.9);
}

TEST_P(Database, TextsReadPackedArriveAsTheyAreReadCellByCell)
{
    // Empty texts beside NULLs, blanks at the ends, Chinese, and the separators that
    // texts packed one row at a time travel with, in the middle and at an end of a text.
    const QString unitSeparator(QChar(0x1f));
    const QList<QStringList> cases = {
        {"甲", "", " 1 ", "NULL", "王'五"},
        {"", "", "", "", ""},
        {"乙", "x", "", "", "\t\n" + QString(QChar(0x1e))},
        {"丙", "a" + unitSeparator + "b", "", "", unitSeparator},
    };
    exec(db(), QStringLiteral("CREATE TABLE t_packed (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, n INTEGER, v DOUBLE PRECISION)"));
    // The same columns, rows, texts and NULLs as read cell by cell.
    auto expectSame = [&](const PackedRows &packed, const ResultSet &plain) {
        ASSERT_EQ(packed.columns().size(), plain.columns.size());
        for (int c = 0; c < plain.columns.size(); ++c)
            EXPECT_EQ(packed.columns()[c].toLower(), plain.columns[c].toLower());
        ASSERT_EQ(packed.rowCount(), plain.rows.size());
        for (int r = 0; r < plain.rows.size(); ++r)
            for (int c = 0; c < plain.columns.size(); ++c) {
                EXPECT_EQ(packed.isNull(r, c), plain.rows[r][c].isNull()) << r << "," << c;
                EXPECT_EQ(packed.value(r, c).isNull(), plain.rows[r][c].isNull()) << r << "," << c;
                if (!plain.rows[r][c].isNull()) {
                    EXPECT_EQ(packed.text(r, c), plain.rows[r][c].toString()) << r << "," << c;
                }
            }
    };
    // Without a separator in any text (NULLs and empty texts only), then with them.
    for (int withSeparator = 0; withSeparator < 2; ++withSeparator) {
        exec(db(), QStringLiteral("DELETE FROM t_packed"));
        for (int i = 0; i < cases.size() - 1 + withSeparator; ++i) {
            QVariantList values;
            for (const QString &t : cases[i])
                values << t;
            values << i << (i == 0 ? 4.0 : i / 4.0);
            exec(db(), QStringLiteral("INSERT INTO t_packed VALUES (?, ?, ?, ?, ?, ?, ?)"), values);
        }
        exec(db(), QStringLiteral("INSERT INTO t_packed (a, c, n) VALUES (NULL, '丁', 9)"));
        const QString rest = QStringLiteral("FROM t_packed WHERE n >= ? AND COALESCE(a, '') <> ? ORDER BY n");
        const QString select = QStringLiteral("SELECT a, b AS \"乙列\", c, d, e AS x, n, v ");
        const ResultSet plain = fetchAll(db(), select + rest, {0, QStringLiteral("none")});
        ASSERT_EQ(plain.rows.size(), cases.size() + withSeparator);
        expectSame(fetchPacked(db(), select + rest, {0, QStringLiteral("none")}), plain);
        // A grid's read of the same rows by its texts, the columns named as given on both
        // engines; where the texts of a row travel joined, a text holding the separator
        // has the rows read the plain way.
        const QStringList texts{"a", "b", "c", "d", "e", "n", "v"};
        const QStringList names{"a", "乙列", "C", "d", "x", "n", "v"};
        const PackedRows byTexts = fetchPacked(db(), texts, rest, {0, QStringLiteral("none")}, names);
        expectSame(byTexts, plain);
        EXPECT_EQ(byTexts.columns(), names);
        if (engine() == Engine::PostgreSQL) {
            const QString joined = QStringLiteral("SELECT concat_ws(chr(31), %1) ").arg(dialectOf(db()).packedTexts(texts).join(", ")) + rest;
            for (bool wide : {true, false}) {
                const std::optional<PackedRows> rows =
                    readOdbcJoinedTexts(db(), joined, {0, QStringLiteral("none")}, names, wide);
                EXPECT_EQ(rows.has_value(), !withSeparator) << wide;
                if (rows)
                    expectSame(*rows, plain);
            }
        }
        // Values of each kind bound: a number, NULL, an empty box's null text (the empty
        // text, never NULL).
        const struct {
            const char *sql;
            QVariantList values;
        } bound[] = {
            {"SELECT n, a FROM t_packed WHERE v < ? ORDER BY n", {1.0}},
            {"SELECT COALESCE(?, a) AS k, n FROM t_packed ORDER BY n", {QVariant()}},
            {"SELECT n FROM t_packed WHERE b = ? ORDER BY n", {QString()}},
        };
        for (const auto &b : bound)
            expectSame(fetchPacked(db(), QString::fromUtf8(b.sql), b.values), fetchAll(db(), QString::fromUtf8(b.sql), b.values));
        // The rows walked one at a time; after a text holding the separator the rest is
        // read the plain way.
        TextRows walk(db(), {"a", "b", "c", "d", "e", "n"}, rest, {0, QStringLiteral("none")});
        int r = 0;
        for (; walk.next(); ++r) {
            ASSERT_LT(r, plain.rows.size()) << withSeparator;
            for (int c = 0; c < 6; ++c) {
                EXPECT_EQ(walk.row()[c].isNull(), plain.rows[r][c].isNull()) << r << "," << c;
                EXPECT_EQ(walk.row()[c].toString(), plain.rows[r][c].toString()) << r << "," << c;
            }
        }
        EXPECT_EQ(r, plain.rows.size()) << withSeparator;
    }
    // No row at all: the columns without rows.
    const PackedRows none = fetchPacked(db(), QStringLiteral("SELECT a, n FROM t_packed WHERE n < ?"), {0});
    EXPECT_EQ(none.columnCount(), 2);
    EXPECT_EQ(none.rowCount(), 0);
    // A statement the database refuses.
    EXPECT_THROW(fetchPacked(db(), QStringLiteral("SELECT a FROM t_no_such_table")), DbError);
}

TEST_P(Database, ManyRowsReadPackedKeepLongTextsWholeInEveryBlock)
{
    // Texts longer than a column is first read in, one only in a late block of rows,
    // characters outside the basic plane, and a NULL, among thousands of rows.
    exec(db(), QStringLiteral("CREATE TABLE t_long (n INTEGER, t TEXT)"));
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
        QVariant t = QStringLiteral("第%1行").arg(i);
        if (i == 5)
            t = QString(60, QChar(u'长'));
        else if (i == 2900)
            t = QString(1500, QChar(u'x')) + QString::fromUtf8("\xf0\xa0\x80\x80") + QStringLiteral("尾");
        else if (i == 2999)
            t = QVariant();
        rows << QVariantList{i, t};
    }
    reference::insertRows(db(), QStringLiteral("t_long"), {"n", "t"}, rows);
    const QString sql = QStringLiteral("SELECT t, n FROM t_long WHERE n >= ? ORDER BY n");
    const QString rest = QStringLiteral("FROM t_long WHERE n >= ? ORDER BY n");
    QList<PackedRows> reads{fetchPacked(db(), sql, {0}), fetchPacked(db(), {"t", "n"}, rest, {0})};
    // Through the ODBC driver the texts come as UTF-16, or as UTF-8 where the locale's
    // characters are UTF-8: both ways, cell by cell and a row's texts joined.
    if (engine() == Engine::PostgreSQL) {
        const QString joined = QStringLiteral("SELECT concat_ws(chr(31), %1) ").arg(dialectOf(db()).packedTexts({"t", "n"}).join(", ")) + rest;
        for (bool wide : {true, false}) {
            if (!wide && !odbcTextsInUtf8())
                continue;
            reads << readOdbcTexts(db(), sql, {0}, wide);
            const std::optional<PackedRows> rows = readOdbcJoinedTexts(db(), joined, {0}, {"t", "n"}, wide);
            ASSERT_TRUE(rows.has_value()) << wide;
            reads << *rows;
        }
    }
    for (const PackedRows &packed : reads) {
        ASSERT_EQ(packed.rowCount(), 3000);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(packed.isNull(i, 0), rows[i][1].isNull()) << i;
            ASSERT_EQ(packed.text(i, 0), rows[i][1].toString()) << i;
            ASSERT_EQ(packed.value(i, 1).toLongLong(), i) << i;
        }
    }
}

// A text column is first read into slots of 48 characters and the driver's closing
// zero: 98 bytes as UTF-16, 193 as UTF-8. A text that fills a slot exactly leaves the
// zero no room, and the driver cuts it by a character; the longest text of its result,
// no longer one has the column widened.
TEST_P(Database, ATextFillingTheFirstReadSlotExactlyArrivesWhole)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite hands over every text whole";
    const struct {
        bool wide;
        QString text;
    } cases[] = {
        {true, QString(49, QChar(u'满'))},                               // 49 UTF-16 units, 98 bytes
        {false, QString(64, QChar(u'满')) + QStringLiteral("x")},        // 64 x 3 + 1 = 193 bytes of UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wide ? "UTF-16" : "UTF-8");
        if (!c.wide && !odbcTextsInUtf8())
            continue;
        const PackedRows rows =
            readOdbcTexts(db(), QStringLiteral("SELECT CAST(? AS text) AS t UNION ALL SELECT 'short'"), {c.text}, c.wide);
        ASSERT_EQ(rows.rowCount(), 2);
        EXPECT_EQ(rows.text(0, 0).toStdString(), c.text.toStdString());
        EXPECT_EQ(rows.text(1, 0), QStringLiteral("short"));
    }
}

TEST_P(Database, AStatementFailingAfterItsFirstRowsIsAFailureNotAShortResult)
{
    // The first unit's amounts sum; the second unit's total is beyond the largest
    // number, which the engine finds only when it reaches that group.
    exec(db(), QStringLiteral("CREATE TABLE t_late (k INTEGER, amount TEXT)"));
    reference::insertRows(db(), QStringLiteral("t_late"), {"k", "amount"},
                          {{1, QStringLiteral("1")}, {1, QStringLiteral("2")},
                           {2, QStringLiteral("1e308")}, {2, QStringLiteral("1e308")}});
    const QString rest = QStringLiteral("FROM t_late GROUP BY k ORDER BY k");
    const QString sql = QStringLiteral("SELECT k, dsum(amount) ") + rest;
    const struct {
        const char *reader;
        std::function<qsizetype()> read; // the rows read
    } readers[] = {
        {"fetchAll", [&] { return fetchAll(db(), sql).rows.size(); }},
        {"fetchPacked", [&] { return fetchPacked(db(), sql).rowCount(); }},
        {"TextRows", [&] {
             TextRows rows(db(), {QStringLiteral("k"), QStringLiteral("dsum(amount)")}, rest);
             qsizetype n = 0;
             while (rows.next())
                 ++n;
             return n;
         }},
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.reader);
        try {
            const qsizetype n = r.read();
            ADD_FAILURE() << "read " << n << " rows as if that were all";
        } catch (const DbError &e) {
            EXPECT_EQ(e.cause(), DbCause::SumOutOfRange) << e.technical().toStdString();
            EXPECT_EQ(e.message(), causeText(DbCause::SumOutOfRange));
        }
    }
}

TEST_P(Database, SchemaUpgradeKeepsRowsAndRecordsTheVersion)
{
    EXPECT_EQ(schema::storedVersion(db()), schema::mainSchema().version);
    schema::Definition d;
    schema::Table t;
    t.name = QStringLiteral("t_keep");
    t.columns = {{QStringLiteral("k")}, {QStringLiteral("变更年月")}, {QStringLiteral("n"), schema::Type::Number},
                 {QStringLiteral("y"), schema::Type::YesNo}};
    t.primaryKey = {QStringLiteral("k")};
    t.surrogateKey = true;
    d.tables << t;
    d.views << schema::View{QStringLiteral("t_keep_v"), QStringLiteral("SELECT k, val(n) AS n FROM t_keep")};
    d.version = schema::mainSchema().version + 1;
    schema::createOrUpgrade(db(), d);
    exec(db(), QStringLiteral("INSERT INTO t_keep (k, \"变更年月\", n, y) VALUES (?, ?, ?, ?)"),
         {QStringLiteral("a"), QStringLiteral("202612"), 1.5, 1});
    schema::createOrUpgrade(db(), d);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT n FROM t_keep_v")).toDouble(), 1.5);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT rid FROM t_keep")).toInt(), 1);
    EXPECT_EQ(schema::storedVersion(db()), d.version);
    EXPECT_THROW(exec(db(), QStringLiteral("INSERT INTO t_keep (k, y) VALUES ('b', 2)")), DbError);
}

TAS_BOTH_ENGINES(Database);

TEST(OpenSqlite, NeverCreatesAMissingFile)
{
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath(QStringLiteral("missing.sqlite"));
    QString error;
    QSqlDatabase db = openSqlite(QStringLiteral("t_missing"), path, false, &error);
    EXPECT_FALSE(db.isValid());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(OpenMainDatabase, NamesTheMissingFileAndHowToCreateIt)
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    QString error;
    if (localModeBuild()) {
        EXPECT_FALSE(openMainDatabase(&error));
        EXPECT_TRUE(error.contains(QDir(dir.path()).filePath(QString::fromLatin1(kMainDatabaseFile)))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("tas-setup")));
    }
    setProgramFolder(QString());
}

TEST(FileExistsTest, OrdinaryFilesOnly)
{
    QTemporaryDir dir;
    QString file = QDir(dir.path()).filePath(QStringLiteral("个人信息.xlsx"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString hidden = QDir(dir.path()).filePath(QStringLiteral(".hidden"));
    QFile h(hidden);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.close();
    EXPECT_TRUE(FileExists(file));
    // A read-only file is an ordinary file too.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(hidden));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(QStringLiteral("/no/such/drive/x")));
    EXPECT_FALSE(FileExists(QString()));
}

class EmptyText : public tas::test::DbTest {};

TEST_P(EmptyText, AnEmptyBoxIsStoredAsEmptyTextNotNull)
{
    exec(db(), QStringLiteral("CREATE TABLE tempty (a TEXT, b TEXT)"));
    exec(db(), QStringLiteral("INSERT INTO tempty (a, b) VALUES (?, ?)"), {QString(), QVariant()});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tempty WHERE a = '' AND b IS NULL")).toInt(), 1);
    QSqlQuery q = prepare(db(), QStringLiteral("UPDATE tempty SET b = ?"));
    execPrepared(q, {QString()});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tempty WHERE b = ''")).toInt(), 1);
}

TAS_BOTH_ENGINES(EmptyText);

class Reopen : public tas::test::DbTest {};

TEST_P(Reopen, KeepsTheConnectionsSettings)
{
    QSqlDatabase conn = db();
    QString error;
    ASSERT_TRUE(reopenConnection(conn, &error)) << error.toStdString();
    if (engine() == Engine::SQLite) {
        EXPECT_DOUBLE_EQ(scalar(conn, QStringLiteral("SELECT val(' 98.8')")).toDouble(), 98.8);
    } else {
        EXPECT_EQ(scalar(conn, QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("500s"));
    }
}

TAS_BOTH_ENGINES(Reopen);
