#include "workbook/workbook.h"
#include "workbook/formula.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

namespace tas {

using namespace xlsx;

WorkbookError::WorkbookError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QVariant CellValue::value() const
{
    switch (type) {
    case CellType::Empty: return QVariant();
    case CellType::Number: return number;
    case CellType::Boolean: return number != 0;
    case CellType::Text:
    case CellType::Error: return text;
    }
    return QVariant();
}

// ---------------------------------------------------------------- small helpers

namespace {

const char *kMarker = "TAS_SHEETDATA";
const int kDeflateLevel = 6;

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::string_view localName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}
std::string_view localName(pugi::xml_node n) { return localName(n.name()); }
std::string_view localName(pugi::xml_attribute a) { return localName(a.name()); }

std::string prefixOf(pugi::xml_node n)
{
    const char *colon = std::strchr(n.name(), ':');
    return colon ? std::string(n.name(), colon - n.name() + 1) : std::string();
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name)
            return c;
    return {};
}

pugi::xml_attribute attr(pugi::xml_node n, std::string_view name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (localName(a) == name)
            return a;
    return {};
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool sameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct StringWriter : pugi::xml_writer {
    std::string &out;
    explicit StringWriter(std::string &o) : out(o) {}
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
};

std::string xmlText(const pugi::xml_document &doc)
{
    std::string s;
    StringWriter w(s);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

const unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

void parseXml(pugi::xml_document &doc, const std::string &data, const std::string &part)
{
    pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), kParseFlags, pugi::encoding_utf8);
    if (!r)
        throw WorkbookError(QStringLiteral("部件 %1 的内容无法读取（%2，位置 %3）")
                                .arg(qs(part), QString::fromUtf8(r.description()))
                                .arg(qlonglong(r.offset)));
}

std::string percentDecode(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The part name (without leading '/') that a relationship target of sourcePart names.
std::string resolveTarget(const std::string &sourcePart, std::string_view target)
{
    std::string t = percentDecode(target);
    std::string path;
    if (!t.empty() && t[0] == '/') {
        path = t.substr(1);
    } else {
        size_t slash = sourcePart.rfind('/');
        path = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + t;
    }
    std::vector<std::string> segs;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!segs.empty())
                segs.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segs.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto &s : segs) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    return out;
}

std::string relsPartOf(const std::string &part)
{
    size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// UTF-16 to UTF-8 into a buffer of at least 3 bytes per UTF-16 unit; the bytes used.
size_t toUtf8(const QString &s, char *out)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    char *o = out;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return size_t(o - out);
}

bool isHex4(std::string_view s, size_t i)
{
    if (i + 4 > s.size())
        return false;
    for (size_t k = i; k < i + 4; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k])))
            return false;
    return true;
}

// OOXML escapes characters that XML cannot carry as _xHHHH_; a literal "_xHHHH_" is
// written as "_x005F_xHHHH_".
std::string decodeOoxmlEscapes(std::string_view s)
{
    if (s.find("_x") == std::string_view::npos)
        return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && isHex4(s, i + 2) && s[i + 6] == '_') {
            unsigned code = unsigned(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16));
            if (code < 0x80) {
                out += char(code);
            } else {
                out += QString(QChar(char16_t(code))).toStdString();
            }
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

void appendEscaped(std::string &out, std::string_view s, bool attribute = false)
{
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        const char *rep = nullptr;
        char buf[8];
        if (ch == '&')
            rep = "&amp;";
        else if (ch == '<')
            rep = "&lt;";
        else if (ch == '>')
            rep = "&gt;";
        else if (ch == '"' && attribute)
            rep = "&quot;";
        else if (ch == '\r')
            rep = "_x000D_";
        else if (ch < 0x20 && ch != '\n' && ch != '\t') {
            std::snprintf(buf, sizeof buf, "_x%04X_", ch);
            rep = buf;
        } else if (ch == '_' && i + 6 < s.size() && s[i + 1] == 'x' && isHex4(s, i + 2) && s[i + 6] == '_')
            rep = "_x005F_";
        if (rep) {
            out.append(s.data() + start, i - start);
            out.append(rep);
            start = i + 1;
        }
    }
    out.append(s.data() + start, s.size() - start);
}

bool needsPreserve(std::string_view s)
{
    if (s.empty())
        return false;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return ws(s.front()) || ws(s.back());
}

void appendUInt(std::string &out, uint64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

std::string numberText(double v)
{
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr - buf);
}

// Column letters 1..16384, built once.
const std::array<char, 4> &columnLetters(uint32_t col)
{
    static const std::vector<std::array<char, 4>> table = [] {
        std::vector<std::array<char, 4>> t(kMaxColumn + 1);
        for (int c = 1; c <= kMaxColumn; ++c) {
            std::string s = columnName(c);
            std::array<char, 4> a{};
            std::memcpy(a.data(), s.data(), s.size());
            t[c] = a;
        }
        return t;
    }();
    return table[col];
}

void appendColumn(std::string &out, uint32_t col)
{
    const auto &a = columnLetters(col);
    out.append(a.data(), a[1] == 0 ? 1 : (a[2] == 0 ? 2 : 3));
}

// All attributes of a node except the listed ones, as ' name="value"' text.
std::string otherAttributes(pugi::xml_node n, std::initializer_list<std::string_view> skip)
{
    std::string s;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view ln = localName(a);
        bool skipIt = false;
        if (std::strchr(a.name(), ':') == nullptr)
            for (auto k : skip)
                if (ln == k)
                    skipIt = true;
        if (skipIt)
            continue;
        s += ' ';
        s += a.name();
        s += "=\"";
        appendEscaped(s, a.value(), true);
        s += '"';
    }
    return s;
}

