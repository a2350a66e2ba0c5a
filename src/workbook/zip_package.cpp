// The package as a zip archive: opening a workbook file reads every part and finds
// the workbook, its sheets and shared strings through the relationships; saving writes
// every part into a new archive, the worksheets streamed from their models, and puts
// the finished file in place.
#include "workbook/sheet_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <ctime>
#include <zip.h>

namespace tas {

namespace {

// The deflate level save sets on every entry it adds.
const int kDeflateLevel = 6;

} // namespace

namespace {

// Owns the archive opened for reading; zip_discard closes it without writing and frees the source
// it was opened on.
struct ZipReader {
    zip_t *za = nullptr;
    ~ZipReader()
    {
        if (za)
            zip_discard(za);
    }
};

} // namespace

// Reads every entry into parts, then follows the relationships: the root ones lead to the workbook
// and app parts, and the workbook's lead to styles, shared strings and sheets. Sheets are loaded
// last, and the calculation chain is dropped at the end.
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
    // With freep 0, libzip neither copies nor frees raw's bytes. raw is declared before zr, so it
    // is destroyed after the archive that reads it.
    zip_source_t *src = zip_source_buffer_create(raw.constData(), zip_uint64_t(raw.size()), 0, &zerr);
    if (!src)
        throw WorkbookError(QStringLiteral("文件无法读取（%1）").arg(QString::fromUtf8(zip_error_strerror(&zerr))));
    ZipReader zr;
    zr.za = zip_open_from_source(src, ZIP_RDONLY, &zerr);
    // On a failed open the source still belongs to this code and is freed here; on success it
    // belongs to the archive.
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
        // Folder entries, whose names end in '/', and nameless entries hold no part.
        if (name.empty() || name.back() == '/')
            continue;
        zip_file_t *zf = zip_fopen_index(zr.za, zip_uint64_t(i), 0);
        if (!zf)
            throw WorkbookError(QStringLiteral("工作簿文件已损坏（%1：%2）").arg(qs(name), QString::fromUtf8(zip_strerror(zr.za))));
        Part p;
        p.name = name;
        p.data.resize(size_t(st.size));
        // A zero-size entry is not read; got is then 0, which equals the size.
        zip_int64_t got = p.data.empty() ? 0 : zip_fread(zf, p.data.data(), st.size);
        bool bad = got < 0 || zip_uint64_t(got) != st.size;
        // The cause is read before zip_fclose, because the file's error record goes with it.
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
    // Root targets resolve against the package root; when several relationships match, the last
    // one wins.
    for (pugi::xml_node r = rr.document_element().first_child(); r; r = r.next_sibling()) {
        std::string_view type = attr(r, "Type").value();
        if (endsWith(type, "/officeDocument"))
            workbookPart = resolveTarget("", attr(r, "Target").value());
        else if (endsWith(type, "/extended-properties"))
            appPart = resolveTarget("", attr(r, "Target").value());
    }
    if (workbookPart.empty() || findPart(workbookPart) < 0)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（找不到工作簿部件）"));
    // Takes the stored entry's own name, so the equality tests in save match this entry.
    workbookPart = parts[size_t(findPart(workbookPart))].name;
    parseXml(workbookDoc, parts[size_t(findPart(workbookPart))].data, workbookPart);
    if (localName(workbookDoc.document_element()) != "workbook")
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（%1 不是工作簿）").arg(qs(workbookPart)));

