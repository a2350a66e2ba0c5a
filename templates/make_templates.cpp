// Builds the workbook templates of print/ from their readable descriptions (*.tpl).
//
//   make_templates OUTPUT_FOLDER DESCRIPTION.tpl...
//
// A description is a text file, one statement per line; '#' starts a comment, words
// are separated by blanks, and a text with blanks is written in double quotes ("" for
// a quote inside). Rows and columns are written as in a spreadsheet (A1, B:D, 3).
//
//   workbook NAME.xlsx                 the file written into OUTPUT_FOLDER
//   sheet NAME                         starts a worksheet (the first one is active)
//   style NAME PROPERTY...             a cell format; properties:
//       font=NAME size=POINTS bold italic underline color=RRGGBB fill=RRGGBB
//       border=thin|medium|thick|dashed|dotted|double|hair  align=left|center|right
//       valign=top|center|bottom  wrap  numfmt=FORMAT (e.g. 0.00 or @)
//   width COLUMNS WIDTH [STYLE]        column width (and the format of new cells there)
//   height ROW POINTS [STYLE]          row height (and the format of new cells there)
//   cell CELL STYLE [TEXT]             a cell with a format, empty or with a text
//   number CELL STYLE VALUE            a cell with a number
//   formula CELL STYLE FORMULA         a cell with a formula ("=B8*2")
//   merge RANGE STYLE [TEXT]           a merged range
//   landscape | portrait               page orientation
//   paper a4|a3|letter                 paper size
//   fit WIDE TALL                      fit to pages (0: as many as needed)
//   repeat ROWS                        rows printed on every page (e.g. 1:3)
//   margins LEFT RIGHT TOP BOTTOM      page margins in inches
//   center                             centre on the page horizontally
//   freeze CELL                        freeze the rows above and columns left of CELL
//
// Any mistake stops the build with the file, the line and what is wrong.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every problem in a description is thrown as this type; main catches it, prints it as FILE:LINE:
// message, and deletes any workbook already started for that description.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits one line into words. Blanks are space, tab and carriage return. A '#' starts a comment
// only where a word would begin, so "A#1" stays one word. Inside quotes, "" yields one quote, so
// "Say ""hi""" gives Say "hi", and "" gives an empty word. A closing quote ends the word even when
// no blank follows, so "ab"cd gives two words.
std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        w += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                w += line[i++];
            }
            if (!closed)
                throw Failure("a quoted text is not closed");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

// Turns spreadsheet letters into a zero-based column, counting A=1 … Z=26 in base 26 and
// subtracting one at the end. For example, AB gives 1*26+2 = 28, so it returns 27. Only one to
// three upper-case letters are accepted.
int column(const std::string &letters)
{
    if (letters.empty() || letters.size() > 3)
        throw Failure("not a column: " + letters);
    int n = 0;
    for (char ch : letters) {
        if (ch < 'A' || ch > 'Z')
            throw Failure("not a column: " + letters);
        n = n * 26 + (ch - 'A' + 1);
    }
    return n - 1;
}

// Splits a reference into its leading upper-case letters and the digits after them, giving
// zero-based indices. For example, B12 gives col 1 and row 11. References such as "12", "B", "b2"
// or "B0" are rejected.
void cell(const std::string &ref, lxw_row_t &row, lxw_col_t &col)
{
    size_t i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
        ++i;
    if (i == 0 || i == ref.size())
        throw Failure("not a cell: " + ref);
    col = lxw_col_t(column(ref.substr(0, i)));
    for (size_t k = i; k < ref.size(); ++k)
        if (ref[k] < '0' || ref[k] > '9')
            throw Failure("not a cell: " + ref);
    long r = std::stol(ref.substr(i));
    if (r < 1)
        throw Failure("not a cell: " + ref);
    row = lxw_row_t(r - 1);
}

// Both ends must be full cells, as in A1:C2. Whether the first corner lies above and left of the
// second is not checked here.
void range(const std::string &ref, lxw_row_t &r1, lxw_col_t &c1, lxw_row_t &r2, lxw_col_t &c2)
{
    size_t colon = ref.find(':');
    if (colon == std::string::npos)
        throw Failure("not a range: " + ref);
    cell(ref.substr(0, colon), r1, c1);
    cell(ref.substr(colon + 1), r2, c2);
}