std::string innerXml(pugi::xml_node n)
{
    std::string s;
    StringWriter w(s);
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

std::string plainText(pugi::xml_node is)
{
    // The <t> of the string and of its runs, not the phonetic runs.
    std::string s;
    for (pugi::xml_node c = is.first_child(); c; c = c.next_sibling()) {
        if (localName(c) == "t")
            s += c.text().get();
        else if (localName(c) == "r")
            s += child(c, "t").text().get();
    }
    return decodeOoxmlEscapes(s);
}

// ---------------------------------------------------------------- the cell model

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

} // namespace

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

    void setString(Cell &c, Kind k, std::string_view text)
    {
        c.kind = k;
        c.len = uint32_t(text.size());
        c.v.str = text.empty() ? "" : arena.store(text);
    }

    void load(const std::string &xml);
    // The sheet's XML before and after its rows (updating <dimension> and <mergeCells>).
    void prepare(std::string &head, std::string &tail);
    // Appends the XML of rows[from...] until out holds limit bytes; the next row's index.
    size_t writeRows(std::string &out, size_t from, size_t limit) const;

    Row *findRow(uint32_t r)
    {
        if (!rows.empty() && rows.back().r == r)
            return &rows.back();
        auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row &a, uint32_t v) { return a.r < v; });
        return (it != rows.end() && it->r == r) ? &*it : nullptr;
    }
    Row &row(uint32_t r)
    {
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

// ---------------------------------------------------------------- loading a sheet

void SheetPrivate::load(const std::string &xml)
{
    parseXml(doc, xml, part);
    pugi::xml_node ws = root();
    if (localName(ws) != "worksheet")
        throw WorkbookError(QStringLiteral("部件 %1 不是工作表").arg(qs(part)));
    pfx = prefixOf(ws);
    pugi::xml_node sheetData = child(ws, "sheetData");
    if (!sheetData)
        throw WorkbookError(QStringLiteral("工作表部件 %1 没有单元格数据（sheetData）").arg(qs(part)));

    if (pugi::xml_node cols = child(ws, "cols")) {
        for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
            if (localName(c) != "col")
                continue;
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
    std::map<int, SharedMaster> masters;
    struct Pending {
        size_t row, cell;
        int si;
    };
    std::vector<Pending> pending;

    uint32_t lastRow = 0;
    for (pugi::xml_node rn = sheetData.first_child(); rn; rn = rn.next_sibling()) {
        if (rn.type() != pugi::node_element || localName(rn) != "row")
            continue;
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
        rw.attrs = otherAttributes(rn, {"r", "spans", "s", "customFormat", "customHeight", "ht"});
        uint32_t lastCol = 0;
        for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
            if (cn.type() != pugi::node_element || localName(cn) != "c")
                continue;
            Cell c;
            if (pugi::xml_attribute ra = attr(cn, "r")) {
                int rr = 0, cc = 0;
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
            if (!v && t != "inlineStr") {
                // no value: an empty cell (with its format)
            } else if (t == "s") {
                setString(c, KShared, v.text().get());
            } else if (t == "inlineStr") {
                pugi::xml_node is = child(cn, "is");
                setString(c, KText, plainText(is));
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
        c.extra->formula = shiftFormula(it->second.formula, int(rw.r) - it->second.row, int(c.col) - it->second.col);
    }

    // The rows are kept in the model; sheetData holds a marker where they go on saving.
    while (pugi::xml_node c = sheetData.first_child())
        sheetData.remove_child(c);
    sheetData.append_child(pugi::node_comment).set_value(kMarker);

    if (pugi::xml_node mc = child(ws, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m; m = m.next_sibling())
            if (localName(m) == "mergeCell")
                merges.push_back(CellRange::parse(QString::fromUtf8(attr(m, "ref").value())));
    }
}

CellRange SheetPrivate::dimension() const
{
    uint32_t minR = 0, maxR = 0, minC = 0, maxC = 0;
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

// ---------------------------------------------------------------- writing a sheet

void SheetPrivate::prepare(std::string &head, std::string &tail)
{
    pugi::xml_node ws = root();
    CellRange dim = dimension();
    pugi::xml_node dn = ensureChildAfter("dimension", {"sheetPr"});
    QString ref = dim.rows() == 1 && dim.columns() == 1 ? QString::fromStdString(cellName(dim.firstRow, dim.firstColumn))
                                                       : dim.toString();
    if (!attr(dn, "ref"))
        dn.append_attribute("ref");
    attr(dn, "ref").set_value(ref.toUtf8().constData());

    if (pugi::xml_node mc = child(ws, "mergeCells"))
        ws.remove_child(mc);
    if (!merges.empty()) {
        pugi::xml_node mc = ensureChildAfter("mergeCells", {"sheetData", "sheetCalcPr", "sheetProtection", "protectedRanges",
                                                            "scenarios", "autoFilter", "sortState", "dataConsolidate",
                                                            "customSheetViews"});
        mc.append_attribute("count") = unsigned(merges.size());
        for (const CellRange &m : merges)
            mc.append_child((pfx + "mergeCell").c_str()).append_attribute("ref") = m.toString().toUtf8().constData();
    }

    std::string xml = xmlText(doc);
    const std::string marker = std::string("<!--") + kMarker + "-->";
    size_t pos = xml.find(marker);
    if (pos == std::string::npos)
        throw WorkbookError(QStringLiteral("工作表部件 %1 无法写出").arg(qs(part)));
    head.assign(xml, 0, pos);
    tail.assign(xml, pos + marker.size(), std::string::npos);
}

size_t SheetPrivate::writeRows(std::string &out, size_t from, size_t limit) const
{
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
    char rowDigits[16];
    size_t i = from;
    for (; i < rows.size() && out.size() < limit; ++i) {
        const Row &rw = rows[i];
        if (rw.cells.empty() && !rw.hasAttributes())
            continue;
        auto rd = std::to_chars(rowDigits, rowDigits + sizeof rowDigits, rw.r);
        const size_t rowLen = size_t(rd.ptr - rowDigits);
        open("row");
        out += " r=\"";
        out.append(rowDigits, rowLen);
        out += '"';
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
        out += rw.attrs;
        if (rw.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell &c : rw.cells) {
            open("c");
            out += " r=\"";
            appendColumn(out, c.col);
            out.append(rowDigits, rowLen);
            out += '"';
            if (c.style) {
                out += " s=\"";
                appendUInt(out, c.style);
                out += '"';
            }
            const CellExtra *x = c.extra.get();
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
            case KEmpty:
                out += "/>";
                break;
            case KText:
                out += '>';
                open("is");
                out += '>';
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
                char buf[40];
                auto r = std::to_chars(buf, buf + sizeof buf, c.v.num);
                out.append(buf, size_t(r.ptr - buf));
                close("v");
                close("c");
                break;
            }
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

// ---------------------------------------------------------------- loading a workbook

namespace {

struct ZipReader {
    zip_t *za = nullptr;
    ~ZipReader()
    {
        if (za)
            zip_discard(za);
    }
};

} // namespace

void WorkbookPrivate::load(const QString &filePath)
{
    path = filePath;
    QFile f(filePath);
    if (!QFileInfo::exists(filePath))
        throw WorkbookError(QStringLiteral("文件不存在"));
    if (QFileInfo(filePath).isDir())
        throw WorkbookError(QStringLiteral("这是一个文件夹，不是工作簿文件"));
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("文件无法读取（%1）").arg(f.errorString()));
    QByteArray raw = f.readAll();
    f.close();

    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *src = zip_source_buffer_create(raw.constData(), zip_uint64_t(raw.size()), 0, &zerr);
    if (!src)
        throw WorkbookError(QStringLiteral("文件无法读取（%1）").arg(QString::fromUtf8(zip_error_strerror(&zerr))));
    ZipReader zr;
    zr.za = zip_open_from_source(src, ZIP_RDONLY, &zerr);
    if (!zr.za) {
        zip_source_free(src);
        QString cause = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（%1）").arg(cause));
    }
    zip_int64_t n = zip_get_num_entries(zr.za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zr.za, zip_uint64_t(i), 0, &st) != 0)
            throw WorkbookError(QStringLiteral("工作簿文件已损坏（%1）").arg(QString::fromUtf8(zip_strerror(zr.za))));
        std::string name = st.name;
        if (name.empty() || name.back() == '/')
            continue;
        zip_file_t *zf = zip_fopen_index(zr.za, zip_uint64_t(i), 0);
        if (!zf)
            throw WorkbookError(QStringLiteral("工作簿文件已损坏（%1：%2）").arg(qs(name), QString::fromUtf8(zip_strerror(zr.za))));
        Part p;
        p.name = name;
        p.data.resize(size_t(st.size));
        zip_int64_t got = p.data.empty() ? 0 : zip_fread(zf, p.data.data(), st.size);
        bool bad = got < 0 || zip_uint64_t(got) != st.size;
        QString cause = bad ? QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf))) : QString();
        zip_fclose(zf);
        if (bad)
            throw WorkbookError(QStringLiteral("工作簿文件已损坏（%1：%2）").arg(qs(name), cause));
        parts.push_back(std::move(p));
    }

    const std::string *types = partData("[Content_Types].xml");
    const std::string *rootRels = partData("_rels/.rels");
    if (!types || !rootRels)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（缺少包结构部件）"));
    parseXml(typesDoc, *types, "[Content_Types].xml");
    pugi::xml_document rr;
    parseXml(rr, *rootRels, "_rels/.rels");
    for (pugi::xml_node r = rr.document_element().first_child(); r; r = r.next_sibling()) {
        std::string_view type = attr(r, "Type").value();
        if (endsWith(type, "/officeDocument"))
            workbookPart = resolveTarget("", attr(r, "Target").value());
        else if (endsWith(type, "/extended-properties"))
            appPart = resolveTarget("", attr(r, "Target").value());
    }
    if (workbookPart.empty() || findPart(workbookPart) < 0)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（找不到工作簿部件）"));
    workbookPart = parts[size_t(findPart(workbookPart))].name;
    parseXml(workbookDoc, parts[size_t(findPart(workbookPart))].data, workbookPart);
    if (localName(workbookDoc.document_element()) != "workbook")
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（%1 不是工作簿）").arg(qs(workbookPart)));

    workbookRels = relsPartOf(workbookPart);
    const std::string *rels = partData(workbookRels);
    if (!rels)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（缺少 %1）").arg(qs(workbookRels)));
    workbookRels = parts[size_t(findPart(workbookRels))].name;
    parseXml(relsDoc, *rels, workbookRels);

    struct Rel {
        std::string type, part;
    };
    std::map<std::string, Rel> relById;
    for (pugi::xml_node r = relsDoc.document_element().first_child(); r; r = r.next_sibling()) {
        if (localName(r) != "Relationship")
            continue;
        Rel rel{attr(r, "Type").value(), std::string()};
        if (!sameAscii(attr(r, "TargetMode").value(), "External"))
            rel.part = resolveTarget(workbookPart, attr(r, "Target").value());
        if (endsWith(rel.type, "/styles"))
            stylesPart = rel.part;
        else if (endsWith(rel.type, "/sharedStrings"))
            sharedStringsPart = rel.part;
        relById[attr(r, "Id").value()] = rel;
    }

    if (!sharedStringsPart.empty()) {
        if (const std::string *ss = partData(sharedStringsPart)) {
            pugi::xml_document sd;
            parseXml(sd, *ss, sharedStringsPart);
            for (pugi::xml_node si = sd.document_element().first_child(); si; si = si.next_sibling())
                if (localName(si) == "si")
                    sharedStrings.push_back(plainText(si));
        }
    }

    pugi::xml_node sheetsN = sheetsNode();
    if (!sheetsN)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（工作簿中没有工作表）"));
    for (pugi::xml_node s = sheetsN.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || localName(s) != "sheet")
            continue;
        SheetEntry e;
        e.name = QString::fromUtf8(attr(s, "name").value());
        auto it = relById.find(attr(s, "id").value());
        if (it == relById.end())
            throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（工作表“%1”没有对应的部件）").arg(e.name));
        if (endsWith(it->second.type, "/worksheet")) {
            int pi = findPart(it->second.part);
            if (pi < 0)
                throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（缺少工作表“%1”的部件 %2）")
                                        .arg(e.name, qs(it->second.part)));
            e.part = parts[size_t(pi)].name;
        }
        sheets.push_back(std::move(e));
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].part.empty())
            continue;
        sheets[i].sheet.reset(new Worksheet(this, int(i)));
        SheetPrivate &sp = *sheets[i].sheet->d;
        sp.part = sheets[i].part;
        sp.load(*partData(sp.part));
    }
    if (!appPart.empty()) {
        if (const std::string *app = partData(appPart)) {
            appPart = parts[size_t(findPart(appPart))].name;
            parseXml(appDoc, *app, appPart);
        } else {
            appPart.clear();
        }
    }
    removeCalcChain();
}

