// Writing a worksheet back as XML: the sheet's own XML around its rows, then the rows
// in pieces of a chosen size, so that a large sheet is never one text in memory; and
// rows finished early written out ahead of the save.
#include "workbook/sheet_model.h"

#include <QDir>
#include <charconv>

namespace tas {

// Makes the sheet's XML around its rows ready to write: the head and tail returned here are meant
// to go around the rows that writeRows produces. Before serialising it updates <dimension> to the
// current used range and rebuilds <mergeCells> from the in-memory merges. The text is then cut at
// the marker comment standing in for the rows, and the marker itself is dropped. Throws
// WorkbookError when the serialised document holds no marker.
void SheetPrivate::prepare(std::string &head, std::string &tail)
{
    pugi::xml_node ws = root();
    CellRange dim = dimension();
    pugi::xml_node dn = ensureChildAfter("dimension", {"sheetPr"});
    QString ref = dim.rows() == 1 && dim.columns() == 1 ? QString::fromStdString(cellName(dim.firstRow, dim.firstColumn))
                                                       : dim.toString();
    // The attribute is created only when it is missing, so an existing one keeps its place and
    // only its value changes.
    if (!attr(dn, "ref"))
        dn.append_attribute("ref");
    attr(dn, "ref").set_value(ref.toUtf8().constData());

    // Any <mergeCells> from the template is always removed, so a merge dropped in memory does not
    // survive in the file; with no merges the element is left out entirely.
    if (pugi::xml_node mc = child(ws, "mergeCells"))
        ws.remove_child(mc);
    if (!merges.empty()) {
        // The names given are the sibling elements that <mergeCells> is to follow in the
        // worksheet's element order.
        pugi::xml_node mc = ensureChildAfter("mergeCells", {"sheetData", "sheetCalcPr", "sheetProtection", "protectedRanges",
                                                            "scenarios", "autoFilter", "sortState", "dataConsolidate",
                                                            "customSheetViews"});
        // count always equals the number of <mergeCell> children appended below.
        mc.append_attribute("count") = unsigned(merges.size());
        for (const CellRange &m : merges)
            mc.append_child((pfx + "mergeCell").c_str()).append_attribute("ref") = m.toString().toUtf8().constData();
    }

    std::string xml = xmlText(doc);
    const std::string marker = std::string("<!--") + kSheetDataMarker + "-->";
    size_t pos = xml.find(marker);
    if (pos == std::string::npos)
        throw WorkbookError(QStringLiteral("工作表部件 %1 无法写出").arg(qs(part)));
    head.assign(xml, 0, pos);
    tail.assign(xml, pos + marker.size(), std::string::npos);
}

// Appends the XML of rows [from, end) to out and returns the index of the first row not written,
// so that a caller can resume there with a fresh chunk. The size limit is checked only before each
// row, so a chunk can exceed limit by up to one row's XML. end is clamped to the row count.
// Skipped empty rows still advance the returned index.
size_t SheetPrivate::writeRows(std::string &out, size_t from, size_t limit, size_t end) const
{
    end = std::min(end, rows.size());
    const std::string &p = pfx;
    const bool plain = p.empty();
    auto open = [&](const char *tag) {
        out += '<';
        if (!plain)
            out += p;
        out += tag;
    };
    auto close = [&](const char *tag) {
        out += "</";
        if (!plain)
            out += p;
        out += tag;
        out += '>';
    };
    // Sixteen chars hold any 32-bit row number. The digits are formatted once per row and reused
    // in every cell reference of that row.
    char rowDigits[16];
    size_t i = from;
    for (; i < end && out.size() < limit; ++i) {
        const Row &rw = rows[i];
        // A row with neither cells nor attributes adds nothing to the file and is left out.
        if (rw.cells.empty() && !rw.hasAttributes())
            continue;
        auto rd = std::to_chars(rowDigits, rowDigits + sizeof rowDigits, rw.r);
        const size_t rowLen = size_t(rd.ptr - rowDigits);
        open("row");
        out += " r=\"";
        out.append(rowDigits, rowLen);
        out += '"';
        // s is written when a style is set or customFormat is on; customFormat="1" only ever
        // appears together with s.
        if (rw.style || rw.customFormat) {
            out += " s=\"";
            appendUInt(out, rw.style);
            out += '"';
            if (rw.customFormat)
                out += " customFormat=\"1\"";
        }
        if (!rw.ht.empty()) {
            out += " ht=\"";
            out += rw.ht;
            out += '"';
        }
        if (rw.customHeight)
            out += " customHeight=\"1\"";
        // Other row attributes kept from the read file are appended unchanged.
        out += rw.attrs;
        // A row that only has attributes becomes a self-closing element.
        if (rw.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell &c : rw.cells) {
            open("c");
            out += " r=\"";
            // The cell reference is the column followed by the row digits formatted above, as in
            // B14.
            appendColumn(out, c.col);
            out.append(rowDigits, rowLen);
            out += '"';
            if (c.style) {
                out += " s=\"";
                appendUInt(out, c.style);
                out += '"';
            }
            const CellExtra *x = c.extra.get();
            // A formula cell gets no t attribute and no cached <v>, only <f>, so its value is left
            // to be computed when the file is opened.
            const bool formula = x && !x->formula.empty();
            if (!formula) {
                switch (c.kind) {
                case KShared: out += " t=\"s\""; break;
                case KText: out += " t=\"inlineStr\""; break;
                case KBool: out += " t=\"b\""; break;
                case KError: out += " t=\"e\""; break;
                case KDate: out += " t=\"d\""; break;
                default: break;
                }
            }
            if (x)
                out += x->cAttrs;
            if (formula) {
                out += '>';
                open("f");
                // An array formula also records the range it spans, taken as stored in fRef.
                if (x->array) {
                    out += " t=\"array\" ref=\"";
                    out += x->fRef;
                    out += '"';
                }
                out += x->fAttrs;
                out += '>';
                appendEscaped(out, x->formula);
                close("f");
                close("c");
                continue;
            }
            switch (c.kind) {
            // An empty cell is still written because it may carry a style.
            case KEmpty:
                out += "/>";
                break;
            case KText:
                out += '>';
                open("is");
                out += '>';
                // Inline rich text kept as read is written back verbatim; otherwise the plain text
                // goes in a single <t>.
                if (x && !x->inlineXml.empty()) {
                    out += x->inlineXml;
                } else {
                    open("t");
                    if (needsPreserve(c.text()))
                        out += " xml:space=\"preserve\"";
                    out += '>';
                    appendEscaped(out, c.text());
                    close("t");
                }
                close("is");
                close("c");
                break;
            case KNumber: {
                out += '>';
                open("v");
                out += '>';
                // The shortest text that reads back as the same double: the file keeps
                // the number exactly (what a reader sees is the cell format's business).
                char buf[40];
                auto r = std::to_chars(buf, buf + sizeof buf, c.v.num);
                out.append(buf, size_t(r.ptr - buf));
                close("v");
                close("c");
                break;
            }
            // Shared-string indexes, booleans ("1"/"0"), errors and dates are each stored as text
            // and written escaped inside <v>.
            default:
                out += '>';
                open("v");
                out += '>';
                appendEscaped(out, c.text());
                close("v");
                close("c");
                break;
            }
        }
        close("row");
    }
    return i;
}

// The rows above `row` are final: their XML goes to the sheet's temporary file and they
// leave memory, with their texts (the arena is rebuilt for the rows that stay). Without a
// temporary file the rows stay in memory and are written on saving as usual.
void SheetPrivate::finishRowsAbove(uint32_t row)
{
    // finishedThrough is the last row already declared finished. For example, with finishedThrough
    // 10, a call with row 11 finds 10 <= 10 and returns. Row 0 would finish nothing.
    if (row == 0 || row - 1 <= finishedThrough)
        return;
    // Rows are kept sorted by r, so n counts the rows above `row`. For example, with rows r = 3,
    // 5, 9 and row = 6, n is 2.
    size_t n = size_t(std::lower_bound(rows.begin(), rows.end(), row, [](const Row &a, uint32_t v) { return a.r < v; }) -
                      rows.begin());
    // The temporary file is opened the first time there are rows to finish. Once opening fails,
    // spillFailed stays set, so it is never tried again.
    if (n > 0 && !spillFailed && !spill) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tas-sheet-XXXXXX"));
        if (file->open())
            spill = std::move(file);
        else
            spillFailed = true;
    }
    size_t done = 0;
    if (n > 0 && spill && !spillFailed) {
        std::string chunk;
        // Chunks are about 1 MiB. The extra 4096 bytes leave room for the last row, which may run
        // past the limit.
        chunk.reserve((1 << 20) + 4096);
        while (done < n) {
            chunk.clear();
            const size_t next = writeRows(chunk, done, 1 << 20, n);
            // Each chunk is written at spillSize, the end of what was written so far. spillSize
            // grows only after a chunk has been written and flushed in full.
            if (!spill->seek(spillSize) || spill->write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()) ||
                !spill->flush()) {
                spillFailed = true; // what is written stays; the rest is kept in memory
                break;
            }
            spillSize += qint64(chunk.size());
            // The extent of the rows now on file grows with them. A firstRow of 0 means nothing
            // has been recorded yet. Rows come in ascending order, so the current row is the new
            // last row. Each row's cells are in column order, so its first and last cells give its
            // column bounds.
            for (size_t i = done; i < next; ++i) {
                const Row &rw = rows[i];
                if (rw.cells.empty())
                    continue;
                CellRange &e = spilledExtent;
                if (!e.firstRow)
                    e = CellRange{int(rw.r), int(rw.cells.front().col), int(rw.r), int(rw.cells.back().col)};
                e.lastRow = int(rw.r);
                e.firstColumn = std::min(e.firstColumn, int(rw.cells.front().col));
                e.lastColumn = std::max(e.lastColumn, int(rw.cells.back().col));
                // Records whether any formula has left memory; rename refuses to run once this is
                // set.
                for (const Cell &c : rw.cells)
                    spilledFormulas = spilledFormulas || c.hasFormula();
            }
            done = next;
        }
    }
    // The rows count as finished even when they stayed in memory because the file could not be
    // used.
    finishedThrough = row - 1;
    if (done == 0)
        return;
    // Only the rows whose XML reached the file are removed; after a failure the rest stay here.
    rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(done));
    // Texts of the remaining cells are copied into a new arena, and replacing the old arena
    // releases the texts of the removed rows. Number cells are excluded because v then holds a
    // double, not a pointer.
    Arena fresh;
    for (Row &rw : rows)
        for (Cell &c : rw.cells)
            if (c.kind != KNumber && c.v.str && c.len)
                c.v.str = fresh.store(c.text());
    arena = std::move(fresh);
}

} // namespace tas
