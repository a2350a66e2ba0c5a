// The one writer of the month's back-payment rows: per column set, add or leave, a new
// row with the period, one row per staff number and unit, also when two workstations
// add the same employee's row at once.
#include "month_fixture.h"
#include "monthly/back_payment_row.h"

#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace tas;
using namespace tas::monthly;

class BackPaymentRowTest : public test::MonthTest
{
protected:
    int rows(const QString &gh = "7", const QString &dwbm = "001")
    {
        return scalar(db(), "SELECT COUNT(*) FROM BJB WHERE gh = ? AND dwbm = ?", {gh, dwbm}).toInt();
    }
    QVariant column(const QString &c, const QString &gh = "7", const QString &dwbm = "001")
    {
        return scalar(db(), QStringLiteral("SELECT %1 FROM BJB WHERE gh = ? AND dwbm = ?").arg(c), {gh, dwbm});
    }
};

TEST_P(BackPaymentRowTest, SetsAddsOrLeavesEachColumn)
{
    // An existing row as the calculator leaves it: bgny and the housing-fund columns empty.
    exec(db(), "INSERT INTO BJB (gh, xm, dwbm, ZHBJY, zhbjze, ZHGRBJ, DWYLBJ) VALUES ('7', '旧名', '001', 6, 100, 0.1, 50)");
    BackPaymentWrite w;
    w.gh = "7";
    w.dwbm = "001";
    w.amounts[ZHBJY] = AmountWrite::add(6);       // 6 + 6
    w.amounts[ZHGRBJ] = AmountWrite::add(0.2);    // 0.1 + 0.2 reads back 0.3, not 0.30000000000000004
    w.amounts[DWYLBJ] = AmountWrite::set(12.5);   // replaced
    w.amounts[GRELBJ] = AmountWrite::add(3);      // empty counts 0
    EXPECT_EQ(writeBackPaymentRow(db(), w, test::kPeriod), BackPaymentOutcome::Updated);
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(column("ZHBJY").toDouble(), 12);
    EXPECT_EQ(column("ZHGRBJ").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(column("DWYLBJ").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(column("GRELBJ").toDouble(), 3);
    EXPECT_DOUBLE_EQ(column("zhbjze").toDouble(), 100); // left
    EXPECT_TRUE(column("dwgjjbj").isNull());            // left empty
    EXPECT_EQ(column("xm").toString(), "旧名");          // name not given: left
    EXPECT_TRUE(column("bgny").isNull());               // period not given: left on an existing row
}

// An amount added onto a stored one that is beyond the window's limit, or beyond the
// largest number (stored before typed amounts were checked; its 15 digits read 0), is
// refused with nothing written: never a sum of 0.
TEST_P(BackPaymentRowTest, AnAddedAmountBeyondWhatTheRowHoldsIsRefused)
{
    for (double stored : {1.7976931348623157e308, -1.7976931348623157e308, 999999999999.9}) {
        exec(db(), "DELETE FROM BJB");
        exec(db(), "INSERT INTO BJB (gh, dwbm, DWYLBJ, GRELBJ) VALUES ('7', '001', ?, 1)", {stored});
        const QVariant before = column("DWYLBJ");
        BackPaymentWrite w;
        w.gh = "7";
        w.dwbm = "001";
        w.amounts[GRELBJ] = AmountWrite::add(2);
        w.amounts[DWYLBJ] = AmountWrite::add(100);
        EXPECT_EQ(writeBackPaymentRow(db(), w, test::kPeriod), BackPaymentOutcome::SumTooLarge) << stored;
        EXPECT_EQ(column("DWYLBJ"), before) << stored;
        EXPECT_EQ(column("GRELBJ").toDouble(), 1) << stored;
    }
}

TEST_P(BackPaymentRowTest, NewRowCarriesThePeriodAndOnlyTheWrittenColumns)
{
    struct Case {
        std::optional<QString> xm, bgny;
        const char *wantXm, *wantBgny;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", "200312"},
        {QStringLiteral("张三"), QStringLiteral("200311"), "张三", "200311"},
    };
    for (const Case &c : cases) {
        exec(db(), "DELETE FROM BJB");
        BackPaymentWrite w;
        w.gh = "7";
        w.dwbm = "001";
        w.xm = c.xm;
        w.bgny = c.bgny;
        w.amounts[DWSYBJ] = AmountWrite::add(7.25);
        EXPECT_EQ(writeBackPaymentRow(db(), w, test::kPeriod), BackPaymentOutcome::Added);
        EXPECT_EQ(column("xm").toString(), c.wantXm);
        EXPECT_EQ(column("bgny").toString(), c.wantBgny);
        EXPECT_DOUBLE_EQ(column("DWSYBJ").toDouble(), 7.25);
        EXPECT_TRUE(column("ZHBJY").isNull());
    }
    // The same staff number in the other unit is another row; this one is untouched.
    BackPaymentWrite other;
    other.gh = "7";
    other.dwbm = "002";
    other.amounts[DWSYBJ] = AmountWrite::add(1);
    EXPECT_EQ(writeBackPaymentRow(db(), other, test::kPeriod), BackPaymentOutcome::Added);
    EXPECT_DOUBLE_EQ(column("DWSYBJ").toDouble(), 7.25);
    EXPECT_EQ(rows("7", "002"), 1);
}

TEST_P(BackPaymentRowTest, TheTableRefusesASecondRowAndAMissingKey)
{
    exec(db(), "INSERT INTO BJB (gh, dwbm) VALUES ('7', '001')");
    EXPECT_THROW(exec(db(), "INSERT INTO BJB (gh, dwbm) VALUES ('7', '001')"), DbError);
    EXPECT_THROW(exec(db(), "INSERT INTO BJB (gh, dwbm) VALUES ('9', NULL)"), DbError);
    EXPECT_THROW(exec(db(), "INSERT INTO BJB (gh, dwbm) VALUES (NULL, '001')"), DbError);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM BJB").toInt(), 1);
}

TEST_P(BackPaymentRowTest, TwoWorkstationsAddingTheSameRowGiveOneRow)
{
    const test::DatabasePlace place = test::databasePlace(db());
    BackPaymentWrite w;
    w.gh = "8";
    w.dwbm = "001";
    w.amounts[ZHGRBJ] = AmountWrite::add(1.5);

    // This workstation adds the row and keeps its transaction open ...
    auto tx = std::make_unique<TransactionGuard>(db());
    EXPECT_EQ(writeBackPaymentRow(db(), w, test::kPeriod), BackPaymentOutcome::Added);

    // ... while the second one adds the same employee's row.
    std::optional<BackPaymentOutcome> second;
    std::string failure;
    std::thread other([&] {
        const QString name = QStringLiteral("second_workstation");
        {
            try {
                QSqlDatabase db2 = test::openSecondConnection(name, place);
                if (!db2.isValid()) {
                    failure = "no second connection";
                } else {
                    BackPaymentWrite w2 = w;
                    w2.amounts[ZHGRBJ] = AmountWrite::add(2.25);
                    second = writeBackPaymentRow(db2, w2, test::kPeriod);
                    db2.close();
                }
            } catch (const DbError &e) {
                failure = e.message().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    QThread::msleep(300);
    tx->commit();
    tx.reset();
    other.join();

    ASSERT_EQ(failure, "");
    EXPECT_EQ(second, BackPaymentOutcome::Updated);
    EXPECT_EQ(rows("8"), 1);
    EXPECT_DOUBLE_EQ(column("ZHGRBJ", "8").toDouble(), 3.75);
}

TAS_BOTH_ENGINES(BackPaymentRowTest);
