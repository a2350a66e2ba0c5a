// Reading a worksheet's XML into the row and cell model, and the sheet's parts the
// model keeps as XML (dimension, views).
#include "workbook/sheet_model.h"

#include <charconv>

namespace tas {

// Throws WorkbookError when the root is not a worksheet, when sheetData is missing, or when rows,
// cell addresses or shared formulas are inconsistent. On success the rows and merges live in the
// model, and the document keeps only the XML around them.
void SheetPrivate::load(const std::string &xml)
{
    parseXml(doc, xml, part);
    pugi::xml_node ws = root();
    if (localName(ws) != "worksheet")
        throw WorkbookError(QStringLiteral("部件 %1 不是工作表").arg(qs(part)));
    // The prefix is kept so that elements added later use the same namespace prefix.
    pfx = prefixOf(ws);
    pugi::xml_node sheetData = child(ws, "sheetData");
    if (!sheetData)
        throw WorkbookError(QStringLiteral("工作表部件 %1 没有单元格数据（sheetData）").arg(qs(part)));

    if (pugi::xml_node cols = child(ws, "cols")) {
        for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "col")
                continue;
            // A missing attribute reads as 0. Entries with no style, with min 0 or with max below
            // min are skipped. For example, min=2, max=4, style=7 resizes colStyle to 5 and sets
            // indices 2 to 4 to 7; index 0 stays unused.
            uint32_t mn = attr(c, "min").as_uint(), mx = std::min<uint32_t>(attr(c, "max").as_uint(), kMaxColumn);
            uint32_t st = attr(c, "style").as_uint();
            if (!st || mn < 1 || mx < mn)
                continue;
            if (colStyle.size() < mx + 1)
                colStyle.resize(mx + 1, 0);
            for (uint32_t k = mn; k <= mx; ++k)
                colStyle[k] = st;
        }
    }

    struct SharedMaster {
        int row, col;
        std::string formula;
    };
    // A master is the cell of a shared group that carries the formula text, keyed by si. If
    // another cell of the same group also carries text, it replaces the earlier one.
    std::map<int, SharedMaster> masters;
    struct Pending {
        size_t row, cell;
        int si;
    };
    // Pending cells are recorded by index because rows and cells grow while reading, which would
    // invalidate pointers. They are resolved after the loop, so a master may appear anywhere in
    // the sheet.
    std::vector<Pending> pending;

    uint32_t lastRow = 0;
    for (pugi::xml_node rn = sheetData.first_child(); rn; rn = rn.next_sibling()) {
        if (rn.type() != pugi::node_element || localName(rn) != "row")
            continue;
        // A row without r takes the number after the previous row. Row numbers must rise strictly
        // and stay within kMaxRow.
        uint32_t r = attr(rn, "r").as_uint(lastRow + 1);
        if (r <= lastRow || r > uint32_t(kMaxRow))
            throw WorkbookError(QStringLiteral("工作表部件 %1 的行次序有误（第 %2 行）").arg(qs(part)).arg(r));
        lastRow = r;
        Row rw;
        rw.r = r;
        rw.style = attr(rn, "s").as_uint();
        rw.customFormat = attr(rn, "customFormat").as_bool();
        rw.customHeight = attr(rn, "customHeight").as_bool();
        rw.ht = attr(rn, "ht").value();
        // spans is neither stored in a field nor kept among the other attributes.
        rw.attrs = otherAttributes(rn, {"r", "spans", "s", "customFormat", "customHeight", "ht"});
        uint32_t lastCol = 0;
        for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
            if (cn.type() != pugi::node_element || localName(cn) != "c")
                continue;
            Cell c;
            if (pugi::xml_attribute ra = attr(cn, "r")) {
                int rr = 0, cc = 0;
                // An explicit address must parse and must lie in the enclosing row. Without an
                // address, the cell takes the column after the previous cell.
                if (!parseCell(ra.value(), rr, cc) || uint32_t(rr) != r)
                    throw WorkbookError(QStringLiteral("工作表部件 %1 的单元格地址有误（%2）").arg(qs(part), QString::fromUtf8(ra.value())));
                c.col = uint32_t(cc);
            } else {
                c.col = lastCol + 1;
            }
            if (c.col <= lastCol || c.col > uint32_t(kMaxColumn))
                throw WorkbookError(QStringLiteral("工作表部件 %1 的单元格次序有误（第 %2 行）").arg(qs(part)).arg(r));
            lastCol = c.col;
            c.style = attr(cn, "s").as_uint();
            std::string_view t = attr(cn, "t").value();
            pugi::xml_node v = child(cn, "v");
            std::string other = otherAttributes(cn, {"r", "s", "t"});
            if (!other.empty()) {
                c.extra = std::make_unique<CellExtra>();
                c.extra->cAttrs = other;
            }
            // A cell with no value keeps its style and stays KEmpty.
            if (!v && t != "inlineStr") {
                // no value: an empty cell (with its format)
            } else if (t == "s") {
                // A shared-string cell keeps the index as text; the string is not looked up here.
                setString(c, KShared, v.text().get());
            } else if (t == "inlineStr") {
                pugi::xml_node is = child(cn, "is");
                setString(c, KText, plainText(is));
                // Rich text keeps its plain text as the value and its raw inner XML, so the runs
                // can be written back unchanged.
                if (child(is, "r") || child(is, "rPh")) {
                    if (!c.extra)
                        c.extra = std::make_unique<CellExtra>();
                    c.extra->inlineXml = innerXml(is);
                }
            } else if (t == "b") {
                setString(c, KBool, v.text().get());
            } else if (t == "e") {
                setString(c, KError, v.text().get());
            } else if (t == "d") {
                setString(c, KDate, v.text().get());
            } else if (t == "str") {
                setString(c, KText, decodeOoxmlEscapes(v.text().get()));
            } else if (v) {
                const char *txt = v.text().get();
                double num = 0;
                // The whole text must parse as a number. "12.5" becomes a number, while "12abc"
                // stops at 'a' and is kept as text.
                auto res = std::from_chars(txt, txt + std::strlen(txt), num);
                if (res.ec == std::errc() && *res.ptr == 0) {
                    c.kind = KNumber;
                    c.v.num = num;
                } else {
                    setString(c, KText, txt); // not a number after all: kept as its text
                }
            }
            if (pugi::xml_node f = child(cn, "f")) {
                if (!c.extra)
                    c.extra = std::make_unique<CellExtra>();
                CellExtra &x = *c.extra;
                std::string_view ft = attr(f, "t").value();
                x.formula = f.text().get();
                if (ft == "shared") {
                    // With text and si, the cell is a master. Without text but with si, it waits
                    // in pending. t, si and ref are not kept, so each cell ends up with its own
                    // formula text.
                    int si = attr(f, "si").as_int(-1);
                    if (!x.formula.empty() && si >= 0)
                        masters[si] = {int(r), int(c.col), x.formula};
                    else if (si >= 0)
                        pending.push_back({rows.size(), rw.cells.size(), si});
                    x.fAttrs = otherAttributes(f, {"t", "si", "ref"});
                } else if (ft == "array") {
                    x.array = true;
                    x.fRef = attr(f, "ref").value();
                    x.fAttrs = otherAttributes(f, {"t", "ref"});
                } else {
                    x.fAttrs = otherAttributes(f, {});
                }
                // The stored result is stale once any cell changes: drop it.
                c.clearValue();
                hasFormulas = true;
            }
            rw.cells.push_back(std::move(c));
        }
        rows.push_back(std::move(rw));
    }
    for (const Pending &p : pending) {
        Row &rw = rows[p.row];
        Cell &c = rw.cells[p.cell];
        auto it = masters.find(p.si);
        if (it == masters.end())
            throw WorkbookError(QStringLiteral("工作表部件 %1 的共享公式缺少主公式").arg(qs(part)));
        // The master's formula is shifted by the distance between the two cells. A master at B2
        // with "A1+1" gives a cell at B5 the offsets (3, 0), which yields "A4+1". extra always
        // exists here because it was created before the cell was queued.
        c.extra->formula = shiftFormula(it->second.formula, int(rw.r) - it->second.row, int(c.col) - it->second.col);
    }

    // The rows are kept in the model; sheetData holds a marker where they go on saving.
    while (pugi::xml_node c = sheetData.first_child())
        sheetData.remove_child(c);
    sheetData.append_child(pugi::node_comment).set_value(kSheetDataMarker);

    if (pugi::xml_node mc = child(ws, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m; m = m.next_sibling())
            if (localName(m) == "mergeCell")
                merges.push_back(CellRange::parse(QString::fromUtf8(attr(m, "ref").value())));
    }
}

