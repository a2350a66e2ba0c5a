// Cell ranges and the worksheet's operations on its model: cells, row heights,
// merged ranges, copying ranges, the selection.
#include "workbook/sheet_model.h"
#include "core/numbers.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace tas {

// Splits at the first colon, parses each corner with parseCell, and then orders the corners so
// that "C5:A1" yields A1:C5. Text without a colon gives a one-cell range. Surrounding whitespace
// is ignored.
CellRange CellRange::parse(const QString &text)
{
    std::string t = text.trimmed().toStdString();
    size_t colon = t.find(':');
    CellRange r;
    bool ok;
    if (colon == std::string::npos) {
        ok = parseCell(t, r.firstRow, r.firstColumn);
        r.lastRow = r.firstRow;
        r.lastColumn = r.firstColumn;
    } else {
        ok = parseCell(std::string_view(t).substr(0, colon), r.firstRow, r.firstColumn) &&
             parseCell(std::string_view(t).substr(colon + 1), r.lastRow, r.lastColumn);
    }
    if (!ok)
        throw WorkbookError(QStringLiteral("区域“%1”的写法有误").arg(text));
    if (r.lastRow < r.firstRow)
        std::swap(r.lastRow, r.firstRow);
    if (r.lastColumn < r.firstColumn)
        std::swap(r.lastColumn, r.firstColumn);
    return r;
}

QString CellRange::toString() const
{
    // A one-cell range is written as just its cell, for example "B4"; otherwise both corners are
    // written, for example "A1:M14".
    QString a = QString::fromStdString(cellName(firstRow, firstColumn));
    if (firstRow == lastRow && firstColumn == lastColumn)
        return a;
    return a + QLatin1Char(':') + QString::fromStdString(cellName(lastRow, lastColumn));
}

// ---------------------------------------------------------------- Worksheet

Worksheet::Worksheet(WorkbookPrivate *book, int index) : d(new SheetPrivate)
{
    d->book = book;
    d->index = index;
}

Worksheet::~Worksheet() = default;

// The name is read from the workbook's sheet list at every call, so a rename is seen at once.
QString Worksheet::name() const { return d->book->sheets[size_t(d->index)].name; }

Workbook &Worksheet::workbook() const { return *d->book->owner; }

namespace {

void locate(const QString &ref, int &row, int &column)
{
    // Surrounding whitespace is ignored; an address parseCell rejects throws WorkbookError.
    if (!parseCell(ref.trimmed().toStdString(), row, column))
        throw WorkbookError(QStringLiteral("单元格地址“%1”的写法有误").arg(ref));
}

} // namespace

void Worksheet::setText(int row, int column, const QString &text)
{
    // d->cell yields the cell, creating it when absent.
    Cell &c = d->cell(row, column);
    c.setPlain(KText);
    const qsizetype n = text.size();
    if (n == 0) {
        c.len = 0;
        // Empty text points at a static empty literal, so it takes no arena space.
        c.v.str = "";
        return;
    }
    // Each UTF-16 unit needs at most 3 UTF-8 bytes, so n * 3 bytes always suffice; commit then
    // keeps only the bytes actually used. For example, "0012" uses 4.
    char *p = d->arena.reserve(size_t(n) * 3);
    size_t used = toUtf8(text, p);
    d->arena.commit(p, used);
    c.v.str = p;
    c.len = uint32_t(used);
}

void Worksheet::setNumber(int row, int column, double value)
{
    Cell &c = d->cell(row, column);
    // NaN and infinities cannot be stored as numbers, so they become the error text #NUM! (5
    // bytes).
    if (!std::isfinite(value)) {
        c.setPlain(KError);
        c.len = 5;
        c.v.str = "#NUM!";
        return;
    }
    c.setPlain(KNumber);
    c.len = 0;
    c.v.num = value;
}

void Worksheet::setBoolean(int row, int column, bool value)
{
    Cell &c = d->cell(row, column);
    c.setPlain(KBool);
    c.len = 1;
    // A boolean is stored as the one-byte text "1" or "0"; cell() reads "1" or "true" back as
    // true.
    c.v.str = value ? "1" : "0";
}

