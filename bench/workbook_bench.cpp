// The workbook layer against libxlsxwriter: a 13-column template filled with 100,000
// generated rows (7 texts and 6 numbers a row, 1.3 million cells) and saved, once by
// tas::Workbook and once, as the reference, by libxlsxwriter in constant-memory mode
// writing the same cells. Prints both times (medians), their ratio and each one's peak memory.
//
//   workbook_bench [--rows=N] [Google Benchmark options]
#include "resident.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

int g_rows = 100000;
constexpr int kColumns = 13;
// tas::Workbook is given kFirstRow + r and c + 1, while libxlsxwriter is given kFirstRow - 1 + r
// and c, so both write the same sheet cells; the title at (1, 4) in tas and (0, 3) in
// libxlsxwriter shows the same shift.
constexpr int kFirstRow = 4; // data rows start in row 4, as in the employee lists
// Columns 0 to 5 and 12 are texts and 6 to 11 are numbers, giving 7 texts and 6 numbers a row;
// both writers pick their text or number call from this table.
const bool kIsText[kColumns] = {true, true, true, true, true, true, false, false, false, false, false, false, true};

// Every vector has one slot per cell, indexed row * kColumns + column, so one index serves both
// kinds; slots of the other kind stay empty or zero.
struct Data {
    std::vector<QString> text;      // row-major, kColumns per row (empty for number columns)
    std::vector<std::string> utf8;  // the same texts in UTF-8 for the reference
    std::vector<double> number;
};

// The static is built on the first call only, from g_rows as it is then, so main must parse --rows
// before calling this; later calls return the same data.
const Data &data()
{
    static Data d = [] {
        Data d;
        const size_t n = size_t(g_rows) * kColumns;
        d.text.resize(n);
        d.utf8.resize(n);
        d.number.resize(n);
        const char *surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
        const char *given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇"};
        const char *units[] = {"第一机械厂", "市第二人民医院", "城建开发公司", "红星纺织厂", "市政工程处"};
        const char *depts[] = {"财务科", "生产一车间", "后勤处", "技术科", "销售部"};
        // A fixed seed makes every run with the same row count write identical cells, so timings
        // can be compared between runs.
        uint64_t seed = 12345;
        auto rnd = [&] {
            // A 64-bit linear congruential step; the shift by 33 returns the top 31 bits of the
            // state.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return uint32_t(seed >> 33);
        };
        for (int r = 0; r < g_rows; ++r) {
            size_t b = size_t(r) * kColumns;
            // One draw selects both the code and the name, e.g. unit 2 gives "003" and 城建开发公司.
            int unit = int(rnd() % 5);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%03d", unit + 1);
            d.text[b + 0] = QString::fromLatin1(buf);
            d.text[b + 1] = QString::fromUtf8(units[unit]);
            d.text[b + 2] = QString::number(r + 1);
            d.text[b + 3] = QString::fromUtf8(surnames[rnd() % 10]) + QString::fromUtf8(given[rnd() % 12]);
            // A fixed prefix followed by a number from 950 to 999, a month from 1 to 12, a day
            // from 1 to 28 and a four-digit number, well inside the 64-byte buffer.
            std::snprintf(buf, sizeof buf, "1101011%03u%02u%02u%04u", 950 + rnd() % 50, 1 + rnd() % 12, 1 + rnd() % 28,
                          rnd() % 10000);
            d.text[b + 4] = QString::fromLatin1(buf);
            // A year from 1970 to 2004 and a month, e.g. "198507".
            std::snprintf(buf, sizeof buf, "%04u%02u", 1970 + rnd() % 35, 1 + rnd() % 12);
            d.text[b + 5] = QString::fromLatin1(buf);
            d.number[b + 6] = rnd() % 30;
            // The base lies between 800.00 and 9799.99, and the next four columns are fixed
            // fractions of it; a base of 1000 gives 80, 110, 20 and 10.
            double base = 800 + rnd() % 9000 + (rnd() % 100) / 100.0;
            d.number[b + 7] = base;
            d.number[b + 8] = base * 0.08;
            d.number[b + 9] = base * 0.11;
            d.number[b + 10] = base * 0.02;
            d.number[b + 11] = base * 0.01;
            d.text[b + 12] = QString::fromUtf8(depts[rnd() % 5]);
            // The UTF-8 copies are made here so that the reference loop does no conversion while
            // it is timed.
            for (int c = 0; c < kColumns; ++c)
                if (kIsText[c])
                    d.utf8[b + c] = d.text[b + c].toStdString();
        }
        return d;
    }();
    return d;
}

