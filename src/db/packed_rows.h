#pragma once
// A whole result held packed: every cell's text, one after another in one UTF-8
// buffer; beside it where each row begins, and the size of each cell's text in as few
// bytes as its result's texts allow (one a cell while every text is shorter than 255
// bytes; the largest size of the width marks a NULL). A hundred thousand rows of twenty
// columns take the bytes of their texts and about one more a cell, where a value object
// per cell would take some eighty. A cell's value is made only when it is asked for.
// Copies share the rows (they never change once read).
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace tas {

struct ResultSet;

class PackedRows
{
public:
    // No columns, no rows.
    PackedRows();
    // These columns and no rows yet.
    explicit PackedRows(const QStringList &columns);
    // The rows of a result read cell by cell: each value kept as its text, and a
    // column's values given back as the type of its first value that is not NULL
    // (a number stays a number), the text where the column mixes types.
    static PackedRows fromResult(const ResultSet &rs);

    const QStringList &columns() const;
    int columnCount() const;
    qsizetype rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // The column of that name, case-insensitive; -1 when absent.
    int column(const QString &name) const;

    bool isNull(qsizetype row, int column) const;
    // The cell's text, a null text for NULL; the bytes themselves as UTF-8, valid
    // while this holds the rows.
    QString text(qsizetype row, int column) const;
    QByteArrayView utf8(qsizetype row, int column) const;
    // The cell as its column's value: a text, or the number its text is where the
    // column holds numbers; NULL is a null value of that type.
    QVariant value(qsizetype row, int column) const;
    // All cells of a row as values.
    QVariantList row(qsizetype row) const;

    // --- Filling, cell after cell, row after row (only while this is the only copy) ---
    // Room for about this many rows of about this many bytes of text each.
    void reserve(qsizetype rows, qsizetype bytesPerRow);
    void addText(QByteArrayView utf8);
    void addText(QStringView text);
    void addNull();
    // The bytes of the next cell, written by the caller (at most `most` of them),
    // then ended by endText with the number written.
    char *beginText(qsizetype most);
    void endText(qsizetype written);
    // Gives back the room reserved beyond the cells held (after the last row).
    void squeeze();
    // The type a column's values are given back as (a text unless set).
    void setColumnType(int column, QMetaType type);

private:
    struct Data;
    std::shared_ptr<Data> d;
};

// What the user is told when a result is too large to be held.
QString resultTooLargeText();

} // namespace tas
