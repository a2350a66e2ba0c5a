/*
 * Implements the shared XML and text helpers with pugixml. Parts are parsed from and serialized to
 * UTF-8 strings, and relationship targets are turned into package part names. Text is converted
 * between the forms spreadsheet XML uses: UTF-16 to UTF-8, OOXML _xHHHH_ escapes decoded on read
 * and produced on write, and entity escaping for element text and attribute values. The only
 * shared state is the column-letter table, built on the first call to columnLetters and read-only
 * afterwards.
 */
#include "workbook/xml_text.h"
#include "workbook/workbook.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace tas::xlsx {

namespace {

// A pugixml output sink that appends every chunk pugixml writes to the referenced string, so the
// string must outlive the writer.
struct StringWriter : pugi::xml_writer {
    std::string &out;
    explicit StringWriter(std::string &o) : out(o) {}
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
};

// parse_declaration keeps the <?xml ?> declaration in the tree. parse_ws_pcdata_single keeps a
// whitespace-only text node when it is an element's only child, so a <t> holding just " " is not
// read back as empty.
const unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Each "%HH" with two hex digits becomes that byte, and any other '%' is copied as is: "a%20b"
// gives "a b", while "100%" and "%G1" are unchanged.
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

// False when fewer than four characters remain from i, so callers need no separate length check.
bool isHex4(std::string_view s, size_t i)
{
    if (i + 4 > s.size())
        return false;
    for (size_t k = i; k < i + 4; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k])))
            return false;
    return true;
}

} // namespace

// Cuts after the first colon and keeps it: "x:workbook" gives "x:", and "workbook" gives "".
std::string prefixOf(pugi::xml_node n)
{
    const char *colon = std::strchr(n.name(), ':');
    return colon ? std::string(n.name(), colon - n.name() + 1) : std::string();
}

// Different lengths fail at once; otherwise each byte pair is compared after std::tolower.
bool sameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// format_raw with an empty indent writes no newlines or indentation between elements.
std::string xmlText(const pugi::xml_document &doc)
{
    std::string s;
    StringWriter w(s);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

// The buffer is read as UTF-8 whatever its declaration says. On failure the message carries the
// part name, pugixml's description and the byte offset where parsing stopped.
void parseXml(pugi::xml_document &doc, const std::string &data, const std::string &part)
{
    pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), kParseFlags, pugi::encoding_utf8);
    if (!r)
        throw WorkbookError(QStringLiteral("部件 %1 的内容无法读取（%2，位置 %3）")
                                .arg(qs(part), QString::fromUtf8(r.description()))
                                .arg(qlonglong(r.offset)));
}

// A target starting with '/' is taken from the package root; otherwise it is relative to
// sourcePart's folder. For example, "worksheets/sheet1.xml" from "xl/workbook.xml" gives
// "xl/worksheets/sheet1.xml", and "../docProps/app.xml" gives "docProps/app.xml". An empty
// sourcePart, as for the root relationships, leaves the target alone.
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
    // Using <= visits the segment after the last slash. Empty and "." segments are dropped, and
    // ".." removes the previous segment; a ".." above the root is simply ignored.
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

// A part at the root, such as "foo.xml", gives "_rels/foo.xml.rels".
std::string relsPartOf(const std::string &part)
{
    size_t slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// Writes no terminator. One UTF-16 unit needs at most 3 bytes, and a surrogate pair needs 4 bytes
// for two units, which is why 3 bytes per unit is enough.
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
        // A high surrogate followed by a low one forms one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as 4 bytes.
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

// Input without "_x" is returned as a copy without scanning. Otherwise "_x005F_x0041_" decodes to
// the text "_x0041_": the first escape yields '_' and the rest is copied literally.
std::string decodeOoxmlEscapes(std::string_view s)
{
    if (s.find("_x") == std::string_view::npos)
        return std::string(s);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // i + 6 < size ensures the closing underscore at i + 6 exists.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && isHex4(s, i + 2) && s[i + 6] == '_') {
            unsigned code = unsigned(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16));
            // Codes below 0x80 are stored as one byte. Larger codes go through QString, whose
            // toStdString yields UTF-8.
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

// start marks the first byte not yet copied, so unchanged runs go out in one append. Bytes of 0x80
// and up pass through, leaving UTF-8 sequences intact.
void appendEscaped(std::string &out, std::string_view s, bool attribute)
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
            // For example, byte 0x01 becomes "_x0001_": seven characters plus the terminator fill
            // buf exactly.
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

// col must be within 1..kMaxColumn. Entry 0 stays all zero, and each entry holds up to three
// letters padded with zero bytes, which appendColumn uses to find the length.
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

// The skip list applies only to unprefixed attributes, so "r:id" is kept even when "id" is listed.
// pugixml hands back unescaped values, which are escaped again in attribute mode.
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

// Prints every child node, text included, but not the node's own tag or attributes.
std::string innerXml(pugi::xml_node n)
{
    std::string s;
    StringWriter w(s);
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        c.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
}

// Only direct <t> children and the <t> of each <r> count; other children add nothing. Escapes are
// decoded once, over the joined text.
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

} // namespace tas::xlsx