// A single directory holds the template and both outputs for the whole run, and QTemporaryDir
// removes it when the static is destroyed at exit.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString templatePath() { return workDir().filePath("bench_template.xlsx"); }

// The 13-column template: title, header row 3, column formats for the data.
void makeTemplate()
{
    // Both benchmarks call this function, so the flag makes sure the template is written only
    // once.
    static bool made = false;
    if (made)
        return;
    made = true;
    lxw_workbook *wb = workbook_new(templatePath().toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "sheet1");
    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_font_size(title, 16);
    lxw_format *header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *dataFmt = workbook_add_format(wb);
    format_set_font_name(dataFmt, "宋体");
    // The reference writes the same column width and font, so both outputs carry the same
    // formatting.
    worksheet_set_column(ws, 0, kColumns - 1, 12, dataFmt);
    // The title goes in zero-based row 0 and the headers in row 2, so the data rows starting at
    // zero-based row 3 follow the header directly.
    worksheet_write_string(ws, 0, 3, "职工社会保险名册", title);
    const char *caps[kColumns] = {"单位号", "单位名称", "工号", "姓名", "身份证号", "参加工作年月", "九二年工龄",
                                  "缴费基数", "养老个人", "养老记帐", "医疗个人", "失业个人", "部门说明"};
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), caps[c], header);
    workbook_close(wb);
}

using resident::resetPeak;
using resident::statusKb;

struct Result {
    std::vector<double> rounds; // seconds of each iteration
    double seconds = 0;         // their median
    long peakKb = 0;            // largest peak
    long baseKb = 0;            // resident memory before the phase
};
Result g_tas, g_ref;

// All rounds are kept and the median is recomputed each time; rounds of 2.0, 1.5 and 1.8 give 1.8,
// and two rounds give their mean. Because resetPeak starts each round's high-water mark afresh,
// peakKb keeps the largest peak of any round. baseKb holds the size before the latest round.
void record(Result &r, double s, long base)
{
    r.rounds.push_back(s);
    std::vector<double> v = r.rounds;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    r.seconds = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    r.peakKb = std::max(r.peakKb, statusKb("VmHWM:"));
    r.baseKb = base;
}

