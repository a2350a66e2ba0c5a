// A database of the previous version is brought to the next one: new columns, a
// unique key and a new table arrive, the rows stay; rows that repeat the new key
// refuse the upgrade and leave the database as it was; the start-up check tells
// empty, older, same and newer apart.
#include "db/schema.h"
#include "db/dialect.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace tas;
using namespace tas::schema;

namespace {

// Employees as the previous release kept them.
Definition previousVersion()
{
    Definition d;
    Table t;
    t.name = QStringLiteral("t_person");
    t.columns = {{QStringLiteral("gh")}, {QStringLiteral("xm")}, {QStringLiteral("pjgz")}};
    t.surrogateKey = true;
    d.tables << t;
    d.views << View{QStringLiteral("t_person_v"), QStringLiteral("SELECT gh, val(pjgz) AS pjgz FROM t_person")};
    return d;
}

// The next release: three columns, a unique key on gh, an index on xm, a new table.
Definition nextVersion()
{
    Definition d = previousVersion();
    Table &t = d.tables[0];
    t.columns << since(Column{QStringLiteral("bz"), Type::Text, false, QStringLiteral("'无'")}, 2)
              << since(Column{QStringLiteral("变更年月")}, 2)
              << since(Column{QStringLiteral("y"), Type::YesNo, true, QStringLiteral("0")}, 2);
    t.indexes << Index{{QStringLiteral("gh")}, true, 2} << Index{{QStringLiteral("xm")}, false, 2};
    Table extra;
    extra.name = QStringLiteral("t_extra");
    extra.columns = {{QStringLiteral("k")}};
    extra.sinceVersion = 2;
    d.tables << extra;
    d.views[0].sql = QStringLiteral("SELECT gh, val(pjgz) AS pjgz, bz FROM t_person");
    return d;
}

class SchemaUpgrade : public tas::test::DbTest
{
protected:
    bool withMainSchema() const override { return false; }

    void addPeople(const QStringList &codes)
    {
        for (const QString &gh : codes)
            exec(db(), QStringLiteral("INSERT INTO t_person (gh, xm, pjgz) VALUES (?, ?, ?)"),
                 {gh.isEmpty() ? QVariant() : QVariant(gh), QStringLiteral("张三"), QStringLiteral(" 5000")});
    }

    QStringList columnsOf(const QString &table)
    {
        const QSqlRecord r = exec(db(), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).record();
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i).toLower();
        return out;
    }
};

} // namespace