// Accepts "B:D" (columns 1 to 3) or a single "C" (2 to 2). Without a colon, substr(0, npos) is the
// whole text, so the one column is parsed.
void columns(const std::string &ref, lxw_col_t &c1, lxw_col_t &c2)
{
    size_t colon = ref.find(':');
    c1 = lxw_col_t(column(ref.substr(0, colon)));
    c2 = colon == std::string::npos ? c1 : lxw_col_t(column(ref.substr(colon + 1)));
}

// Accepts only digits and returns the row zero-based, so "3" gives 2. An empty text is mapped to 0
// so that it fails the same check as "0".
lxw_row_t rowNumber(const std::string &s)
{
    for (char ch : s)
        if (ch < '0' || ch > '9')
            throw Failure("not a row: " + s);
    long r = s.empty() ? 0 : std::stol(s);
    if (r < 1)
        throw Failure("not a row: " + s);
    return lxw_row_t(r - 1);
}

// strtod must consume the whole text, so "1.5cm" is rejected. The explicit empty check is needed
// because strtod on "" leaves end at the terminating null, which would pass the *end test.
double number(const std::string &s)
{
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end)
        throw Failure("not a number: " + s);
    return v;
}

// An optional leading '#' is dropped, then exactly six characters are read as hexadecimal. For
// example, FF0000 gives 0xFF0000.
lxw_color_t colour(const std::string &s)
{
    std::string h = s[0] == '#' ? s.substr(1) : s;
    if (h.size() != 6)
        throw Failure("not a colour (RRGGBB): " + s);
    return lxw_color_t(std::stoul(h, nullptr, 16));
}

// Besides the styles listed in the usage text, "none" is also accepted.
uint8_t borderStyle(const std::string &s)
{
    static const std::map<std::string, uint8_t> m = {
        {"thin", LXW_BORDER_THIN},     {"medium", LXW_BORDER_MEDIUM}, {"thick", LXW_BORDER_THICK},
        {"dashed", LXW_BORDER_DASHED}, {"dotted", LXW_BORDER_DOTTED}, {"double", LXW_BORDER_DOUBLE},
        {"hair", LXW_BORDER_HAIR},     {"none", LXW_BORDER_NONE}};
    auto it = m.find(s);
    if (it == m.end())
        throw Failure("unknown border: " + s);
    return it->second;
}

// Holds the state of one description while its statements arrive in file order. The workbook must
// come first. Styles belong to the workbook and may precede any sheet. Every other statement acts
// on the most recently added sheet. The destructor closes a workbook that finish() did not reach.
class Builder
{
public:
    explicit Builder(std::string outDir) : m_outDir(std::move(outDir)) {}
    ~Builder()
    {
        if (m_book)
            workbook_close(m_book);
    }