void BM_TasWorkbook(benchmark::State &state)
{
    makeTemplate();
    const Data &d = data();
    const QString out = workDir().filePath("tas_output.xlsx");
    for (auto _ : state) {
        resetPeak();
        long base = statusKb("VmRSS:");
        auto t0 = std::chrono::steady_clock::now();
        {
            tas::Workbook book(templatePath());
            tas::Worksheet &s = *book.sheet("sheet1");
            s.setText(1, 4, QStringLiteral("职工社会保险名册"));
            for (int r = 0; r < g_rows; ++r) {
                const size_t b = size_t(r) * kColumns;
                for (int c = 0; c < kColumns; ++c) {
                    if (kIsText[c])
                        s.setText(kFirstRow + r, c + 1, d.text[b + c]);
                    else
                        s.setNumber(kFirstRow + r, c + 1, d.number[b + c]);
                }
            }
            book.save(out);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // UseManualTime makes this value, not the loop's own timing, the reported time.
        state.SetIterationTime(secs);
        record(g_tas, secs, base);
    }
    state.counters["peak_MB"] = double(g_tas.peakKb) / 1024.0;
    state.counters["cells"] = double(g_rows) * kColumns;
}

void BM_LibxlsxwriterConstantMemory(benchmark::State &state)
{
    makeTemplate();
    const Data &d = data();
    const std::string out = workDir().filePath("reference_output.xlsx").toStdString();
    const std::string tmp = workDir().path().toStdString();
    for (auto _ : state) {
        resetPeak();
        long base = statusKb("VmRSS:");
        auto t0 = std::chrono::steady_clock::now();
        // The options are zero-initialised first, so only constant memory and the temporary
        // directory differ from the defaults.
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        // The field takes a non-const pointer; tmp lives until the function ends, which is longer
        // than the workbook.
        opt.tmpdir = const_cast<char *>(tmp.c_str());
        lxw_workbook *wb = workbook_new_opt(out.c_str(), &opt);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "sheet1");
        lxw_format *title = workbook_add_format(wb);
        format_set_bold(title);
        format_set_font_size(title, 16);
        lxw_format *dataFmt = workbook_add_format(wb);
        format_set_font_name(dataFmt, "宋体");
        worksheet_set_column(ws, 0, kColumns - 1, 12, dataFmt);
        worksheet_write_string(ws, 0, 3, "职工社会保险名册", title);
        for (int r = 0; r < g_rows; ++r) {
            const size_t b = size_t(r) * kColumns;
            const lxw_row_t row = lxw_row_t(kFirstRow - 1 + r);
            for (int c = 0; c < kColumns; ++c) {
                if (kIsText[c])
                    worksheet_write_string(ws, row, lxw_col_t(c), d.utf8[b + c].c_str(), dataFmt);
                else
                    worksheet_write_number(ws, row, lxw_col_t(c), d.number[b + c], dataFmt);
            }
        }
        // Closing writes the file and frees the workbook, so the cost of writing to disk falls
        // inside the timed region.
        workbook_close(wb);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
        record(g_ref, secs, base);
    }
    state.counters["peak_MB"] = double(g_ref.peakKb) / 1024.0;
    state.counters["cells"] = double(g_rows) * kColumns;
}

} // namespace

// The reference runs first, so that what the workbook layer allocates does not count in
// the reference's peak.
BENCHMARK(BM_LibxlsxwriterConstantMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Benchmarks run in the order they are registered, so this one comes after the reference.
BENCHMARK(BM_TasWorkbook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        // The option is consumed here and left out of args, so benchmark::Initialize never sees
        // it; a value that is zero, negative or not a number becomes 1.
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = std::max(1, std::atoi(argv[i] + 7));
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    data(); // generated before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary needs both results, so a filter that runs only one benchmark prints nothing
    // here.
    if (g_tas.seconds > 0 && g_ref.seconds > 0) {
        std::printf("\n%d rows x %d columns (%d cells), median of 3:\n", g_rows, kColumns, g_rows * kColumns);
        std::printf("  libxlsxwriter (constant memory): %8.3f s   peak %6.1f MB (%.1f MB before)\n", g_ref.seconds,
                    g_ref.peakKb / 1024.0, g_ref.baseKb / 1024.0);
        std::printf("  tas::Workbook:                   %8.3f s   peak %6.1f MB (%.1f MB before)\n", g_tas.seconds,
                    g_tas.peakKb / 1024.0, g_tas.baseKb / 1024.0);
        std::printf("  time ratio tas/reference: %.2f\n", g_tas.seconds / g_ref.seconds);
        // Both sizes are those of the files written by the last round of each benchmark.
        std::printf("  file sizes: reference %.1f MB, tas %.1f MB\n",
                    QFileInfo(workDir().filePath("reference_output.xlsx")).size() / 1048576.0,
                    QFileInfo(workDir().filePath("tas_output.xlsx")).size() / 1048576.0);
        // The line scripts/bench.sh collects: wait, engine, program and floor in ms,
        // goal, peak resident MB and MB above the size before the phase.
        std::printf("ROW\tworkbook-layer\tnone\t%.0f\t%.0f\t2\t%.0f\t%.0f\n", g_tas.seconds * 1000,
                    g_ref.seconds * 1000, g_tas.peakKb / 1024.0, (g_tas.peakKb - g_tas.baseKb) / 1024.0);
    }
    return 0;
}