void Worksheet::setValue(int row, int column, const QVariant &value)
{
    // A null or invalid variant empties the cell and keeps its format, as clear() does.
    if (!value.isValid() || value.isNull()) {
        clear(row, column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        setBoolean(row, column, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        setNumber(row, column, value.toDouble());
        return;
    case QMetaType::QDate:
        // Dates and times become text, not spreadsheet serial numbers.
        setText(row, column, value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime:
        setText(row, column, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    case QMetaType::QTime:
        setText(row, column, value.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    case QMetaType::QByteArray:
        // Byte arrays are taken as UTF-8 text.
        setText(row, column, QString::fromUtf8(value.toByteArray()));
        return;
    default:
        setText(row, column, value.toString());
        return;
    }
}

void Worksheet::setFormula(int row, int column, const QString &formula)
{
    // One leading '=' is dropped after trimming; a formula that is then empty clears the cell.
    QString f = formula.trimmed();
    if (f.startsWith(QLatin1Char('=')))
        f.remove(0, 1);
    if (f.isEmpty()) {
        clear(row, column);
        return;
    }
    Cell &c = d->cell(row, column);
    // The cell's kind becomes empty and its value is cleared; a new CellExtra holding only the
    // formula replaces any earlier extras.
    c.setPlain(KEmpty);
    c.clearValue();
    c.extra = std::make_unique<CellExtra>();
    c.extra->formula = f.toStdString();
    // Marks the sheet as holding formulas.
    d->hasFormulas = true;
}

void Worksheet::clear(int row, int column)
{
    // Validates the address. A row that does not exist is not created just to be emptied.
    SheetPrivate::check(row, column);
    Row *rw = d->findRow(uint32_t(row));
    if (!rw)
        return;
    Cell *c = SheetPrivate::findCell(*rw, uint32_t(column));
    if (!c)
        return;
    c->setPlain(KEmpty);
    c->clearValue();
    // The cell is erased by its position in the row's vector, computed from the pointer.
    if (c->style == 0) { // nothing left to keep
        auto it = rw->cells.begin() + (c - rw->cells.data());
        rw->cells.erase(it);
    }
}

void Worksheet::setStyle(int row, int column, int style)
{
    // Negative style indexes are rejected before the unsigned conversion.
    if (style < 0)
        throw WorkbookError(QStringLiteral("单元格格式编号有误：%1").arg(style));
    d->cell(row, column).style = uint32_t(style);
}

void Worksheet::setText(const QString &ref, const QString &text)
{
    int r, c;
    locate(ref, r, c);
    setText(r, c, text);
}

void Worksheet::setNumber(const QString &ref, double value)
{
    int r, c;
    locate(ref, r, c);
    setNumber(r, c, value);
}

void Worksheet::setValue(const QString &ref, const QVariant &value)
{
    int r, c;
    locate(ref, r, c);
    setValue(r, c, value);
}

void Worksheet::setFormula(const QString &ref, const QString &formula)
{
    int r, c;
    locate(ref, r, c);
    setFormula(r, c, formula);
}

// A cell that does not exist reads as Empty with style 0. A formula cell is of kind empty, so it
// reads as Empty with its formula set.
CellValue Worksheet::cell(int row, int column) const
{
    SheetPrivate::check(row, column);
    CellValue v;
    const Cell *c = d->findCell(row, column);
    if (!c)
        return v;
    v.style = int(c->style);
    if (c->hasFormula())
        v.formula = QString::fromStdString(c->extra->formula);
    switch (c->kind) {
    case KEmpty: break;
    case KNumber: {
        v.type = CellType::Number;
        v.number = c->v.num;
        v.text = numberText(c->v.num);
        break;
    }
    case KShared: {
        v.type = CellType::Text;
        // A shared-string cell's text is its index in the shared string table. An index beyond the
        // table gives Text with an empty string.
        size_t i = size_t(std::strtoul(std::string(c->text()).c_str(), nullptr, 10));
        if (i < d->book->sharedStrings.size())
            v.text = QString::fromStdString(d->book->sharedStrings[i]);
        break;
    }
    case KText:
    case KDate:
        v.type = CellType::Text;
        v.text = qs(c->text());
        break;
    case KBool:
        v.type = CellType::Boolean;
        v.number = (c->text() == "1" || sameAscii(c->text(), "true")) ? 1 : 0;
        v.text = v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case KError:
        v.type = CellType::Error;
        v.text = qs(c->text());
        break;
    }
    return v;
}

CellValue Worksheet::cell(const QString &ref) const
{
    int r, c;
    locate(ref, r, c);
    return cell(r, c);
}

CellRange Worksheet::usedRange() const { return d->dimension(); }

// The row is clamped to 1 .. kMaxRow + 1 before the unsigned conversion, so a negative argument
// cannot wrap around; 1 finishes nothing.
void Worksheet::finishRowsAbove(int row) { d->finishRowsAbove(uint32_t(std::clamp(row, 1, kMaxRow + 1))); }

double Worksheet::rowHeight(int row) const
{
    SheetPrivate::check(row, 1);
    Row *rw = d->findRow(uint32_t(row));
    // The height is kept as text in ht; a missing row or an empty ht reads as 0.
    return rw && !rw->ht.empty() ? QString::fromStdString(rw->ht).toDouble() : 0.0;
}

void Worksheet::setRowHeight(int row, double points)
{
    SheetPrivate::check(row, 1);
    Row &rw = d->row(uint32_t(row));
    // A height of zero or less returns the row to the sheet's default height.
    if (points <= 0) {
        rw.ht.clear();
        rw.customHeight = false;
    } else {
        rw.ht = numberText(points).toStdString();
        rw.customHeight = true;
    }
}

QList<CellRange> Worksheet::mergedRanges() const { return QList<CellRange>(d->merges.begin(), d->merges.end()); }

void Worksheet::merge(const CellRange &range)
{
    // Both corners are checked, and any overlap with an existing merge throws. A one-cell range
    // passes the checks but is not recorded.
    SheetPrivate::check(range.firstRow, range.firstColumn);
    SheetPrivate::check(range.lastRow, range.lastColumn);
    for (const CellRange &m : d->merges)
        if (m.intersects(range))
            throw WorkbookError(QStringLiteral("区域 %1 与已合并的区域 %2 重叠").arg(range.toString(), m.toString()));
    if (range.rows() > 1 || range.columns() > 1)
        d->merges.push_back(range);
}

void Worksheet::unmerge(const CellRange &range)
{
    // Every merge that intersects the range is removed, not only an equal one: unmerge of B2
    // removes A1:C3.
    d->merges.erase(std::remove_if(d->merges.begin(), d->merges.end(), [&](const CellRange &m) { return m.intersects(range); }),
                    d->merges.end());
}

void Worksheet::copyRange(const CellRange &src, int destRow, int destColumn)
{
    SheetPrivate::check(src.firstRow, src.firstColumn);
    SheetPrivate::check(src.lastRow, src.lastColumn);
    // Offsets from source to target. For example, B2:C3 copied to row 10, column 1 gives dr = 8,
    // dc = -1 and the target A10:B11.
    const int dr = destRow - src.firstRow, dc = destColumn - src.firstColumn;
    CellRange dst{destRow, destColumn, src.lastRow + dr, src.lastColumn + dc};
    SheetPrivate::check(dst.firstRow, dst.firstColumn);
    SheetPrivate::check(dst.lastRow, dst.lastColumn);

    // Take the source first: source and target may overlap.
    struct Taken {
        uint32_t row;
        Cell cell;
    };
    std::vector<Taken> taken;
    struct Height {
        uint32_t row;
        std::string ht;
        bool custom;
    };
    std::vector<Height> heights;
    for (int r = src.firstRow; r <= src.lastRow; ++r) {
        Row *rw = d->findRow(uint32_t(r));
        // A height is recorded for each source row, including absent ones, so a target row can be
        // reset to the default height.
        heights.push_back({uint32_t(r + dr), rw ? rw->ht : std::string(), rw ? rw->customHeight : false});
        if (!rw)
            continue;
        for (const Cell &c : rw->cells)
            if (int(c.col) >= src.firstColumn && int(c.col) <= src.lastColumn)
                taken.push_back({uint32_t(r + dr), c.clone()});
    }
    std::vector<CellRange> mergesTaken;
    // Only merges lying wholly inside the source are copied.
    for (const CellRange &m : d->merges)
        if (m.firstRow >= src.firstRow && m.lastRow <= src.lastRow && m.firstColumn >= src.firstColumn &&
            m.lastColumn <= src.lastColumn)
            mergesTaken.push_back({m.firstRow + dr, m.firstColumn + dc, m.lastRow + dr, m.lastColumn + dc});

    // Empty the target block.
    for (Row &rw : d->rows) {
        if (int(rw.r) < dst.firstRow || int(rw.r) > dst.lastRow)
            continue;
        // Target cells are removed, formats included, before the copies are placed.
        rw.cells.erase(std::remove_if(rw.cells.begin(), rw.cells.end(),
                                      [&](const Cell &c) { return int(c.col) >= dst.firstColumn && int(c.col) <= dst.lastColumn; }),
                       rw.cells.end());
    }
    // Merges touching the target are dropped, including those that only partly overlap it.
    unmerge(dst);

    for (Taken &t : taken) {
        Cell &c = t.cell;
        c.col = uint32_t(int(c.col) + dc);
        if (c.hasFormula()) {
            c.extra->formula = shiftFormula(c.extra->formula, dr, dc);
            // An array formula's spanned range moves by the same offsets as its formula.
            if (c.extra->array && !c.extra->fRef.empty())
                c.extra->fRef = shiftFormula(c.extra->fRef, dr, dc);
        }
        d->putCell(t.row, std::move(c));
    }
    for (const Height &h : heights) {
        // An absent target row is not created just to hold the default height.
        if (h.ht.empty() && !h.custom && !d->findRow(h.row))
            continue;
        Row &rw = d->row(h.row);
        rw.ht = h.ht;
        rw.customHeight = h.custom;
    }
    for (const CellRange &m : mergesTaken)
        d->merges.push_back(m);
}

void Worksheet::copyRange(const QString &source, const QString &destCell)
{
    CellRange s = CellRange::parse(source);
    int r, c;
    locate(destCell, r, c);
    copyRange(s, r, c);
}

void Worksheet::select(const CellRange &range)
{
    SheetPrivate::check(range.firstRow, range.firstColumn);
    SheetPrivate::check(range.lastRow, range.lastColumn);
    // With a pane, the selection belonging to the pane's activePane (topLeft when unset) is
    // edited; without one, the last <selection> is taken. If none matches, a new one is inserted
    // after the pane, or first in the view.
    pugi::xml_node view = d->activeView(true);
    std::string paneName;
    pugi::xml_node pane = child(view, "pane");
    if (pane)
        paneName = pane.attribute("activePane").as_string("topLeft");
    pugi::xml_node sel;
    for (pugi::xml_node s = view.first_child(); s; s = s.next_sibling()) {
        if (localName(s) != "selection")
            continue;
        std::string p = s.attribute("pane").as_string("topLeft");
        if (paneName.empty() || p == paneName)
            sel = s;
    }
    if (!sel) {
        std::string tag = d->pfx + "selection";
        sel = pane ? view.insert_child_after(tag.c_str(), pane) : view.prepend_child(tag.c_str());
        if (!paneName.empty())
            sel.append_attribute("pane") = paneName.c_str();
    }
    std::string active = cellName(range.firstRow, range.firstColumn);
    std::string sq = range.toString().toStdString();
    if (!sel.attribute("activeCell"))
        sel.append_attribute("activeCell");
    sel.attribute("activeCell").set_value(active.c_str());
    // activeCellId indexes the ranges of sqref, which now holds a single range, so the stale id is
    // removed.
    sel.remove_attribute("activeCellId");
    if (!sel.attribute("sqref"))
        sel.append_attribute("sqref");
    sel.attribute("sqref").set_value(sq.c_str());
}

void Worksheet::select(const QString &range) { select(CellRange::parse(range)); }

CellRange Worksheet::selection() const
{
    pugi::xml_node view = d->activeView(false);
    for (pugi::xml_node s = view.first_child(); s; s = s.next_sibling()) {
        if (localName(s) != "selection")
            continue;
        // Only the first <selection> counts, and only its first space-separated range; a missing
        // sqref reads as A1.
        QString sq = QString::fromUtf8(s.attribute("sqref").as_string("A1")).section(QLatin1Char(' '), 0, 0);
        return CellRange::parse(sq);
    }
    // Without any selection element the default range A1 is returned.
    return CellRange{};
}

void Worksheet::activate() { d->book->setActive(d->index); }

void Worksheet::rename(const QString &newName) { d->book->rename(d->index, newName); }

} // namespace tas
