/*
 * Converts column numbers to letters and back, reads cell addresses, and rewrites formula text in
 * two ways: shifting relative references by a row and column offset, and putting a new sheet name
 * in place of an old one. Both rewrites go through one walker that copies text literals, bracketed
 * parts, error literals and function names unchanged. It hands each sheet prefix and each
 * reference token to a pair of callbacks whose returned text takes its place in the output. The
 * column and row limits come from kMaxColumn and kMaxRow.
 */
#include "workbook/formula.h"

#include <QString>
#include <cctype>

namespace tas::xlsx {

// Base-26 with no zero digit. For 28 the loop puts 'B' (27 % 26 = 1) and then 'A', and the
// reversal gives "AB". Out of range, it returns an empty string.
std::string columnName(int column)
{
    if (column < 1 || column > kMaxColumn)
        return {};
    char buf[4];
    int n = 0;
    while (column > 0) {
        int rem = (column - 1) % 26;
        buf[n++] = char('A' + rem);
        column = (column - 1) / 26;
    }
    std::string s;
    while (n > 0)
        s.push_back(buf[--n]);
    return s;
}

int columnNumber(std::string_view letters)
{
    // Returns 0 for anything that is not one to three letters within kMaxColumn, in either case.
    // "AB" gives 1 * 26 + 2 = 28.
    if (letters.empty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (char ch : letters) {
        if (!std::isalpha(static_cast<unsigned char>(ch)))
            return 0;
        n = n * 26 + (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
    }
    return n <= kMaxColumn ? n : 0;
}

std::string cellName(int row, int column)
{
    return columnName(column) + std::to_string(row);
}

namespace {

// One reference or one end of a range, with a '$' flag for each part.
struct Ref {
    bool colAbs = false, rowAbs = false;
    int col = 0, row = 0; // 0 when the part is absent
};

// Reads [$]letters[$]digits, [$]letters or [$]digits exactly covering text.
bool parseRefParts(std::string_view t, Ref &r, bool wantCol, bool wantRow)
{
    // An empty letter or digit run fails, because columnNumber of "" is 0 and i == s. A leading
    // zero or more than seven digits is also refused, which keeps std::stoi from overflowing.
    // "$B$3" gives col 2, row 3, both absolute. A trailing character left over fails through the
    // last check.
    size_t i = 0;
    r = Ref{};
    if (wantCol) {
        if (i < t.size() && t[i] == '$') {
            r.colAbs = true;
            ++i;
        }
        size_t s = i;
        while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])))
            ++i;
        r.col = columnNumber(t.substr(s, i - s));
        if (!r.col)
            return false;
    }
    if (wantRow) {
        if (i < t.size() && t[i] == '$') {
            r.rowAbs = true;
            ++i;
        }
        size_t s = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        if (i == s || i - s > 7 || t[s] == '0')
            return false;
        r.row = std::stoi(std::string(t.substr(s, i - s)));
        if (r.row > kMaxRow)
            return false;
    }
    return i == t.size();
}

bool isNameChar(char ch)
{
    unsigned char u = static_cast<unsigned char>(ch);
    // '$' counts as a name character, so "$A$1" is read as one token.
    return std::isalnum(u) || ch == '_' || ch == '.' || ch == '$' || ch == '\\' || u >= 0x80;
}

// Always writes upper-case letters, so a lower-case "a1" that passes through here comes out as
// "A1".
std::string formatRef(const Ref &r, bool withCol, bool withRow)
{
    std::string s;
    if (withCol) {
        if (r.colAbs)
            s += '$';
        s += columnName(r.col);
    }
    if (withRow) {
        if (r.rowAbs)
            s += '$';
        s += std::to_string(r.row);
    }
    return s;
}

