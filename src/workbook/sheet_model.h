#pragma once
// The workbook layer's inner model (not for use outside src/workbook/): a worksheet as
// rows of cells in order, its cell texts in an arena, and the package as its parts.
// Worksheet and Workbook (workbook.h) are the public face of SheetPrivate and
// WorkbookPrivate; worksheet.cpp and workbook.cpp operate on them, sheet_model.cpp reads
// a sheet's XML into them, sheet_writer.cpp writes it back and zip_package.cpp reads and
// writes the zip archive.
#include "workbook/formula.h"
#include "workbook/workbook.h"
#include "workbook/xml_text.h"

#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace tas {

namespace xlsx {

// The comment that stands in a loaded sheet's sheetData for its rows until they are
// written back.
inline constexpr const char *kSheetDataMarker = "TAS_SHEETDATA";

enum Kind : uint8_t { KEmpty, KNumber, KShared, KText, KBool, KError, KDate };

struct CellExtra {
    std::string formula;   // text of <f>, without '='
    std::string fAttrs;    // other attributes of <f>
    std::string fRef;      // ref of an array formula
    bool array = false;
    std::string inlineXml; // rich inline text as written
    std::string cAttrs;    // other attributes of <c>
    bool empty() const { return formula.empty() && inlineXml.empty() && cAttrs.empty(); }
};

// A cell is 32 bytes; its text lives in the sheet's arena (no allocation per cell).
struct Cell {
    uint32_t col = 0;
    uint32_t style = 0;
    Kind kind = KEmpty;
    uint32_t len = 0;
    union {
        double num;      // KNumber
        const char *str; // the other kinds: text, shared-string index, TRUE/FALSE as 1/0, error
    } v{};
    std::unique_ptr<CellExtra> extra;

    Cell() { v.str = nullptr; }
    Cell(Cell &&) = default;
    Cell &operator=(Cell &&) = default;
    Cell clone() const
    {
        Cell c;
        c.col = col;
        c.style = style;
        c.kind = kind;
        c.len = len;
        c.v = v;
        if (extra)
            c.extra = std::make_unique<CellExtra>(*extra);
        return c;
    }
    std::string_view text() const { return kind == KNumber || !v.str ? std::string_view() : std::string_view(v.str, len); }
    bool hasFormula() const { return extra && !extra->formula.empty(); }
    void setPlain(Kind k)
    {
        kind = k;
        extra.reset();
    }
    void clearValue()
    {
        kind = KEmpty;
        len = 0;
        v.str = nullptr;
    }
};

// Blocks of text that live as long as the sheet.
class Arena
{
public:
    // Room for n bytes; commit() says how many were used.
    char *reserve(size_t n)
    {
        if (n > kBlock / 4) {
            m_big.push_back(std::make_unique<char[]>(n));
            m_last = nullptr;
            return m_big.back().get();
        }
        if (m_blocks.empty() || m_used + n > kBlock) {
            m_blocks.push_back(std::make_unique<char[]>(kBlock));
            m_used = 0;
        }
        m_last = m_blocks.back().get() + m_used;
        m_lastSize = n;
        return m_last;
    }
    void commit(const char *p, size_t used)
    {
        if (p == m_last)
            m_used += std::min(used, m_lastSize);
        m_last = nullptr;
    }
    const char *store(std::string_view s)
    {
        char *p = reserve(s.size());
        std::memcpy(p, s.data(), s.size());
        commit(p, s.size());
        return p;
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks, m_big;
    size_t m_used = 0, m_lastSize = 0;
    char *m_last = nullptr;
};

struct Row {
    uint32_t r = 0;
    uint32_t style = 0;
    bool customFormat = false;
    bool customHeight = false;
    std::string ht;
    std::string attrs;
    std::vector<Cell> cells;
    bool hasAttributes() const { return customFormat || !ht.empty() || customHeight || !attrs.empty(); }
};

struct SheetEntry {
    QString name;
    std::string part;        // part name of a worksheet, empty for other sheet kinds
    std::unique_ptr<Worksheet> sheet;
};

} // namespace xlsx

using namespace xlsx;

struct SheetPrivate {
    WorkbookPrivate *book = nullptr;
    int index = 0;
    std::string part;
    std::string pfx; // namespace prefix of the sheet's elements ("" in ordinary files)
    pugi::xml_document doc;
    std::vector<Row> rows;
    std::vector<CellRange> merges;
    std::vector<uint32_t> colStyle; // format of each column as <cols> sets it
    bool hasFormulas = false;
    Arena arena;

    // Rows finished ahead of saving (Worksheet::finishRowsAbove): a sheet filled from top
    // to bottom with a hundred thousand rows would otherwise hold every cell until the
    // save. The finished rows' XML goes into a temporary file, read back into the part
    // when the workbook is saved; rows[] keeps only the rows after them. Rows up to
    // finishedThrough can be neither read nor changed any more.
    uint32_t finishedThrough = 0;
    std::unique_ptr<QTemporaryFile> spill; // the finished rows' XML, spillSize bytes
    qint64 spillSize = 0;
    bool spillFailed = false;      // the file could not be written: rows stay in memory
    bool spilledFormulas = false;  // a formula among the finished rows
    CellRange spilledExtent{0, 0, 0, 0}; // the cells among them (firstRow 0: none)

    void finishRowsAbove(uint32_t row);
    void guardFinished(uint32_t r) const
    {
        if (r <= finishedThrough)
            throw WorkbookError(QStringLiteral("工作表第 %1 行已写出，不能再读写").arg(r));
    }

