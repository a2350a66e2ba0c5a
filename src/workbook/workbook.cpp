// The workbook's operations: sheets by name, renaming a sheet everywhere its name is
// recorded, the sheet shown on opening, and the cell formats of styles.xml.
#include "workbook/sheet_model.h"

namespace tas {

// The QString is kept as well, so message() returns the text unchanged, while what() gives its
// UTF-8 form.
WorkbookError::WorkbookError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// A Boolean is derived from number, where any nonzero value means true. The final return covers a
// type value outside the enumerators.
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
    // indexOf returning this same sheet is accepted, so a sheet can be renamed to its own name,
    // for instance with different letter case.
    int other = indexOf(newName);
    if (other >= 0 && other != index)
        throw WorkbookError(QStringLiteral("工作表名称“%1”已被使用").arg(newName));

    // Formulas already written out cannot follow the new name.
    for (const SheetEntry &e : sheets)
        if (e.sheet && e.sheet->d->spilledFormulas)
            throw WorkbookError(QStringLiteral("工作表“%1”不能再改名：工作表“%2”中含公式的行已写出").arg(sheets[size_t(index)].name, e.name));

    // Formulas are held as UTF-8 std::string, so both names are converted once here for all the
    // rewrites below.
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
        // A sheet entry without a Worksheet object has no loaded model to update.
        if (!e.sheet)
            continue;
        SheetPrivate &sp = *e.sheet->d;
        // Only rows still in memory are rewritten; the check above has already ensured that no row
        // on file holds a formula.
        for (Row &rw : sp.rows)
            for (Cell &c : rw.cells)
                if (c.hasFormula())
                    c.extra->formula = renameSheetInFormula(c.extra->formula, oldU, newU);
        // Elements are matched by local name, so prefixed elements are found too. Each <f> in the
        // sheet XML is rewritten, including any left in the document besides the row model.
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
        // rfind with position 0 is a prefix test: only parts under xl/charts/ ending in .xml are
        // handled.
        if (p.name.rfind("xl/charts/", 0) != 0 || !endsWith(p.name, ".xml"))
            continue;
        // Each chart is parsed into changedParts on first use. A later rename therefore edits the
        // same document instead of starting again from the original part data.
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
        // A title equal to the old name is replaced. A title of the form old name + "!" + rest has
        // its prefix replaced, so "Sheet1!Print_Area" becomes "Report!Print_Area". appChanged
        // records that the properties part was changed.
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

// Creates <bookViews> (before <sheets>) and <workbookView> when they are missing, then sets
// activeTab. firstSheet is lowered when it lies beyond index. Next, tabSelected is moved to the
// target sheet among the loaded sheets. Finally the target is made visible.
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
        // true is passed only for the target sheet. A sheet for which activeView returns no node
        // is left alone.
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

// styles.xml is parsed at most once, on the first style query. Without a styles part, stylesDoc
// stays empty and the queries below find nothing.
void WorkbookPrivate::parseStyles() const
{
    if (stylesParsed)
        return;
    stylesParsed = true;
    if (const std::string *s = partData(stylesPart))
        parseXml(stylesDoc, *s, stylesPart);
}

// owner is set before load so the sheets created during loading can reach the Workbook through
// workbook().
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

// The lookup goes through indexOf, the same one used by rename and setActiveSheet.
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

// A missing activeTab reads as 0, and an out-of-range value also falls back to the first sheet. A
// workbook with no sheets gives an empty name.
QString Workbook::activeSheet() const
{
    pugi::xml_node view = child(child(d->workbookDoc.document_element(), "bookViews"), "workbookView");
    int i = view.attribute("activeTab").as_int(0);
    if (i < 0 || i >= int(d->sheets.size()))
        i = 0;
    return d->sheets.empty() ? QString() : d->sheets[size_t(i)].name;
}

namespace {

// Maps a built-in number format id to its format code; an id not in the table gives an empty
// string, for example 14 gives "mm-dd-yy".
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

// Returns the index-th element with that local name, counting from 0 and skipping other nodes. i
// is incremented only for matching elements, so index 2 gives the third match. A negative or too
// large index gives a null node.
pugi::xml_node nth(pugi::xml_node parent, std::string_view name, int index)
{
    int i = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c) == name && i++ == index)
            return c;
    return {};
}

} // namespace

// Counts the <xf> entries of cellXfs, the range of indexes that cellStyle accepts; 0 when there is
// no styles part.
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

// An index with no <xf> returns a default CellStyle. A missing fontId, fillId or borderId reads as
// 0, which selects the first font, fill or border.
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
    // An element present without val counts as on; val="0" or "false" turns it off.
    auto flag = [&](std::string_view n) {
        pugi::xml_node f = child(font, n);
        return f && f.attribute("val").as_bool(true);
    };
    st.bold = flag("b");
    st.italic = flag("i");
    pugi::xml_node u = child(font, "u");
    // <u> without val means single underline; only val="none" counts as no underline.
    st.underline = u && std::string_view(u.attribute("val").as_string("single")) != "none";
    st.fontColor = QString::fromUtf8(child(font, "color").attribute("rgb").value());
    pugi::xml_node fill = nth(child(ss, "fills"), "fill", xf.attribute("fillId").as_int());
    pugi::xml_node pf = child(fill, "patternFill");
    // A patternFill without patternType is treated as none, so no fill colour is reported.
    if (pf && std::string_view(pf.attribute("patternType").as_string("none")) != "none")
        st.fillColor = QString::fromUtf8(child(pf, "fgColor").attribute("rgb").value());
    st.numberFormatId = xf.attribute("numFmtId").as_int();
    // The built-in code is taken first. A <numFmt> in styles.xml with the same id replaces it, so
    // a custom format wins.
    st.numberFormat = builtinFormat(st.numberFormatId);
    for (pugi::xml_node nf = child(child(ss, "numFmts"), "numFmt"); nf; nf = nf.next_sibling())
        if (nf.attribute("numFmtId").as_int() == st.numberFormatId)
            st.numberFormat = QString::fromUtf8(nf.attribute("formatCode").value());
    pugi::xml_node border = nth(child(ss, "borders"), "border", xf.attribute("borderId").as_int());
    // Any side element with a style other than "none" sets hasBorder.
    for (pugi::xml_node side = border.first_child(); side; side = side.next_sibling())
        if (side.attribute("style") && std::string_view(side.attribute("style").value()) != "none")
            st.hasBorder = true;
    pugi::xml_node al = child(xf, "alignment");
    st.horizontalAlignment = QString::fromUtf8(al.attribute("horizontal").value());
    st.verticalAlignment = QString::fromUtf8(al.attribute("vertical").value());
    st.wrapText = al.attribute("wrapText").as_bool();
    return st;
}

} // namespace tas