// Rows are sorted by row number and cells by column, so the first and last non-empty rows give the
// row bounds and each row's front and back cells give its columns. Finished rows contribute
// through spilledExtent. For example, spilled rows 1–100 in columns 1–5 plus rows 101–120 in
// columns 2–8 give {1, 1, 120, 8}. A sheet with no cells gives A1.
CellRange SheetPrivate::dimension() const
{
    uint32_t minR = 0, maxR = 0, minC = 0, maxC = 0;
    if (spilledExtent.firstRow) {
        minR = uint32_t(spilledExtent.firstRow);
        maxR = uint32_t(spilledExtent.lastRow);
        minC = uint32_t(spilledExtent.firstColumn);
        maxC = uint32_t(spilledExtent.lastColumn);
    }
    for (const Row &rw : rows) {
        if (rw.cells.empty())
            continue;
        if (!minR)
            minR = rw.r;
        maxR = rw.r;
        uint32_t a = rw.cells.front().col, b = rw.cells.back().col;
        if (!minC || a < minC)
            minC = a;
        if (b > maxC)
            maxC = b;
    }
    if (!minR)
        return CellRange{1, 1, 1, 1};
    return CellRange{int(minR), int(minC), int(maxR), int(maxC)};
}

// The named child of the worksheet, created after the last present of the given
// predecessors (schema order) when missing.
pugi::xml_node SheetPrivate::ensureChildAfter(std::string_view name, std::initializer_list<std::string_view> after)
{
    pugi::xml_node ws = root();
    if (pugi::xml_node n = child(ws, name))
        return n;
    pugi::xml_node anchor;
    // The anchor ends as the last element whose name appears in `after`. When there is none, the
    // new child is placed first.
    for (pugi::xml_node c = ws.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        for (auto a : after)
            if (localName(c) == a)
                anchor = c;
    }
    std::string full = pfx + std::string(name);
    return anchor ? ws.insert_child_after(full.c_str(), anchor) : ws.prepend_child(full.c_str());
}

// Returns the first sheetView. Without create, a missing view yields a null node and the document
// is left unchanged. With create, sheetViews is placed after sheetPr or dimension, and a view with
// workbookViewId 0 is added.
pugi::xml_node SheetPrivate::activeView(bool create)
{
    pugi::xml_node views = child(root(), "sheetViews");
    if (!views) {
        if (!create)
            return {};
        views = ensureChildAfter("sheetViews", {"sheetPr", "dimension"});
    }
    pugi::xml_node view = child(views, "sheetView");
    if (!view && create) {
        view = views.append_child((pfx + "sheetView").c_str());
        view.append_attribute("workbookViewId") = "0";
    }
    return view;
}

} // namespace tas
