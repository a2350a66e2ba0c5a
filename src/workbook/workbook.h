#pragma once
// The workbook layer: the spreadsheet component every report is written with. It
// opens an .xlsx workbook (a template of print/), addresses a worksheet by name, sets and reads cells by (row, column) counted from 1,
// copies ranges, renames sheets and saves the workbook under another path.
//
// A worksheet's cells are held in an in-memory row/cell model (rows and cells in
// order) and written back as XML on save; every other part of the package is kept as
// it came, apart from the changes the operations below make. Failures throw
// WorkbookError with a message in the program's language that names the cause.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace tas {

class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class CellType { Empty, Number, Text, Boolean, Error };

// One cell as read back.
struct CellValue {
    CellType type = CellType::Empty;
    QString text;       // Text and Error: the text; Number: the number as stored; Boolean: "TRUE"/"FALSE"
    double number = 0;  // Number; Boolean as 1 or 0
    QString formula;    // the formula without '=' (its result is computed when the file is opened)
    int style = 0;      // index of the cell format in styles.xml (0: the default format)
    // Number as double, Text as QString, Boolean as bool, Error as its text, Empty as null.
    QVariant value() const;
    bool isEmpty() const { return type == CellType::Empty; }
};

// A block of cells, all bounds counted from 1 and included.
struct CellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const CellRange &o) const
    {
        return !(o.lastRow < firstRow || o.firstRow > lastRow || o.lastColumn < firstColumn || o.firstColumn > lastColumn);
    }
    bool operator==(const CellRange &o) const = default;
    // "A1:M14" (or "B4" for one cell); throws WorkbookError when malformed.
    static CellRange parse(const QString &text);
    QString toString() const;
};

// What a cell format amounts to, for tests and reports that look at a template.
struct CellStyle {
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, underline = false;
    QString fontColor;        // ARGB as written, e.g. "FFFF0000"; empty for automatic
    QString fillColor;        // the pattern fill's foreground colour; empty when not filled
    QString numberFormat;     // "General", "0.00", "@" ...
    int numberFormatId = 0;
    bool hasBorder = false;   // some border line on any side
    QString horizontalAlignment, verticalAlignment;
    bool wrapText = false;
};

class Workbook;
struct WorkbookPrivate;
struct SheetPrivate;

class Worksheet
{
public:
    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    QString name() const;
    Workbook &workbook() const;

    // Writing a cell keeps its format; a new cell takes the format of its row or column
    // as the template sets it. A formula the cell held is replaced.
    // setText always writes text: "0012" stays "0012", an identity-card number keeps its digits.
    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    void setBoolean(int row, int column, bool value);
    // A value as it comes from a record set: numbers as numbers, strings as text, a null
    // value as an empty cell; a date as its ISO text.
    void setValue(int row, int column, const QVariant &value);
    // The formula without or with the leading '='; it is computed when the file is opened.
    void setFormula(int row, int column, const QString &formula);
    // Empties the cell and keeps its format.
    void clear(int row, int column);
    // Sets the cell's format (an index of cellStyle()).
    void setStyle(int row, int column, int style);

    // The same with an address such as "B4".
    void setText(const QString &cell, const QString &text);
    void setNumber(const QString &cell, double value);
    void setValue(const QString &cell, const QVariant &value);
    void setFormula(const QString &cell, const QString &formula);

    CellValue cell(int row, int column) const;
    CellValue cell(const QString &cell) const;

    // The used range as the sheet's <dimension> records it ("A1" for an empty sheet).
    CellRange usedRange() const;
    // The row's height in points, 0 when the row has the sheet's default height.
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);

    QList<CellRange> mergedRanges() const;
    // Merges the range; throws when it overlaps a merged range.
    void merge(const CellRange &range);
    void unmerge(const CellRange &range);

    // Copies the cells of source (values, formulas, formats), the merged ranges lying in
    // it and its rows' heights so that the source's top left cell lands on
    // (destRow, destColumn), as copy and paste does: the copy replaces what the target
    // block held, and relative references of copied formulas move with the copy.
    void copyRange(const CellRange &source, int destRow, int destColumn);
    void copyRange(const QString &source, const QString &destCell);

    // The selected range shown when the workbook is opened (its first cell active).
    void select(const CellRange &range);
    void select(const QString &range);
    CellRange selection() const;

    // Declares the rows above `row` finished: a sheet filled from top to bottom calls it
    // as it goes, so that its rows need not all be held in memory until the save (their
    // XML waits in a temporary file). Reading or writing a finished row afterwards throws;
    // so does renaming a sheet once finished rows hold formulas (they can no longer follow
    // the name). Cells below `row` stay as they are.
    void finishRowsAbove(int row);

    // Makes this the sheet shown when the workbook is opened.
    void activate();
    // Renames the sheet everywhere its name is recorded.
    void rename(const QString &newName);

private:
    friend class Workbook;
    friend struct WorkbookPrivate;
    Worksheet(WorkbookPrivate *book, int index);
    std::unique_ptr<SheetPrivate> d;
};

class Workbook
{
public:
    // Opens the workbook file; throws WorkbookError when it cannot be read or is not a
    // workbook.
    explicit Workbook(const QString &path);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    QString path() const;
    QStringList sheetNames() const;
    int sheetCount() const;
    // The worksheet of that name, compared without regard to case; nullptr when none.
    Worksheet *sheet(const QString &name) const;
    Worksheet *sheetAt(int index) const;

    // Renames the sheet in workbook.xml, the document properties, the defined names and
    // every formula that references it. Throws when the name is taken or not allowed.
    void renameSheet(const QString &oldName, const QString &newName);
    void setActiveSheet(const QString &name);
    QString activeSheet() const;

    CellStyle cellStyle(int index) const;
    int cellStyleCount() const;

    // Writes the workbook to path: complete in a temporary file beside it, then renamed
    // over it, so an older file there is replaced only by a finished one. The opened file
    // itself is not changed. Formulas are marked to be computed when the file is opened.
    // Throws WorkbookError naming the cause.
    void save(const QString &path);

private:
    friend class Worksheet;
    std::unique_ptr<WorkbookPrivate> d;
};

} // namespace tas