// The calculation chain lists formula cells in calculation order; after cells change it
// is stale, and a spreadsheet rebuilds it when it is missing.
void WorkbookPrivate::removeCalcChain()
{
    pugi::xml_node relsRoot = relsDoc.document_element();
    for (pugi::xml_node r = relsRoot.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (endsWith(attr(r, "Type").value(), "/calcChain")) {
            std::string part = resolveTarget(workbookPart, attr(r, "Target").value());
            int pi = findPart(part);
            if (pi >= 0)
                parts.erase(parts.begin() + pi);
            pugi::xml_node typesRoot = typesDoc.document_element();
            for (pugi::xml_node o = typesRoot.first_child(); o;) {
                pugi::xml_node on = o.next_sibling();
                if (localName(o) == "Override" && sameAscii(attr(o, "PartName").value(), "/" + part))
                    typesRoot.remove_child(o);
                o = on;
            }
            relsRoot.remove_child(r);
        }
        r = next;
    }
}

// ---------------------------------------------------------------- workbook operations

void WorkbookPrivate::rename(int index, const QString &newName)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    QString trimmed = newName;
    if (trimmed.isEmpty() || trimmed.size() > 31)
        throw WorkbookError(QStringLiteral("工作表名称“%1”不可用：名称须有 1 至 31 个字符").arg(newName));
    for (QChar ch : trimmed)
        if (forbidden.contains(ch))
            throw WorkbookError(QStringLiteral("工作表名称“%1”不可用：不能含有 : \\ / ? * [ ]").arg(newName));
    if (trimmed.startsWith(QLatin1Char('\'')) || trimmed.endsWith(QLatin1Char('\'')))
        throw WorkbookError(QStringLiteral("工作表名称“%1”不可用：不能以单引号开头或结尾").arg(newName));
    int other = indexOf(newName);
    if (other >= 0 && other != index)
        throw WorkbookError(QStringLiteral("工作表名称“%1”已被使用").arg(newName));

    const std::string oldU = sheets[size_t(index)].name.toStdString();
    const std::string newU = newName.toStdString();
    sheetNode(index).attribute("name").set_value(newU.c_str());
    sheets[size_t(index)].name = newName;

    // Defined names (print areas, titles, named ranges).
    if (pugi::xml_node dn = child(workbookDoc.document_element(), "definedNames"))
        for (pugi::xml_node d = dn.first_child(); d; d = d.next_sibling())
            if (localName(d) == "definedName")
                d.text().set(renameSheetInFormula(d.text().get(), oldU, newU).c_str());

    // Formulas of every worksheet: cells, conditional formats and validations.
    for (SheetEntry &e : sheets) {
        if (!e.sheet)
            continue;
        SheetPrivate &sp = *e.sheet->d;
        for (Row &rw : sp.rows)
            for (Cell &c : rw.cells)
                if (c.hasFormula())
                    c.extra->formula = renameSheetInFormula(c.extra->formula, oldU, newU);
        struct Walker : pugi::xml_tree_walker {
            const std::string *o, *nw;
            bool for_each(pugi::xml_node &node) override
            {
                std::string_view ln = localName(node);
                if (node.type() == pugi::node_element && (ln == "formula" || ln == "formula1" || ln == "formula2" || ln == "f"))
                    node.text().set(renameSheetInFormula(node.text().get(), *o, *nw).c_str());
                return true;
            }
        } w;
        w.o = &oldU;
        w.nw = &newU;
        sp.doc.traverse(w);
    }

    // Chart series refer to cells by sheet name.
    for (Part &p : parts) {
        if (p.name.rfind("xl/charts/", 0) != 0 || !endsWith(p.name, ".xml"))
            continue;
        auto it = changedParts.find(p.name);
        if (it == changedParts.end()) {
            it = changedParts.emplace(p.name, pugi::xml_document()).first;
            parseXml(it->second, p.data, p.name);
        }
        struct Walker : pugi::xml_tree_walker {
            const std::string *o, *nw;
            bool for_each(pugi::xml_node &node) override
            {
                if (node.type() == pugi::node_element && localName(node) == "f")
                    node.text().set(renameSheetInFormula(node.text().get(), *o, *nw).c_str());
                return true;
            }
        } w;
        w.o = &oldU;
        w.nw = &newU;
        it->second.traverse(w);
    }

    // The document properties list the sheet titles.
    if (!appPart.empty()) {
        pugi::xml_node titles = child(appDoc.document_element(), "TitlesOfParts");
        if (pugi::xml_node vec = child(titles, "vector")) {
            for (pugi::xml_node s = vec.first_child(); s; s = s.next_sibling()) {
                std::string t = s.text().get();
                if (sameName(t, oldU)) {
                    s.text().set(newU.c_str());
                    appChanged = true;
                } else if (t.size() > oldU.size() && t[oldU.size()] == '!' && sameName(t.substr(0, oldU.size()), oldU)) {
                    s.text().set((newU + t.substr(oldU.size())).c_str());
                    appChanged = true;
                }
            }
        }
    }
}