    // Carries out one already split, non-empty statement. need(n) counts the keyword itself, which
    // is why its message reports n-1 arguments.
    void statement(const std::vector<std::string> &w)
    {
        const std::string &k = w[0];
        auto need = [&](size_t n) {
            if (w.size() < n)
                throw Failure("'" + k + "' needs " + std::to_string(n - 1) + " argument(s)");
        };
        if (k == "workbook") {
            need(2);
            if (m_book)
                throw Failure("one workbook per description");
            m_name = w[1];
            m_book = workbook_new((m_outDir + "/" + m_name).c_str());
            if (!m_book)
                throw Failure("cannot create " + m_outDir + "/" + m_name);
            return;
        }
        if (!m_book)
            throw Failure("the description must start with 'workbook NAME.xlsx'");
        if (k == "style") {
            need(2);
            // Reusing a style name replaces the mapping, but cells written earlier keep the format
            // they were given.
            m_styles[w[1]] = format(w);
            return;
        }
        if (k == "sheet") {
            need(2);
            // Each 'sheet' switches the target, and earlier sheets cannot be returned to.
            m_sheet = workbook_add_worksheet(m_book, w[1].c_str());
            if (!m_sheet)
                throw Failure("cannot add the sheet " + w[1]);
            return;
        }
        if (!m_sheet)
            throw Failure("'" + k + "' comes before any 'sheet'");
        lxw_row_t r1, r2;
        lxw_col_t c1, c2;
        if (k == "width") {
            need(3);
            columns(w[1], c1, c2);
            // The optional fourth word sets the default format for those columns. A "-" or an
            // absent word gives none.
            check(worksheet_set_column(m_sheet, c1, c2, number(w[2]), w.size() > 3 ? style(w[3]) : nullptr));
        } else if (k == "height") {
            need(3);
            check(worksheet_set_row(m_sheet, rowNumber(w[1]), number(w[2]), w.size() > 3 ? style(w[3]) : nullptr));
        } else if (k == "cell") {
            need(3);
            cell(w[1], r1, c1);
            // Without a text the cell is still written, as a blank carrying the format.
            if (w.size() > 3)
                check(worksheet_write_string(m_sheet, r1, c1, w[3].c_str(), style(w[2])));
            else
                check(worksheet_write_blank(m_sheet, r1, c1, style(w[2])));
        } else if (k == "number") {
            need(4);
            cell(w[1], r1, c1);
            check(worksheet_write_number(m_sheet, r1, c1, number(w[3]), style(w[2])));
        } else if (k == "formula") {
            need(4);
            cell(w[1], r1, c1);
            check(worksheet_write_formula(m_sheet, r1, c1, w[3].c_str(), style(w[2])));
        } else if (k == "merge") {
            need(3);
            range(w[1], r1, c1, r2, c2);
            // A merge without text writes an empty string into the merged range.
            check(worksheet_merge_range(m_sheet, r1, c1, r2, c2, w.size() > 3 ? w[3].c_str() : "", style(w[2])));
        } else if (k == "landscape") {
            worksheet_set_landscape(m_sheet);
        } else if (k == "portrait") {
            worksheet_set_portrait(m_sheet);
        } else if (k == "paper") {
            need(2);
            // These numbers are the paper codes passed to worksheet_set_paper.
            static const std::map<std::string, uint8_t> papers = {{"letter", 1}, {"a3", 8}, {"a4", 9}};
            auto it = papers.find(w[1]);
            if (it == papers.end())
                throw Failure("unknown paper: " + w[1]);
            worksheet_set_paper(m_sheet, it->second);
        } else if (k == "fit") {
            need(3);
            // The page counts are cast to uint16_t, so a fraction such as 1.5 becomes 1.
            worksheet_fit_to_pages(m_sheet, uint16_t(number(w[1])), uint16_t(number(w[2])));
        } else if (k == "repeat") {
            need(2);
            // "1:3" repeats rows 0 to 2. A single "2" has no colon, so the whole word is used for
            // both ends, giving row 1 to row 1.
            size_t colon = w[1].find(':');
            check(worksheet_repeat_rows(m_sheet, rowNumber(w[1].substr(0, colon)),
                                        rowNumber(colon == std::string::npos ? w[1] : w[1].substr(colon + 1))));
        } else if (k == "margins") {
            need(5);
            worksheet_set_margins(m_sheet, number(w[1]), number(w[2]), number(w[3]), number(w[4]));
        } else if (k == "center") {
            worksheet_center_horizontally(m_sheet);
        } else if (k == "freeze") {
            need(2);
            cell(w[1], r1, c1);
            // For example, B2 gives row 1 and column 1, so one row and one column stay fixed.
            worksheet_freeze_panes(m_sheet, r1, c1);
        } else {
            throw Failure("unknown statement '" + k + "'");
        }
    }

    // This is empty until a 'workbook' statement has run. main uses it to know which file to
    // delete after a failure.
    std::string path() const { return m_name.empty() ? std::string() : m_outDir + "/" + m_name; }

    // Ends the description; the file is written by workbook_close. m_book is cleared before the
    // error check so that the destructor never closes the workbook a second time.
    void finish()
    {
        if (!m_book)
            throw Failure("no 'workbook' statement");
        if (!m_sheet)
            throw Failure("the workbook has no sheet");
        lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw Failure("cannot write " + m_outDir + "/" + m_name + ": " + lxw_strerror(e));
    }

private:
    // The name "-" stands for no format at all.
    lxw_format *style(const std::string &name)
    {
        if (name == "-")
            return nullptr;
        auto it = m_styles.find(name);
        if (it == m_styles.end())
            throw Failure("unknown style '" + name + "'");
        return it->second;
    }

