// Rows held packed: every cell's text and NULL as it was added, and a column's values
// given back as the type they were read as.
#include "db/db.h"
#include "db/packed_rows.h"

#include <gtest/gtest.h>

#include <array>

using namespace tas;

TEST(PackedRows, KeepsTextsNullsAndTheTypesOfAResultReadCellByCell)
{
    const QString beyondTheBasicPlane = QString::fromUtf8("\xf0\xa0\x80\x80");
    const ResultSet rs{{"rid", "Name", "amount", "mixed"},
                       {{QVariant(7), QVariant("甲" + beyondTheBasicPlane), QVariant(2.5), QVariant(1)},
                        {QVariant(QMetaType::fromType<int>()), QVariant(QString()), QVariant(4.0), QVariant("x")},
                        {QVariant(12), QVariant(QLatin1String("")), QVariant(), QVariant(0.1)}}};
    const PackedRows rows = PackedRows::fromResult(rs);
    ASSERT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(rows.columnCount(), 4);
    EXPECT_EQ(rows.column("name"), 1);
    EXPECT_EQ(rows.column("none"), -1);
    const struct {
        int row, column;
        bool null;
        QString text;
    } cells[] = {
        {0, 0, false, "7"},   {0, 1, false, "甲" + beyondTheBasicPlane},
        {0, 2, false, "2.5"}, {1, 0, true, QString()},
        {1, 1, false, ""},    {1, 2, false, "4"}, // a null text is a text
        {2, 1, false, ""},    {2, 2, true, ""},
        {2, 3, false, "0.1"},
    };
    for (const auto &c : cells) {
        EXPECT_EQ(rows.isNull(c.row, c.column), c.null) << c.row << "," << c.column;
        EXPECT_EQ(rows.text(c.row, c.column), c.text) << c.row << "," << c.column;
    }
    // A number stays a number (the first value's type), NULL a null value of it; a
    // column of mixed types gives its texts.
    EXPECT_EQ(rows.value(0, 0).typeId(), QMetaType::Int);
    EXPECT_EQ(rows.value(2, 0).toInt(), 12);
    EXPECT_EQ(rows.value(0, 2).typeId(), QMetaType::Double);
    EXPECT_EQ(rows.value(0, 2).toDouble(), 2.5);
    EXPECT_TRUE(rows.value(2, 2).isNull());
    EXPECT_EQ(rows.value(1, 0).typeId(), QMetaType::Int);
    EXPECT_TRUE(rows.value(1, 0).isNull());
    EXPECT_EQ(rows.value(0, 3).typeId(), QMetaType::QString);
    EXPECT_EQ(rows.row(2), (QVariantList{12, QString(""), QVariant(QMetaType::fromType<double>()), QString("0.1")}));
}

TEST(PackedRows, ManyCellsAddedOneByOneReadBackInPlace)
{
    // Enough cells that both buffers grow many times over.
    PackedRows rows(QStringList{"a", "b", "c"});
    for (int r = 0; r < 50000; ++r) {
        rows.addText(QStringView(QString::number(r)));
        if (r % 7 == 0)
            rows.addNull();
        else
            rows.addText(QByteArrayView(r % 5 == 0 ? "" : "文字"));
        rows.addText(QStringView(QString(r % 100, QChar(u'x'))));
    }
    rows.squeeze();
    const PackedRows shared = rows; // a copy shares the rows
    ASSERT_EQ(shared.rowCount(), 50000);
    for (int r = 0; r < 50000; ++r) {
        ASSERT_EQ(shared.text(r, 0), QString::number(r));
        ASSERT_EQ(shared.isNull(r, 1), r % 7 == 0);
        ASSERT_EQ(shared.text(r, 1), r % 7 == 0 ? QString() : r % 5 == 0 ? QString("") : QString("文字"));
        ASSERT_EQ(shared.utf8(r, 2).size(), r % 100);
    }
    EXPECT_EQ(PackedRows().rowCount(), 0);
    EXPECT_EQ(PackedRows(QStringList{"a"}).rowCount(), 0);
}

TEST(PackedRows, ALongTextAmongShortOnesKeepsEveryCellAroundIt)
{
    // The cells' sizes are held as narrow as the texts so far allow: a text at or past
    // each width's limit (255 and 65535 bytes) comes after rows of short texts, NULLs
    // and empty texts, and is followed by more of them.
    const struct {
        const char *name;
        QList<qsizetype> longSizes; // texts of these sizes, in turn, in column 1
    } cases[] = {
        {"one byte a cell", {254}},
        {"two bytes", {255}},
        {"two bytes at their limit", {65534}},
        {"four bytes", {65535}},
        {"two then four", {300, 70000}},
        {"four at once", {100000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PackedRows rows(QStringList{"a", "b", "c"});
        QList<std::array<QByteArray, 3>> expected; // a null array for NULL
        const auto add = [&](const std::array<QByteArray, 3> &row) {
            for (const QByteArray &cell : row) {
                if (cell.isNull())
                    rows.addNull();
                else
                    rows.addText(QByteArrayView(cell));
            }
            expected << row;
        };
        const auto shortRows = [&](int from) {
            for (int r = from; r < from + 300; ++r)
                add({QByteArray::number(r), r % 3 == 0 ? QByteArray() : r % 3 == 1 ? QByteArray("") : QByteArray("名"),
                     r % 4 == 0 ? QByteArray() : QByteArray(r % 250, 'x')});
        };
        shortRows(0);
        for (qsizetype size : c.longSizes) {
            add({QByteArray(), QByteArray(size, 'L'), QByteArray("after")});
            shortRows(int(expected.size()));
        }
        for (int squeezed = 0; squeezed < 2; ++squeezed) {
            if (squeezed)
                rows.squeeze();
            ASSERT_EQ(rows.rowCount(), expected.size());
            for (int r = 0; r < expected.size(); ++r)
                for (int col = 0; col < 3; ++col) {
                    const QByteArray &want = expected[r][col];
                    ASSERT_EQ(rows.isNull(r, col), want.isNull()) << r << "," << col;
                    ASSERT_EQ(rows.utf8(r, col), QByteArrayView(want.isNull() ? QByteArray("") : want)) << r << "," << col;
                    ASSERT_EQ(rows.text(r, col).isNull(), want.isNull()) << r << "," << col;
                }
        }
    }
}