void WorkbookPrivate::setActive(int index)
{
    pugi::xml_node wb = workbookDoc.document_element();
    std::string p = prefixOf(wb);
    pugi::xml_node views = child(wb, "bookViews");
    if (!views) {
        pugi::xml_node sheetsN = sheetsNode();
        views = wb.insert_child_before((p + "bookViews").c_str(), sheetsN);
    }
    pugi::xml_node view = child(views, "workbookView");
    if (!view)
        view = views.append_child((p + "workbookView").c_str());
    if (!view.attribute("activeTab"))
        view.append_attribute("activeTab");
    view.attribute("activeTab").set_value(index);
    if (pugi::xml_attribute fs = view.attribute("firstSheet"); fs && fs.as_int() > index)
        fs.set_value(index);
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!sheets[i].sheet)
            continue;
        SheetPrivate &sp = *sheets[i].sheet->d;
        pugi::xml_node v = sp.activeView(int(i) == index);
        if (!v)
            continue;
        if (int(i) == index) {
            if (!v.attribute("tabSelected"))
                v.append_attribute("tabSelected");
            v.attribute("tabSelected").set_value(1);
        } else {
            v.remove_attribute("tabSelected");
        }
    }
    // A hidden sheet cannot be the one shown.
    sheetNode(index).remove_attribute("state");
}

