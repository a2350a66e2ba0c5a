#pragma once
// The XML and text helpers the workbook layer's files share (not for use outside
// src/workbook/): elements and attributes found by local name whatever their namespace
// prefix, part names and relationship targets of the package, and the escapes of
// spreadsheet XML, in both directions.
#include "workbook/formula.h"

#include <QString>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tas::xlsx {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The name without its namespace prefix.
inline std::string_view localName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}
inline std::string_view localName(pugi::xml_node n) { return localName(n.name()); }
inline std::string_view localName(pugi::xml_attribute a) { return localName(a.name()); }

// The prefix of an element's name with its colon ("x:"), empty when it has none.
std::string prefixOf(pugi::xml_node n);

// The first child element of that local name.
inline pugi::xml_node child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name)
            return c;
    return {};
}

// The attribute of that local name.
inline pugi::xml_attribute attr(pugi::xml_node n, std::string_view name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (localName(a) == name)
            return a;
    return {};
}

inline bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Equal without regard to the case of ASCII letters.
bool sameAscii(std::string_view a, std::string_view b);

// The document as compact UTF-8 text.
std::string xmlText(const pugi::xml_document &doc);
// Parses a part of the package; throws WorkbookError naming the part when it is not XML.
void parseXml(pugi::xml_document &doc, const std::string &data, const std::string &part);

// The part name (without leading '/') that a relationship target of sourcePart names.
std::string resolveTarget(const std::string &sourcePart, std::string_view target);
// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relsPartOf(const std::string &part);

// UTF-16 to UTF-8 into a buffer of at least 3 bytes per UTF-16 unit; the bytes used.
size_t toUtf8(const QString &s, char *out);
// OOXML escapes characters that XML cannot carry as _xHHHH_; a literal "_xHHHH_" is
// written as "_x005F_xHHHH_".
std::string decodeOoxmlEscapes(std::string_view s);
// Appends s escaped for element text (or, with attribute, for an attribute value).
void appendEscaped(std::string &out, std::string_view s, bool attribute = false);
// Text with a blank at either end needs xml:space="preserve".
inline bool needsPreserve(std::string_view s)
{
    if (s.empty())
        return false;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return ws(s.front()) || ws(s.back());
}

inline void appendUInt(std::string &out, uint64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// Column letters 1..16384, built once.
const std::array<char, 4> &columnLetters(uint32_t col);
inline void appendColumn(std::string &out, uint32_t col)
{
    const auto &a = columnLetters(col);
    out.append(a.data(), a[1] == 0 ? 1 : (a[2] == 0 ? 2 : 3));
}

// All attributes of a node except the listed ones, as ' name="value"' text.
std::string otherAttributes(pugi::xml_node n, std::initializer_list<std::string_view> skip);
// The children of a node as XML text.
std::string innerXml(pugi::xml_node n);
// The text of a string item (<si> or <is>): its <t> and the <t> of its runs.
std::string plainText(pugi::xml_node is);

} // namespace tas::xlsx