    // Builds a workbook format from words 2 onward, each as KEY or KEY=VALUE. VALUE is empty when
    // there is no '='. A later property of the same kind overrides an earlier one.
    lxw_format *format(const std::vector<std::string> &w)
    {
        lxw_format *f = workbook_add_format(m_book);
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string &p = w[i];
            size_t eq = p.find('=');
            std::string key = p.substr(0, eq), val = eq == std::string::npos ? std::string() : p.substr(eq + 1);
            if (key == "font")
                format_set_font_name(f, val.c_str());
            else if (key == "size")
                format_set_font_size(f, number(val));
            else if (key == "bold")
                format_set_bold(f);
            else if (key == "italic")
                format_set_italic(f);
            else if (key == "underline")
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            else if (key == "color")
                format_set_font_color(f, colour(val));
            else if (key == "fill") {
                // A solid pattern is set first, because the background colour is what a solid fill
                // shows.
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, colour(val));
            } else if (key == "border")
                format_set_border(f, borderStyle(val));
            else if (key == "align") {
                static const std::map<std::string, uint8_t> a = {
                    {"left", LXW_ALIGN_LEFT}, {"center", LXW_ALIGN_CENTER}, {"right", LXW_ALIGN_RIGHT}};
                if (!a.count(val))
                    throw Failure("unknown align: " + val);
                format_set_align(f, a.at(val));
            } else if (key == "valign") {
                static const std::map<std::string, uint8_t> a = {{"top", LXW_ALIGN_VERTICAL_TOP},
                                                                 {"center", LXW_ALIGN_VERTICAL_CENTER},
                                                                 {"bottom", LXW_ALIGN_VERTICAL_BOTTOM}};
                if (!a.count(val))
                    throw Failure("unknown valign: " + val);
                // Vertical alignment goes through the same format_set_align call, using the
                // vertical constants.
                format_set_align(f, a.at(val));
            } else if (key == "wrap")
                format_set_text_wrap(f);
            else if (key == "numfmt")
                format_set_num_format(f, val.c_str());
            else
                throw Failure("unknown style property '" + p + "'");
        }
        return f;
    }

    // Turns a library error code into a Failure carrying the library's own message.
    static void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw Failure(lxw_strerror(e));
    }

    std::string m_outDir, m_name;
    // The workbook is non-null from a successful 'workbook' statement until finish() closes it.
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    // Maps style names to formats owned by m_book; the pointers are only used while that workbook
    // is open.
    std::map<std::string, lxw_format *> m_styles;
};

} // namespace

int main(int argc, char **argv)
{
    // The usage check needs only the output folder. With no descriptions the loop does nothing and
    // the program exits 0.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_templates OUTPUT_FOLDER DESCRIPTION.tpl...\n");
        return 2;
    }
    int failures = 0;
    // Each description gets its own Builder, so a failure in one does not stop the others. The
    // exit code is 1 if any of them failed.
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[a]);
            ++failures;
            continue;
        }
        std::string written;
        std::string line;
        // This counts lines read so far, so an error found by finish() is reported at the last
        // line of the file.
        int n = 0;
        try {
            Builder b(argv[1]);
            while (std::getline(in, line)) {
                ++n;
                std::vector<std::string> w = words(line);
                if (!w.empty())
                    b.statement(w);
                // The path is refreshed after each statement, so it is known as soon as 'workbook'
                // has succeeded, even if a later line fails.
                written = b.path();
            }
            written = b.path();
            b.finish();
        } catch (const Failure &e) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[a], n, e.what());
            ++failures;
            // By the time this handler runs, the Builder has already been destroyed and its
            // destructor has closed and written the workbook, so the file being deleted is
            // complete on disk.
            if (!written.empty())
                std::remove(written.c_str()); // no half-made template is left behind
        }
    }
    return failures ? 1 : 0;
}