    void setString(Cell &c, Kind k, std::string_view text)
    {
        c.kind = k;
        c.len = uint32_t(text.size());
        c.v.str = text.empty() ? "" : arena.store(text);
    }

    void load(const std::string &xml);
    // The sheet's XML before and after its rows (updating <dimension> and <mergeCells>).
    void prepare(std::string &head, std::string &tail);
    // Appends the XML of rows[from, end) until out holds limit bytes; the next row's index.
    size_t writeRows(std::string &out, size_t from, size_t limit, size_t end = size_t(-1)) const;

    Row *findRow(uint32_t r)
    {
        guardFinished(r);
        if (!rows.empty() && rows.back().r == r)
            return &rows.back();
        auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row &a, uint32_t v) { return a.r < v; });
        return (it != rows.end() && it->r == r) ? &*it : nullptr;
    }
    Row &row(uint32_t r)
    {
        guardFinished(r);
        if (rows.empty() || rows.back().r < r) {
            size_t hint = rows.empty() ? 0 : rows.back().cells.size();
            rows.emplace_back();
            rows.back().r = r;
            rows.back().cells.reserve(hint);
            return rows.back();
        }
        if (rows.back().r == r)
            return rows.back();
        auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row &a, uint32_t v) { return a.r < v; });
        if (it != rows.end() && it->r == r)
            return *it;
        it = rows.emplace(it);
        it->r = r;
        return *it;
    }
    static Cell *findCell(Row &rw, uint32_t c)
    {
        auto &cells = rw.cells;
        if (!cells.empty() && cells.back().col == c)
            return &cells.back();
        auto it = std::lower_bound(cells.begin(), cells.end(), c, [](const Cell &a, uint32_t v) { return a.col < v; });
        return (it != cells.end() && it->col == c) ? &*it : nullptr;
    }
    const Cell *findCell(int r, int c) const
    {
        Row *rw = const_cast<SheetPrivate *>(this)->findRow(uint32_t(r));
        return rw ? findCell(*rw, uint32_t(c)) : nullptr;
    }
    uint32_t defaultStyle(const Row &rw, uint32_t c) const
    {
        if (rw.customFormat)
            return rw.style;
        return c < colStyle.size() ? colStyle[c] : 0;
    }
    static void check(int r, int c)
    {
        if (r < 1 || r > kMaxRow || c < 1 || c > kMaxColumn)
            throw WorkbookError(QStringLiteral("单元格位置超出工作表范围：第 %1 行第 %2 列").arg(r).arg(c));
    }
    Cell &cell(int r, int c)
    {
        check(r, c);
        Row &rw = row(uint32_t(r));
        auto &cells = rw.cells;
        const uint32_t uc = uint32_t(c);
        if (cells.empty() || cells.back().col < uc) {
            cells.emplace_back();
            cells.back().col = uc;
            cells.back().style = defaultStyle(rw, uc);
            return cells.back();
        }
        if (cells.back().col == uc)
            return cells.back();
        auto it = std::lower_bound(cells.begin(), cells.end(), uc, [](const Cell &a, uint32_t v) { return a.col < v; });
        if (it != cells.end() && it->col == uc)
            return *it;
        it = cells.emplace(it);
        it->col = uc;
        it->style = defaultStyle(rw, uc);
        return *it;
    }
    void putCell(uint32_t r, Cell &&c)
    {
        Row &rw = row(r);
        auto it = std::lower_bound(rw.cells.begin(), rw.cells.end(), c.col,
                                   [](const Cell &a, uint32_t v) { return a.col < v; });
        if (it != rw.cells.end() && it->col == c.col)
            *it = std::move(c);
        else
            rw.cells.insert(it, std::move(c));
    }
    CellRange dimension() const;
    pugi::xml_node root() const { return doc.document_element(); }
    pugi::xml_node ensureChildAfter(std::string_view name, std::initializer_list<std::string_view> after);
    pugi::xml_node activeView(bool create);
};

struct WorkbookPrivate {
    Workbook *owner = nullptr;
    QString path;
    struct Part {
        std::string name;
        std::string data;
    };
    std::vector<Part> parts;
    std::string workbookPart, workbookRels, appPart, stylesPart, sharedStringsPart;
    pugi::xml_document workbookDoc, relsDoc, typesDoc, appDoc;
    bool appChanged = false;
    std::map<std::string, pugi::xml_document> changedParts; // charts rewritten by a rename
    std::vector<SheetEntry> sheets;
    std::vector<std::string> sharedStrings;
    mutable pugi::xml_document stylesDoc;
    mutable bool stylesParsed = false;

    int findPart(std::string_view name) const
    {
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].name == name)
                return int(i);
        for (size_t i = 0; i < parts.size(); ++i)
            if (sameAscii(parts[i].name, name))
                return int(i);
        return -1;
    }
    const std::string *partData(std::string_view name) const
    {
        int i = findPart(name);
        return i < 0 ? nullptr : &parts[size_t(i)].data;
    }
    void load(const QString &path);
    void removeCalcChain();
    pugi::xml_node sheetsNode() const { return child(workbookDoc.document_element(), "sheets"); }
    pugi::xml_node sheetNode(int index) const
    {
        int i = 0;
        for (pugi::xml_node s = sheetsNode().first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element || localName(s) != "sheet")
                continue;
            if (i++ == index)
                return s;
        }
        return {};
    }
    int indexOf(const QString &name) const
    {
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    void rename(int index, const QString &newName);
    void setActive(int index);
    void parseStyles() const;
};

} // namespace tas
