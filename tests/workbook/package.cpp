/*
 * Builds and reads .xlsx packages for tests through libzip. writePackage stores an ordered list of
 * named parts as zip entries. readPackage loads the entries of a package into a map from name to
 * content, and fileBytes returns a file's raw bytes. minimalWorkbook assembles the XML parts of a
 * small workbook: content types, root and workbook relationships, app properties, the workbook, a
 * fixed styles part and one worksheet part per SheetSpec. It numbers each sheet's relationship id
 * and sheetId from the sheet's position, so a test can change single parts before passing the list
 * to writePackage.
 */
#include "package.h"

#include <QFile>
#include <stdexcept>
#include <zip.h>

namespace tas::test {

// Throws std::runtime_error when the archive cannot be created or written, so the test stops at
// that point and does not go on to read a half-made template.
void writePackage(const QString &path, const Parts &parts)
{
    int err = 0;
    // encodeName gives the path in the local 8-bit encoding, which is how paths with spaces and
    // Chinese names reach zip_open.
    QByteArray native = QFile::encodeName(path);
    // ZIP_TRUNCATE empties an existing file, so no entries from an earlier package remain beside
    // the new parts.
    zip_t *za = zip_open(native.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("cannot create package");
    for (const auto &[name, data] : parts) {
        // With freep 0, libzip neither copies nor frees the buffer and reads it only when
        // zip_close runs. The strings in parts therefore have to stay alive until the close below,
        // which they do because parts is held for the whole call.
        zip_source_t *s = zip_source_buffer(za, data.data(), data.size(), 0);
        // ZIP_FL_OVERWRITE lets a later part with the same name replace an earlier one instead of
        // failing. The names are marked as UTF-8.
        zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // zip_close is the call that actually writes the archive, so write failures are reported only
    // here.
    if (zip_close(za) != 0)
        throw std::runtime_error("cannot write package");
}

// A package that cannot be opened gives an empty map instead of an exception, so a lookup of any
// part then finds an empty string.
std::map<std::string, std::string> readPackage(const QString &path)
{
    std::map<std::string, std::string> out;
    int err = 0;
    QByteArray native = QFile::encodeName(path);
    zip_t *za = zip_open(native.constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    // The flags are 0, so this counts the entries of the archive as stored.
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the uncompressed size reported by zip_stat. Empty entries skip
        // the read and are stored as empty strings.
        std::string data(size_t(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!data.empty())
            zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[st.name] = data;
    }
    // zip_discard closes the archive without writing anything, so reading leaves the file
    // untouched.
    zip_discard(za);
    return out;
}

// Returns an empty array when the file cannot be opened, which compares equal to the contents of
// an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The order of the cellXfs entries fixes the style indices 0 to 4 that the tests write as s="N".
// Reordering them changes what every test row means. Number format 164 is the custom "0.00"
// declared in numFmts, and 49 is the built-in format that the header lists as text.
static const char *kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="0.00"/></numFmts>)"
    R"(<fonts count="2"><font><sz val="11"/><name val="宋体"/></font><font><b/><sz val="16"/><name val="黑体"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"><alignment horizontal="center"/></xf>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyNumberFormat="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// absoluteTargets chooses relationship targets that start with "/" (from the package root) instead
// of targets relative to xl/.
Parts minimalWorkbook(const std::vector<SheetSpec> &sheets, const std::string &definedNames, bool absoluteTargets)
{
    Parts parts;
    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)";
    std::string wbRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string wb = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                     R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets>)";
    std::string titles;
    std::vector<std::pair<std::string, std::string>> sheetParts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetSpec &s = sheets[i];
        // The default part name is numbered from 1 by position. A given partName overrides it, so
        // a sheet's name and its part name can differ.
        std::string part = s.partName.empty() ? "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml" : s.partName;
        types += R"(<Override PartName="/)" + part +
                 R"(" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        // substr(3) drops the "xl/" prefix, because a relative target is resolved from
        // xl/workbook.xml. For example, xl/worksheets/sheet2.xml becomes worksheets/sheet2.xml. A
        // custom partName therefore has to begin with xl/.
        std::string target = absoluteTargets ? "/" + part : part.substr(3);
        // The relationship id and the sheetId both use i + 1, so the second sheet gets rId2 and
        // sheetId 2. The r:id on the matching sheet element points back to it.
        wbRels += R"(<Relationship Id="rId)" + std::to_string(i + 1) +
                  R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")" +
                  target + R"("/>)";
        wb += R"(<sheet name=")" + s.name + R"(" sheetId=")" + std::to_string(i + 1) + R"(" r:id="rId)" +
              std::to_string(i + 1) + R"("/>)";
        titles += "<vt:lpstr>" + s.name + "</vt:lpstr>";
        // The dimension is always written as A1. A non-empty before replaces the default
        // sheetViews completely, so a spec that sets before has to bring its own sheetViews if it
        // wants one.
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                          R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                          R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                          R"(<dimension ref="A1"/>)" +
                          (s.before.empty() ? std::string(R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)") : s.before) +
                          "<sheetData>" + s.rows + "</sheetData>" + s.after + "</worksheet>";
        sheetParts.push_back({part, xml});
    }
    types += "</Types>";
    wb += "</sheets>";
    // definedNames is raw inner XML. When it is empty, the element is left out.
    if (!definedNames.empty())
        wb += "<definedNames>" + definedNames + "</definedNames>";
    wb += R"(<calcPr calcId="124519"/></workbook>)";
    // The styles relationship uses rId100, which keeps it clear of the sheet ids rId1, rId2 and so
    // on for up to 99 sheets.
    wbRels += R"(<Relationship Id="rId100" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target=")" +
              std::string(absoluteTargets ? "/xl/styles.xml" : "styles.xml") + R"("/></Relationships>)";
    std::string rootRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
        R"(</Relationships>)";
    // Both the Worksheets count and the vector size are sheets.size(), and titles lists the sheet
    // names in order. The rename test looks for these titles after a save.
    std::string app =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
        R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><Application>test</Application>)"
        R"(<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>)"
        R"(<vt:variant><vt:i4>)" + std::to_string(sheets.size()) + R"(</vt:i4></vt:variant></vt:vector></HeadingPairs>)"
        R"(<TitlesOfParts><vt:vector size=")" + std::to_string(sheets.size()) + R"(" baseType="lpstr">)" + titles +
        R"(</vt:vector></TitlesOfParts></Properties>)";
    // The fixed parts come first and the sheet parts last. writePackage stores them in exactly
    // this order.
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back({"_rels/.rels", rootRels});
    parts.push_back({"docProps/app.xml", app});
    parts.push_back({"xl/workbook.xml", wb});
    parts.push_back({"xl/_rels/workbook.xml.rels", wbRels});
    parts.push_back({"xl/styles.xml", kStyles});
    for (auto &p : sheetParts)
        parts.push_back(p);
    return parts;
}

} // namespace tas::test