void WorkbookPrivate::parseStyles() const
{
    if (stylesParsed)
        return;
    stylesParsed = true;
    if (const std::string *s = partData(stylesPart))
        parseXml(stylesDoc, *s, stylesPart);
}

// ---------------------------------------------------------------- CellRange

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

QString Worksheet::name() const { return d->book->sheets[size_t(d->index)].name; }

Workbook &Worksheet::workbook() const { return *d->book->owner; }


namespace {

void locate(const QString &ref, int &row, int &column)
{
    if (!parseCell(ref.trimmed().toStdString(), row, column))
        throw WorkbookError(QStringLiteral("单元格地址“%1”的写法有误").arg(ref));
}

} // namespace

void Worksheet::setText(int row, int column, const QString &text)
{
    Cell &c = d->cell(row, column);
    c.setPlain(KText);
    const qsizetype n = text.size();
    if (n == 0) {
        c.len = 0;
        c.v.str = "";
        return;
    }
    char *p = d->arena.reserve(size_t(n) * 3);
    size_t used = toUtf8(text, p);
    d->arena.commit(p, used);
    c.v.str = p;
    c.len = uint32_t(used);
}

void Worksheet::setNumber(int row, int column, double value)
{
    Cell &c = d->cell(row, column);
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
    c.v.str = value ? "1" : "0";
}