    workbookRels = relsPartOf(workbookPart);
    const std::string *rels = partData(workbookRels);
    if (!rels)
        throw WorkbookError(QStringLiteral("不是有效的 xlsx 工作簿文件（缺少 %1）").arg(qs(workbookRels)));
    // As with the workbook part, the stored name is kept for save's comparisons.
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
        // External targets (TargetMode compared without case) name no package part, so their part
        // stays empty.
        if (!sameAscii(attr(r, "TargetMode").value(), "External"))
            rel.part = resolveTarget(workbookPart, attr(r, "Target").value());
        if (endsWith(rel.type, "/styles"))
            stylesPart = rel.part;
        else if (endsWith(rel.type, "/sharedStrings"))
            sharedStringsPart = rel.part;
        // Keyed by Id; a later duplicate Id replaces the earlier one.
        relById[attr(r, "Id").value()] = rel;
    }

    // A missing shared-strings part is tolerated. Only <si> elements are counted, so a string's
    // index is its position among them.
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
        // Matching by local name finds "r:id". A sheet whose relationship is not a worksheet keeps
        // an empty part and gets no Worksheet.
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
    // The Worksheet index is the position in sheets, counting sheets without a part, so it follows
    // the workbook's order.
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].part.empty())
            continue;
        sheets[i].sheet.reset(new Worksheet(this, int(i)));
        SheetPrivate &sp = *sheets[i].sheet->d;
        sp.part = sheets[i].part;
        sp.load(*partData(sp.part));
    }
    // An app part named by the relationships but absent from the archive is cleared, so no part is
    // treated as it in save.
    if (!appPart.empty()) {
        if (const std::string *app = partData(appPart)) {
            appPart = parts[size_t(findPart(appPart))].name;
            parseXml(appDoc, *app, appPart);
        } else {
            appPart.clear();
        }
    }
    // Runs last, because it edits relsDoc and typesDoc, which must be parsed by now.
    removeCalcChain();
}