TEST_P(SchemaUpgrade, AddsColumnsKeysAndTablesAndKeepsTheRows)
{
    EXPECT_EQ(checkVersion(db(), nextVersion()).state, VersionState::NoSchema);
    createOrUpgrade(db(), previousVersion());
    addPeople({"g1", "g2"});
    const VersionCheck before = checkVersion(db(), nextVersion());
    EXPECT_EQ(before.state, VersionState::Older);
    EXPECT_EQ(before.stored, 1);
    EXPECT_EQ(before.expected, 2);

    createOrUpgrade(db(), nextVersion());

    EXPECT_EQ(checkVersion(db(), nextVersion()).state, VersionState::Same);
    EXPECT_EQ(checkVersion(db(), previousVersion()).state, VersionState::Newer);
    EXPECT_THROW(createOrUpgrade(db(), previousVersion()), DbError);
    // The rows are there, with the new columns' defaults.
    const ResultSet rs = fetchAll(db(), QStringLiteral("SELECT gh, xm, pjgz, bz, \"变更年月\", y, rid FROM t_person ORDER BY rid"));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("g1"));
    EXPECT_EQ(rs.rows[1][1].toString(), QStringLiteral("张三"));
    EXPECT_EQ(rs.rows[1][2].toString(), QStringLiteral(" 5000"));
    EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("无"));
    EXPECT_TRUE(rs.rows[0][4].isNull());
    EXPECT_EQ(rs.rows[0][5].toInt(), 0);
    EXPECT_THROW(exec(db(), QStringLiteral("UPDATE t_person SET y = 2")), DbError);
    // The unique key holds, and an upsert finds its row by it.
    EXPECT_THROW(addPeople({"g1"}), DbError);
    exec(db(), dialectOf(db()).upsert("t_person", {"gh", "xm"}, {"gh"}), {"g2", "李四"});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT xm FROM t_person WHERE gh = 'g2'")).toString(), QStringLiteral("李四"));
    addPeople({"", ""}); // rows without a code do not collide
    EXPECT_TRUE(relationExists(db(), "t_extra"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT bz FROM t_person_v WHERE gh = 'g1'")).toString(), QStringLiteral("无"));
    // Upgrading again at the same version changes nothing.
    createOrUpgrade(db(), nextVersion());
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_person")).toInt(), 4);
}

TEST_P(SchemaUpgrade, AFreshDatabaseGetsWhatTheUpgradeGives)
{
    createOrUpgrade(db(), nextVersion());
    QStringList fresh = columnsOf("t_person");
    fresh.removeAll("rid");
    EXPECT_EQ(fresh, (QStringList{"gh", "xm", "pjgz", "bz", "变更年月", "y"}));
    addPeople({"g1"});
    EXPECT_THROW(addPeople({"g1"}), DbError);
    EXPECT_EQ(storedVersion(db()), 2);
}

TEST_P(SchemaUpgrade, RowsRepeatingTheNewKeyRefuseItAndNothingChanges)
{
    createOrUpgrade(db(), previousVersion());
    addPeople({"g2", "g1", "g3", "g2", "g1", "g2", "", ""});
    try {
        createOrUpgrade(db(), nextVersion());
        FAIL() << "a unique key over repeated codes was accepted";
    } catch (const UpgradeRefused &e) {
        EXPECT_EQ(e.table, QStringLiteral("t_person"));
        EXPECT_EQ(e.key, QStringList{"gh"});
        EXPECT_EQ(e.duplicates, (QStringList{"g1", "g2"}));
        EXPECT_TRUE(e.message().contains(QStringLiteral("g1、g2"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("t_person")));
    }
    EXPECT_EQ(storedVersion(db()), 1);
    EXPECT_EQ(columnsOf("t_person"), (QStringList{"gh", "xm", "pjgz", "rid"}));
    EXPECT_FALSE(relationExists(db(), "t_extra"));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_person_v")).toInt(), 8);
    // Once the repeats are gone the upgrade goes through.
    exec(db(), QStringLiteral("DELETE FROM t_person WHERE gh IN ('g1', 'g2') AND rid NOT IN "
                              "(SELECT MIN(rid) FROM t_person GROUP BY gh)"));
    createOrUpgrade(db(), nextVersion());
    EXPECT_EQ(storedVersion(db()), 2);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM t_person")).toInt(), 5);
}

TEST_P(SchemaUpgrade, AColumnAddedToExistingRowsWithoutValueMayNotBeRequired)
{
    createOrUpgrade(db(), previousVersion());
    Definition next = previousVersion();
    next.tables[0].columns << since(Column{QStringLiteral("must"), Type::Text, true}, 2);
    EXPECT_THROW(createOrUpgrade(db(), next), DbError);
    EXPECT_EQ(storedVersion(db()), 1);
}

TEST_P(SchemaUpgrade, AnEmptyVersionTableCountsAsNoSchema)
{
    exec(db(), QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
    EXPECT_EQ(checkVersion(db(), previousVersion()).state, VersionState::NoSchema);
    createOrUpgrade(db(), previousVersion());
    EXPECT_EQ(checkVersion(db(), previousVersion()).state, VersionState::Same);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), 1);
}

TAS_BOTH_ENGINES(SchemaUpgrade);

// The main database of a release before the server's valnum, or before its money sums
// refused a total beyond the largest number (money_total): the program's own money sums
// need those functions, so such a database counts as older, and its upgrade installs
// the functions again with the stored queries that use them.
class MainSchemaUpgrade : public tas::test::DbTest
{
};

TEST_P(MainSchemaUpgrade, ADatabaseWithoutTheMoneySumFunctionsIsOlderAndTheUpgradeInstallsThem)
{
    const int latest = mainSchema().latestVersion();
    ASSERT_GE(latest, 6);
    exec(db(), QStringLiteral("INSERT INTO DWB (dwbm, dwmc) VALUES ('001', '甲')"));
    const struct { int version; const char *missing; } releases[] = {
        {3, "valnum(text), valnum(double precision)"},
        {5, "money_total(numeric, text), money_checked(numeric, text)"},
    };
    for (const auto &r : releases) {
        SCOPED_TRACE(r.version);
        exec(db(), QStringLiteral("UPDATE schema_version SET version = %1").arg(r.version));
        if (engine() == Engine::PostgreSQL)
            exec(db(), QStringLiteral("DROP FUNCTION %1 CASCADE").arg(QLatin1String(r.missing)));
        EXPECT_EQ(checkVersion(db()).state, VersionState::Older);
        createOrUpgrade(db());
        EXPECT_EQ(checkVersion(db()).state, VersionState::Same);
        const QString sum = dialectOf(db()).moneySum(QStringLiteral("dwbm"));
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT %1 FROM DWB").arg(sum)).toDouble(), 1.0);
        EXPECT_TRUE(relationExists(db(), QStringLiteral("grb_fz_check")));
    }
}

TAS_BOTH_ENGINES(MainSchemaUpgrade);

// A database of version 6 holding ID numbers as they were typed (a full-width or
// lower-case check letter, full-width digits, blanks around) gets them, in every table
// that holds ID numbers, in the form the key reader gives, the form the queries look
// up; other IDs and texts of blanks only stay. An upgraded database is not rewritten
// again.
TEST_P(MainSchemaUpgrade, IdNumbersStoredAsTypedAreRewrittenAsTheKeyReaderReadsThem)
{
    ASSERT_GE(mainSchema().latestVersion(), 7);
    QStringList tables;
    for (const Table &t : mainSchema().tables)
        for (const Column &c : t.columns)
            if (c.name.compare(QLatin1String("sfzh"), Qt::CaseInsensitive) == 0)
                tables << t.name;
    for (const char *t : {"grb_d", "grb_d_bak", "NDQSB", "ndqsbbak", "grb_fz", "grb_fz_view_bak"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    struct Case { QVariant stored; QVariant rewritten; };
    const Case cases[] = {
        {QStringLiteral("11010119900101123Ｘ"), QStringLiteral("11010119900101123X")},
        {QStringLiteral("11010119900101124x"), QStringLiteral("11010119900101124X")},
        {QStringLiteral("　１１０１０１１９９００１０１１２５ｘ "), QStringLiteral("11010119900101125X")},
        {QStringLiteral("11010119900101126X"), QStringLiteral("11010119900101126X")},
        {QStringLiteral("110101700101123"), QStringLiteral("110101700101123")},
        {QStringLiteral("  "), QStringLiteral("  ")},
        {QStringLiteral(""), QStringLiteral("")},
        {QVariant(), QVariant()},
    };
    auto fill = [&] {
        for (const QString &t : tables) {
            exec(db(), QStringLiteral("DELETE FROM %1").arg(t));
            for (int i = 0; i < int(std::size(cases)); ++i)
                exec(db(), QStringLiteral("INSERT INTO %1 (gh, sfzh) VALUES (?, ?)").arg(t), {QString::number(i), cases[i].stored});
        }
    };
    auto expectIds = [&](bool rewritten) {
        for (const QString &t : tables) {
            SCOPED_TRACE(t.toStdString());
            for (int i = 0; i < int(std::size(cases)); ++i) {
                const QVariant want = rewritten ? cases[i].rewritten : cases[i].stored;
                const QVariant got = scalar(db(), QStringLiteral("SELECT sfzh FROM %1 WHERE gh = ?").arg(t), {QString::number(i)});
                EXPECT_EQ(got.isNull(), want.isNull()) << i;
                EXPECT_EQ(got.toString(), want.toString()) << i;
            }
        }
    };
    fill();
    exec(db(), QStringLiteral("UPDATE schema_version SET version = 6"));
    EXPECT_EQ(checkVersion(db()).state, VersionState::Older);
    createOrUpgrade(db());
    EXPECT_EQ(checkVersion(db()).state, VersionState::Same);
    expectIds(true);
    fill();
    createOrUpgrade(db());
    expectIds(false);
}