void Worksheet::setValue(int row, int column, const QVariant &value)
{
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
        setText(row, column, value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime:
        setText(row, column, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    case QMetaType::QTime:
        setText(row, column, value.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    case QMetaType::QByteArray:
        setText(row, column, QString::fromUtf8(value.toByteArray()));
        return;
    default:
        setText(row, column, value.toString());
        return;
    }
}

void Worksheet::setFormula(int row, int column, const QString &formula)
{
    QString f = formula.trimmed();
    if (f.startsWith(QLatin1Char('=')))
        f.remove(0, 1);
    if (f.isEmpty()) {
        clear(row, column);
        return;
    }
    Cell &c = d->cell(row, column);
    c.setPlain(KEmpty);
    c.clearValue();
    c.extra = std::make_unique<CellExtra>();
    c.extra->formula = f.toStdString();
    d->hasFormulas = true;
}

void Worksheet::clear(int row, int column)
{
    SheetPrivate::check(row, column);
    Row *rw = d->findRow(uint32_t(row));
    if (!rw)
        return;
    Cell *c = SheetPrivate::findCell(*rw, uint32_t(column));
    if (!c)
        return;
    c->setPlain(KEmpty);
    c->clearValue();
    if (c->style == 0) { // nothing left to keep
        auto it = rw->cells.begin() + (c - rw->cells.data());
        rw->cells.erase(it);
    }
}

void Worksheet::setStyle(int row, int column, int style)
{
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
        v.text = QString::fromStdString(numberText(c->v.num));
        break;
    }
    case KShared: {
        v.type = CellType::Text;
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

double Worksheet::rowHeight(int row) const
{
    SheetPrivate::check(row, 1);
    Row *rw = d->findRow(uint32_t(row));
    return rw && !rw->ht.empty() ? QString::fromStdString(rw->ht).toDouble() : 0.0;
}

void Worksheet::setRowHeight(int row, double points)
{
    SheetPrivate::check(row, 1);
    Row &rw = d->row(uint32_t(row));
    if (points <= 0) {
        rw.ht.clear();
        rw.customHeight = false;
    } else {
        rw.ht = numberText(points);
        rw.customHeight = true;
    }
}

QList<CellRange> Worksheet::mergedRanges() const { return QList<CellRange>(d->merges.begin(), d->merges.end()); }

void Worksheet::merge(const CellRange &range)
{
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
    d->merges.erase(std::remove_if(d->merges.begin(), d->merges.end(), [&](const CellRange &m) { return m.intersects(range); }),
                    d->merges.end());
}

void Worksheet::copyRange(const CellRange &src, int destRow, int destColumn)
{
    SheetPrivate::check(src.firstRow, src.firstColumn);
    SheetPrivate::check(src.lastRow, src.lastColumn);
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
        heights.push_back({uint32_t(r + dr), rw ? rw->ht : std::string(), rw ? rw->customHeight : false});
        if (!rw)
            continue;
        for (const Cell &c : rw->cells)
            if (int(c.col) >= src.firstColumn && int(c.col) <= src.lastColumn)
                taken.push_back({uint32_t(r + dr), c.clone()});
    }
    std::vector<CellRange> mergesTaken;
    for (const CellRange &m : d->merges)
        if (m.firstRow >= src.firstRow && m.lastRow <= src.lastRow && m.firstColumn >= src.firstColumn &&
            m.lastColumn <= src.lastColumn)
            mergesTaken.push_back({m.firstRow + dr, m.firstColumn + dc, m.lastRow + dr, m.lastColumn + dc});

    // Empty the target block.
    for (Row &rw : d->rows) {
        if (int(rw.r) < dst.firstRow || int(rw.r) > dst.lastRow)
            continue;
        rw.cells.erase(std::remove_if(rw.cells.begin(), rw.cells.end(),
                                      [&](const Cell &c) { return int(c.col) >= dst.firstColumn && int(c.col) <= dst.lastColumn; }),
                       rw.cells.end());
    }
    unmerge(dst);

    for (Taken &t : taken) {
        Cell &c = t.cell;
        c.col = uint32_t(int(c.col) + dc);
        if (c.hasFormula()) {
            c.extra->formula = shiftFormula(c.extra->formula, dr, dc);
            if (c.extra->array && !c.extra->fRef.empty())
                c.extra->fRef = shiftFormula(c.extra->fRef, dr, dc);
        }
        d->putCell(t.row, std::move(c));
    }
    for (const Height &h : heights) {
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
        QString sq = QString::fromUtf8(s.attribute("sqref").as_string("A1")).section(QLatin1Char(' '), 0, 0);
        return CellRange::parse(sq);
    }
    return CellRange{};
}

void Worksheet::activate() { d->book->setActive(d->index); }

void Worksheet::rename(const QString &newName) { d->book->rename(d->index, newName); }

// ---------------------------------------------------------------- Workbook

Workbook::Workbook(const QString &path) : d(new WorkbookPrivate)
{
    d->owner = this;
    d->load(path);
}

Workbook::~Workbook() = default;

QString Workbook::path() const { return d->path; }

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &e : d->sheets)
        names << e.name;
    return names;
}

int Workbook::sheetCount() const { return int(d->sheets.size()); }

Worksheet *Workbook::sheet(const QString &name) const
{
    int i = d->indexOf(name);
    return i < 0 ? nullptr : d->sheets[size_t(i)].sheet.get();
}

Worksheet *Workbook::sheetAt(int index) const
{
    if (index < 0 || index >= int(d->sheets.size()))
        return nullptr;
    return d->sheets[size_t(index)].sheet.get();
}

void Workbook::renameSheet(const QString &oldName, const QString &newName)
{
    int i = d->indexOf(oldName);
    if (i < 0)
        throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(oldName));
    d->rename(i, newName);
}

void Workbook::setActiveSheet(const QString &name)
{
    int i = d->indexOf(name);
    if (i < 0)
        throw WorkbookError(QStringLiteral("工作簿中没有工作表“%1”").arg(name));
    d->setActive(i);
}

QString Workbook::activeSheet() const
{
    pugi::xml_node view = child(child(d->workbookDoc.document_element(), "bookViews"), "workbookView");
    int i = view.attribute("activeTab").as_int(0);
    if (i < 0 || i >= int(d->sheets.size()))
        i = 0;
    return d->sheets.empty() ? QString() : d->sheets[size_t(i)].name;
}