// The calculation chain lists formula cells in calculation order; after cells change it
// is stale, and a spreadsheet rebuilds it when it is missing.
void WorkbookPrivate::removeCalcChain()
{
    // The next sibling is taken before any removal. Every calcChain relationship loses its part,
    // its content-type Override (PartName with a leading '/', compared without case) and the
    // relationship itself.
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

namespace {

QString zipCause(zip_error_t *e) { return QString::fromUtf8(zip_error_strerror(e)); }

// The archive's destination: libzip writes the archive through this source straight
// into a QSaveFile, a temporary file beside the target that takes the target's place
// only when the whole archive is written. The compressed workbook is never held in
// memory, and a failure anywhere leaves the target as it was and no half file: the
// temporary file is discarded (rollback, or the QSaveFile's end without commit).
class FileTarget
{
public:
    // The QSaveFile must already be open, because BEGIN_WRITE does nothing.
    explicit FileTarget(QSaveFile &out) : m_out(out) { zip_error_init(&m_error); }
    ~FileTarget() { zip_error_fini(&m_error); }

    // self is the FileTarget given to zip_source_function_create, so it must outlive the archive.
    // In save, dest is declared before zw and is destroyed after it.
    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<FileTarget *>(self)->handle(data, len, cmd);
    }

    // The file's own cause of a failed write, seek or commit; empty when libzip failed.
    QString fileError;

private:
    // Keeps only the first file error, so a later failure does not replace the real cause. The
    // code set here reaches libzip through ZIP_SOURCE_ERROR.
    zip_int64_t fail(int code)
    {
        if (fileError.isEmpty())
            fileError = m_out.errorString();
        zip_error_set(&m_error, code, 0);
        return -1;
    }

    zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        // Reporting ENOENT tells libzip there is no existing archive, and it starts an empty one.
        case ZIP_SOURCE_STAT:
            // The archive is new: nothing to read from the destination.
            zip_error_set(&m_error, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_BEGIN_WRITE:
            return 0; // the temporary file is open already
        case ZIP_SOURCE_WRITE:
            // A partial write counts as a failure.
            return m_out.write(static_cast<const char *>(data), qint64(len)) == qint64(len) ? zip_int64_t(len)
                                                                                            : fail(ZIP_ER_WRITE);
        case ZIP_SOURCE_TELL_WRITE:
            return zip_int64_t(m_out.pos());
        case ZIP_SOURCE_SEEK_WRITE: {
            // The length is checked before data is read as seek arguments.
            if (len < sizeof(zip_source_args_seek_t)) {
                zip_error_set(&m_error, ZIP_ER_INVAL, 0);
                return -1;
            }
            const auto *args = static_cast<const zip_source_args_seek_t *>(data);
            // For example, SEEK_END with offset -10 on a 1000-byte file moves to 990; a result
            // below 0 is rejected.
            qint64 base = args->whence == SEEK_SET ? 0 : args->whence == SEEK_CUR ? m_out.pos() : m_out.size();
            qint64 to = base + args->offset;
            if (to < 0) {
                zip_error_set(&m_error, ZIP_ER_INVAL, 0);
                return -1;
            }
            return m_out.seek(to) ? 0 : fail(ZIP_ER_SEEK);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            // A failed flush can go unreported by commit(): flush first and check.
            if (!m_out.flush())
                return fail(ZIP_ER_WRITE);
            // commit renames the temporary file over the target.
            return m_out.commit() ? 0 : fail(ZIP_ER_WRITE);
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            // cancelWriting makes the QSaveFile discard the temporary file instead of committing
            // it.
            if (m_out.isOpen())
                m_out.cancelWriting();
            return 0;
        case ZIP_SOURCE_ERROR:
            // Copies m_error into libzip's buffer.
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_FREE:
            // Nothing is freed; the object lives on save's stack.
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // libzip opens a source for writing only when it claims the reading commands
            // too; they are never used for a new archive and answer with an error.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK,
                                                  ZIP_SOURCE_TELL, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                                  ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                                                  ZIP_SOURCE_REMOVE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    QSaveFile &m_out;
    zip_error_t m_error;
};

// src belongs to this struct only until an archive is opened on it; after that, zip_discard frees
// both. Save nulls both pointers after a successful zip_close, which has freed the archive
// already.
struct ZipWriter {
    zip_source_t *src = nullptr; // ours until the archive is opened on it
    zip_t *za = nullptr;
    ~ZipWriter()
    {
        if (za)
            zip_discard(za);
        else if (src)
            zip_source_free(src);
    }
};

// A worksheet's XML handed to libzip piece by piece while it compresses, so the whole
// sheet never sits in memory as one text: its head, the rows finished early (from the
// sheet's temporary file), the rows in memory, its tail.
class SheetStream
{
public:
    // The in-memory rows are written once here only to measure them, then written again while
    // libzip reads. writeRows must therefore give the same bytes both times, or the stated size
    // disagrees with the data.
    explicit SheetStream(SheetPrivate *sheet) : m_sheet(sheet)
    {
        zip_error_init(&m_error);
        sheet->prepare(m_head, m_tail);
        // The size is told to libzip in advance: an entry of unknown size gets ZIP64
        // marks, which some spreadsheet programs refuse.
        m_size = m_head.size() + m_tail.size() + size_t(sheet->spillSize);
        std::string chunk;
        chunk.reserve(kChunk + 4096);
        // writeRows returns the index of the next row to write, and the loop stops once every row
        // is measured.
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
    // The size of one spill read and the limit handed to writeRows for each chunk of rows.
    static constexpr size_t kChunk = 1 << 20;

    zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        // Resets to the head with phase 1, so each open yields the same bytes from the start.
        case ZIP_SOURCE_OPEN:
            m_buf = m_head;
            m_pos = 0;
            m_next = 0;
            m_spillPos = 0;
            m_phase = 1;
            return 0;
        case ZIP_SOURCE_READ:
            // No exception may cross into libzip's C code; any exception, such as a failed
            // allocation, is reported as a memory error.
            try {
                return read(static_cast<char *>(data), size_t(len));
            } catch (...) {
                zip_error_set(&m_error, ZIP_ER_MEMORY, 0);
                return -1;
            }
        // Frees the buffer's memory, not just its contents.
        case ZIP_SOURCE_CLOSE:
            m_buf.clear();
            m_buf.shrink_to_fit();
            return 0;
        // Reports the current time and the precomputed size; these are the only fields marked
        // valid.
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

    // Fills dst up to len, moving to the next phase each time the buffer drains. Phase 1 first
    // drains the head and then reads the spill file, phase 2 writes the in-memory rows, phase 3
    // the tail, and phase 4 ends. Fewer than len bytes are returned only at the end.
    zip_int64_t read(char *dst, size_t len)
    {
        size_t done = 0;
        while (done < len) {
            if (m_pos == m_buf.size()) {
                m_buf.clear();
                m_pos = 0;
                if (m_phase == 1) { // the rows finished early, from the sheet's temporary file
                    const qint64 left = m_sheet->spillSize - m_spillPos;
                    // With no spill bytes left, the loop goes straight to the rows in memory.
                    if (left <= 0) {
                        m_phase = 2;
                        continue;
                    }
                    m_buf.resize(size_t(std::min<qint64>(left, qint64(kChunk))));
                    QTemporaryFile &f = *m_sheet->spill;
                    // Seeks to m_spillPos before each read, so the file's current position does
                    // not matter. A short read is an error.
                    if (!f.seek(m_spillPos) || f.read(m_buf.data(), qint64(m_buf.size())) != qint64(m_buf.size())) {
                        zip_error_set(&m_error, ZIP_ER_READ, 0);
                        return -1;
                    }
                    m_spillPos += qint64(m_buf.size());
                } else if (m_phase == 2) { // the rows in memory
                    m_buf.reserve(kChunk + 4096);
                    m_next = m_sheet->writeRows(m_buf, m_next, kChunk);
                    // The last chunk of rows is still drained from m_buf before the tail follows.
                    if (m_next >= m_sheet->rows.size())
                        m_phase = 3;
                } else if (m_phase == 3) {
                    m_buf = m_tail;
                    m_phase = 4;
                } else {
                    break;
                }
                continue;
            }
            // Copies as much as both dst and the buffer allow.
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
    qint64 m_spillPos = 0;
    int m_phase = 0;
    zip_error_t m_error;
};

} // namespace

// Checks the target, marks formulas for recalculation, and chooses each part's content. It then
// opens the temporary file and the archive on it and adds every entry. zip_close does the
// compressing and writing, and commits.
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
        // A missing calcPr is inserted after the last of these elements present, with the workbook
        // element's prefix, for example "x:calcPr".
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
        // Any existing value is overwritten with 1.
        calc.attribute("fullCalcOnLoad").set_value(1);
    }

    // The content of every part, in the package's order.
    std::vector<std::string> fresh; // parts written anew, alive until the archive is closed
    // Reserving every part's slot means push_back never reallocates, so the data pointers kept in
    // outs stay valid.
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
        // Workbook, relationships and content types always come from their trees. The app part is
        // rewritten only when changed, and changed parts from their documents. Loaded sheets are
        // streamed, and every other part keeps its original bytes.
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
            // A stream entry was just added for this part, so the plain entry below is skipped.
            if (!outs.empty() && outs.back().name == &p.name)
                continue;
        }
        outs.push_back({&p.name, data});
    }

    // The archive goes into a temporary file beside the target, renamed over it once complete.
    QSaveFile out(path);
    // If no temporary file can be made, open fails instead of writing straight into the target.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw WorkbookError(QStringLiteral("文件无法写入（%1）").arg(out.errorString()));
    FileTarget dest(out);
    // Prefers the cause the file reported over libzip's text.
    auto failure = [&](const QString &zipText) {
        if (!dest.fileError.isEmpty())
            return WorkbookError(QStringLiteral("文件无法写入（%1）").arg(dest.fileError));
        return WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipText));
    };
    zip_error_t zerr;
    zip_error_init(&zerr);
    ZipWriter zw;
    zw.src = zip_source_function_create(&FileTarget::callback, &dest, &zerr);
    if (!zw.src)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(&zerr)));
    // Together with STAT's ENOENT, this starts a new, empty archive.
    zw.za = zip_open_from_source(zw.src, ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!zw.za)
        throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(zipCause(&zerr)));
    for (const Out &o : outs) {
        // zip_source_buffer does not copy, so the data must live until zip_close. fresh and parts
        // do, and each SheetStream lives in streams.
        zip_source_t *s = o.stream ? zip_source_function(zw.za, &SheetStream::callback, o.stream)
                                   : zip_source_buffer(zw.za, o.data->data(), o.data->size(), 0);
        // Entry names are marked UTF-8, and a second entry of the same name replaces the first.
        zip_int64_t idx = s ? zip_file_add(zw.za, o.name->c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            // zip_file_add did not take the source, so it is freed here.
            if (s)
                zip_source_free(s);
            throw WorkbookError(QStringLiteral("工作簿无法生成（%1）").arg(QString::fromUtf8(zip_strerror(zw.za))));
        }
        zip_set_file_compression(zw.za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kDeflateLevel);
    }
    // A failed close leaves za open; ZipWriter then discards it, which rolls back the temporary
    // file.
    if (zip_close(zw.za) != 0)
        throw failure(QString::fromUtf8(zip_strerror(zw.za)));
    // After a successful close the archive and its source are freed, so the destructor must not
    // free them again.
    zw.za = nullptr;
    zw.src = nullptr;
}

} // namespace tas