// The walker: calls onSheet for every sheet-name prefix (the text before '!', quoted
// or not) and onRef for every reference token (cell, column range or row range).
template <class SheetFn, class RefFn>
std::string walk(std::string_view f, SheetFn onSheet, RefFn onRef)
{
    std::string out;
    out.reserve(f.size() + 8);
    size_t i = 0;
    const size_t n = f.size();
    while (i < n) {
        char ch = f[i];
        // A doubled quote inside a literal is part of the text. An unterminated literal is copied
        // to the end of the formula.
        if (ch == '"') { // text literal
            size_t j = i + 1;
            while (j < n) {
                if (f[j] == '"') {
                    if (j + 1 < n && f[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        // The name passed on has its doubled quotes undone, and raw keeps the quotes. Without a
        // following '!', the quoted text is copied as it stands.
        if (ch == '\'') { // quoted sheet name
            size_t j = i + 1;
            std::string name;
            while (j < n) {
                if (f[j] == '\'') {
                    if (j + 1 < n && f[j + 1] == '\'') {
                        name += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += f[j++];
            }
            if (j < n && j + 1 < n && f[j + 1] == '!') {
                out += onSheet(name, std::string(f.substr(i, j + 1 - i)));
                out += '!';
                i = j + 2;
            } else {
                j = std::min(j + 1, n);
                out.append(f.substr(i, j - i));
                i = j;
            }
            continue;
        }
        // Brackets are counted so nested ones stay in one piece.
        if (ch == '[') { // structured reference or external book index
            int depth = 0;
            size_t j = i;
            while (j < n) {
                if (f[j] == '[')
                    ++depth;
                else if (f[j] == ']' && --depth == 0)
                    break;
                ++j;
            }
            j = std::min(j + 1, n);
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (ch == '#') { // error literal such as #REF! or #N/A
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(f[j])) || f[j] == '/'))
                ++j;
            if (j < n && (f[j] == '!' || f[j] == '?'))
                ++j;
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        if (isNameChar(ch)) {
            size_t j = i;
            while (j < n && isNameChar(f[j]))
                ++j;
            std::string_view tok = f.substr(i, j - i);
            // A token right after output that ends in a name character continues that name and is
            // never read as a reference.
            bool prevIsName = !out.empty() && isNameChar(out.back());
            if (j < n && f[j] == '!') {
                out += onSheet(std::string(tok), std::string(tok));
                out += '!';
                i = j + 1;
                continue;
            }
            if (j < n && f[j] == '(') { // function
                out.append(tok);
                i = j;
                continue;
            }
            Ref a, b;
            // Whole-column ("A:C") and whole-row ("1:3") ranges. A second token followed by '(' or
            // '!' is a function or a sheet, so it is left alone. A cell range such as "A1:B2"
            // fails both tests here and reaches onRef as two single cells with ':' copied between
            // them.
            if (!prevIsName && j < n && f[j] == ':') {
                size_t k = j + 1;
                while (k < n && isNameChar(f[k]))
                    ++k;
                std::string_view tok2 = f.substr(j + 1, k - j - 1);
                bool nextOk = !(k < n && (f[k] == '(' || f[k] == '!'));
                if (nextOk && parseRefParts(tok, a, true, false) && parseRefParts(tok2, b, true, false)) {
                    out += onRef(a, b, true, false);
                    i = k;
                    continue;
                }
                if (nextOk && parseRefParts(tok, a, false, true) && parseRefParts(tok2, b, false, true)) {
                    out += onRef(a, b, false, true);
                    i = k;
                    continue;
                }
            }
            // A token such as "TRUE" fails here, since its four letters exceed columnNumber's
            // three, and is copied as a name.
            if (!prevIsName && parseRefParts(tok, a, true, true)) {
                out += onRef(a, a, true, true, true);
                i = j;
                continue;
            }
            out.append(tok);
            i = j;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

} // namespace

bool parseCell(std::string_view text, int &row, int &column)
{
    Ref r;
    if (!parseRefParts(text, r, true, true))
        return false;
    row = r.row;
    column = r.col;
    return true;
}

std::string shiftFormula(std::string_view formula, int dRow, int dColumn)
{
    auto keepSheet = [](const std::string &, const std::string &raw) { return raw; };
    // Only the parts that are not absolute move. If either end leaves the sheet, the whole
    // reference becomes "#REF!". With dRow = dColumn = 1, "=A1+$B$2" becomes "=B2+$B$2".
    auto shift = [&](Ref a, Ref b, bool withCol, bool withRow, bool single = false) -> std::string {
        auto move = [&](Ref &r) {
            if (withCol && !r.colAbs)
                r.col += dColumn;
            if (withRow && !r.rowAbs)
                r.row += dRow;
            return !((withCol && (r.col < 1 || r.col > kMaxColumn)) || (withRow && (r.row < 1 || r.row > kMaxRow)));
        };
        bool ok = move(a);
        if (single)
            return ok ? formatRef(a, withCol, withRow) : std::string("#REF!");
        ok = move(b) && ok;
        if (!ok)
            return "#REF!";
        return formatRef(a, withCol, withRow) + ':' + formatRef(b, withCol, withRow);
    };
    return walk(formula, keepSheet, shift);
}

std::string quoteSheetName(std::string_view name)
{
    // A name is left bare only if it is non-empty, does not start with a digit and holds only
    // letters, digits, '_', '.' or non-ASCII bytes. Otherwise it is quoted with inner quotes
    // doubled, so "O'Neil" becomes "'O''Neil'".
    bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char ch : name) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '_' || ch == '.' || u >= 0x80))
            plain = false;
    }
    // A name that reads as a cell address (for example "A1" or "R1C1") needs quotes too.
    int r, c;
    if (plain && parseCell(name, r, c))
        plain = false;
    // An R or C followed only by digits and C's, or the single letter "R" or "C", also needs
    // quotes.
    if (plain && name.size() >= 1 && (name[0] == 'R' || name[0] == 'r' || name[0] == 'C' || name[0] == 'c')) {
        bool rc = true;
        for (size_t i = 1; i < name.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i])) && name[i] != 'C' && name[i] != 'c')
                rc = false;
        if (rc)
            plain = false;
    }
    if (plain)
        return std::string(name);
    std::string s = "'";
    for (char ch : name) {
        if (ch == '\'')
            s += '\'';
        s += ch;
    }
    s += '\'';
    return s;
}

bool sameName(std::string_view a, std::string_view b)
{
    // Compares the UTF-8 text as QStrings, ignoring case, so non-ASCII sheet names match too.
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

std::string renameSheetInFormula(std::string_view formula, std::string_view oldName, std::string_view newName)
{
    // The walker passes the unquoted name. A non-matching prefix keeps its raw text with the
    // original quotes, and a matching one is requoted as the new name needs.
    auto sheet = [&](const std::string &name, const std::string &raw) {
        return sameName(name, oldName) ? quoteSheetName(newName) : raw;
    };
    // References are not moved, but they are rewritten through formatRef.
    auto keep = [](Ref a, Ref b, bool withCol, bool withRow, bool single = false) -> std::string {
        if (single)
            return formatRef(a, withCol, withRow);
        return formatRef(a, withCol, withRow) + ':' + formatRef(b, withCol, withRow);
    };
    return walk(formula, sheet, keep);
}

} // namespace tas::xlsx