namespace {

QString builtinFormat(int id)
{
    static const std::map<int, const char *> formats = {
        {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
        {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
        {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
        {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"},
        {49, "@"}};
    auto it = formats.find(id);
    return it == formats.end() ? QString() : QString::fromLatin1(it->second);
}

pugi::xml_node nth(pugi::xml_node parent, std::string_view name, int index)
{
    int i = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name && i++ == index)
            return c;
    return {};
}

} // namespace

int Workbook::cellStyleCount() const
{
    d->parseStyles();
    pugi::xml_node xfs = child(d->stylesDoc.document_element(), "cellXfs");
    int n = 0;
    for (pugi::xml_node c = xfs.first_child(); c; c = c.next_sibling())
        if (localName(c) == "xf")
            ++n;
    return n;
}

CellStyle Workbook::cellStyle(int index) const
{
    d->parseStyles();
    CellStyle st;
    pugi::xml_node ss = d->stylesDoc.document_element();
    pugi::xml_node xf = nth(child(ss, "cellXfs"), "xf", index);
    if (!xf)
        return st;
    pugi::xml_node font = nth(child(ss, "fonts"), "font", xf.attribute("fontId").as_int());
    st.fontName = QString::fromUtf8(child(font, "name").attribute("val").value());
    st.fontSize = child(font, "sz").attribute("val").as_double();
    auto flag = [&](std::string_view n) {
        pugi::xml_node f = child(font, n);
        return f && f.attribute("val").as_bool(true);
    };
    st.bold = flag("b");
    st.italic = flag("i");
    pugi::xml_node u = child(font, "u");
    st.underline = u && std::string_view(u.attribute("val").as_string("single")) != "none";
    st.fontColor = QString::fromUtf8(child(font, "color").attribute("rgb").value());
    pugi::xml_node fill = nth(child(ss, "fills"), "fill", xf.attribute("fillId").as_int());
    pugi::xml_node pf = child(fill, "patternFill");
    if (pf && std::string_view(pf.attribute("patternType").as_string("none")) != "none")
        st.fillColor = QString::fromUtf8(child(pf, "fgColor").attribute("rgb").value());
    st.numberFormatId = xf.attribute("numFmtId").as_int();
    st.numberFormat = builtinFormat(st.numberFormatId);
    for (pugi::xml_node nf = child(child(ss, "numFmts"), "numFmt"); nf; nf = nf.next_sibling())
        if (nf.attribute("numFmtId").as_int() == st.numberFormatId)
            st.numberFormat = QString::fromUtf8(nf.attribute("formatCode").value());
    pugi::xml_node border = nth(child(ss, "borders"), "border", xf.attribute("borderId").as_int());
    for (pugi::xml_node side = border.first_child(); side; side = side.next_sibling())
        if (side.attribute("style") && std::string_view(side.attribute("style").value()) != "none")
            st.hasBorder = true;
    pugi::xml_node al = child(xf, "alignment");
    st.horizontalAlignment = QString::fromUtf8(al.attribute("horizontal").value());
    st.verticalAlignment = QString::fromUtf8(al.attribute("vertical").value());
    st.wrapText = al.attribute("wrapText").as_bool();
    return st;
}

namespace {

struct ZipWriter {
    zip_source_t *src = nullptr;
    zip_t *za = nullptr;
    ~ZipWriter()
    {
        if (za)
            zip_discard(za);
        if (src)
            zip_source_free(src);
    }
};

QString zipCause(zip_error_t *e) { return QString::fromUtf8(zip_error_strerror(e)); }

// A worksheet's XML handed to libzip piece by piece while it compresses, so the whole
// sheet never sits in memory as one text.
class SheetStream
{
public:
    explicit SheetStream(SheetPrivate *sheet) : m_sheet(sheet)
    {
        zip_error_init(&m_error);
        sheet->prepare(m_head, m_tail);
        // The size is told to libzip in advance: an entry of unknown size gets ZIP64
        // marks, which some spreadsheet programs refuse.
        m_size = m_head.size() + m_tail.size();
        std::string chunk;
        chunk.reserve(kChunk + 4096);
        for (size_t next = 0; next < sheet->rows.size();) {
            chunk.clear();
            next = sheet->writeRows(chunk, next, kChunk);
            m_size += chunk.size();
        }
    }
    ~SheetStream() { zip_error_fini(&m_error); }

    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<SheetStream *>(self)->handle(data, len, cmd);
    }

private:
    static constexpr size_t kChunk = 1 << 20;

    zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            m_buf = m_head;
            m_pos = 0;
            m_next = 0;
            m_phase = 1;
            return 0;
        case ZIP_SOURCE_READ:
            try {
                return read(static_cast<char *>(data), size_t(len));
            } catch (...) {
                zip_error_set(&m_error, ZIP_ER_MEMORY, 0);
                return -1;
            }
        case ZIP_SOURCE_CLOSE:
            m_buf.clear();
            m_buf.shrink_to_fit();
            return 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = time(nullptr);
            st->size = m_size;
            st->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t read(char *dst, size_t len)
    {
        size_t done = 0;
        while (done < len) {
            if (m_pos == m_buf.size()) {
                m_buf.clear();
                m_pos = 0;
                if (m_phase == 1) {
                    m_buf.reserve(kChunk + 4096);
                    m_next = m_sheet->writeRows(m_buf, m_next, kChunk);
                    if (m_next >= m_sheet->rows.size())
                        m_phase = 2;
                } else if (m_phase == 2) {
                    m_buf = m_tail;
                    m_phase = 3;
                } else {
                    break;
                }
                continue;
            }
            size_t n = std::min(len - done, m_buf.size() - m_pos);
            std::memcpy(dst + done, m_buf.data() + m_pos, n);
            m_pos += n;
            done += n;
        }
        return zip_int64_t(done);
    }

    SheetPrivate *m_sheet;
    std::string m_head, m_tail, m_buf;
    size_t m_pos = 0, m_next = 0, m_size = 0;
    int m_phase = 0;
    zip_error_t m_error;
};

} // namespace

void Workbook::save(const QString &path)
{
    QFileInfo target(path);
    if (target.isDir())
        throw WorkbookError(QStringLiteral("该位置是一个文件夹"));
    if (!target.absoluteDir().exists())
        throw WorkbookError(QStringLiteral("文件夹 %1 不存在").arg(target.absolutePath()));

    // Formulas show current results when the file is opened.
    bool formulas = false;
    for (const SheetEntry &e : d->sheets)
        if (e.sheet && e.sheet->d->hasFormulas)
            formulas = true;
    pugi::xml_node wb = d->workbookDoc.document_element();
    if (formulas) {
        pugi::xml_node calc = child(wb, "calcPr");
        if (!calc) {
            pugi::xml_node anchor;
            for (pugi::xml_node c = wb.first_child(); c; c = c.next_sibling())
                for (auto n : {"sheets", "functionGroups", "externalReferences", "definedNames"})
                    if (c.type() == pugi::node_element && localName(c) == n)
                        anchor = c;
            calc = wb.insert_child_after((prefixOf(wb) + "calcPr").c_str(), anchor);
        }
        if (!calc.attribute("fullCalcOnLoad"))
            calc.append_attribute("fullCalcOnLoad");
        calc.attribute("fullCalcOnLoad").set_value(1);
    }

    // The content of every part, in the package's order.
    std::vector<std::string> fresh; // parts written anew, alive until the archive is closed
    fresh.reserve(d->parts.size());
    struct Out {
        const std::string *name;
        const std::string *data;
        SheetStream *stream = nullptr;
    };
    std::vector<Out> outs;
    std::vector<std::unique_ptr<SheetStream>> streams;
    for (const WorkbookPrivate::Part &p : d->parts) {
        const std::string *data = &p.data;
        if (p.name == d->workbookPart) {
            fresh.push_back(xmlText(d->workbookDoc));
            data = &fresh.back();
        } else if (p.name == d->workbookRels) {
            fresh.push_back(xmlText(d->relsDoc));
            data = &fresh.back();
        } else if (p.name == "[Content_Types].xml") {
            fresh.push_back(xmlText(d->typesDoc));
            data = &fresh.back();
        } else if (p.name == d->appPart && d->appChanged) {
            fresh.push_back(xmlText(d->appDoc));
            data = &fresh.back();
        } else if (auto it = d->changedParts.find(p.name); it != d->changedParts.end()) {
            fresh.push_back(xmlText(it->second));
            data = &fresh.back();
        } else {
            for (const SheetEntry &e : d->sheets) {
                if (e.sheet && e.part == p.name) {
                    streams.push_back(std::make_unique<SheetStream>(e.sheet->d.get()));
                    outs.push_back({&p.name, nullptr, streams.back().get()});
                    break;
                }
            }
            if (!outs.empty() && outs.back().name == &p.name)
                continue;
        }
        outs.push_back({&p.name, data});
    }

    zip_error_t zerr;
    zip_error_init(&zerr);
    ZipWriter zw;
    zw.src = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!zw.src)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(&zerr)));
    zw.za = zip_open_from_source(zw.src, ZIP_TRUNCATE, &zerr);
    if (!zw.za)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(&zerr)));
    zip_source_keep(zw.src);
    for (const Out &o : outs) {
        zip_source_t *s = o.stream ? zip_source_function(zw.za, &SheetStream::callback, o.stream)
                                   : zip_source_buffer(zw.za, o.data->data(), o.data->size(), 0);
        zip_int64_t idx = s ? zip_file_add(zw.za, o.name->c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            if (s)
                zip_source_free(s);
            throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(QString::fromUtf8(zip_strerror(zw.za))));
        }
        zip_set_file_compression(zw.za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kDeflateLevel);
    }
    if (zip_close(zw.za) != 0)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(QString::fromUtf8(zip_strerror(zw.za))));
    zw.za = nullptr;

    // The finished archive goes into a temporary file beside the target, renamed over it.
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw WorkbookError(QStringLiteral("文件无法写入（%1）").arg(out.errorString()));
    if (zip_source_open(zw.src) != 0)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(zip_source_error(zw.src))));
    std::vector<char> buf(1 << 20);
    for (;;) {
        zip_int64_t n = zip_source_read(zw.src, buf.data(), buf.size());
        if (n < 0) {
            zip_source_close(zw.src);
            out.cancelWriting();
            throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(zip_source_error(zw.src))));
        }
        if (n == 0)
            break;
        if (out.write(buf.data(), n) != n) {
            zip_source_close(zw.src);
            QString cause = out.errorString();
            out.cancelWriting();
            throw WorkbookError(QStringLiteral("文件无法写入（%1）").arg(cause));
        }
    }
    zip_source_close(zw.src);
    if (!out.commit())
        throw WorkbookError(QStringLiteral("文件无法写入（%1）").arg(out.errorString()));
}

} // namespace tas
