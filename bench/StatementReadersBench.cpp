// The path the CSV dialog takes, from the file on disk (BM_CsvDialogPath), and the three statement
// readers over generated statements of 10,000 to 1,000,000 transactions, from the file's bytes to
// the records: decoding, cutting and reading. The aim is 100,000 transactions
// in well under a second in each format, time linear in the size (see the fitted complexity), and
// memory for the records kept and one decoded line only.
// The counting operator new below hands out malloc'd blocks that its operator delete frees; GCC
// cannot see the pair once inlined into the library's containers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <unistd.h>

#include "CsvReader.h"
#include "OfxReader.h"
#include "QifReader.h"
#include "StatementText.h"

// Heap bytes in use and their peak, for the memory a reading holds beside the file's size.
namespace heap {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
} // namespace heap

void* operator new(std::size_t size) {
    void* block = std::malloc(size + 16);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = heap::inUse += size;
    for (std::size_t top = heap::peak; now > top && !heap::peak.compare_exchange_weak(top, now);) {
    }
    return static_cast<char*>(block) + 16;
}
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    void* start = static_cast<char*>(block) - 16;
    heap::inUse -= *static_cast<std::size_t*>(start);
    std::free(start);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

using namespace ExportUtils;

// One realistic line per transaction: dates across a few years, amounts with cents, payees with
// quotes and separators where the format allows them.
std::string Date(int i, const char* form) {
    char text[32];
    const int year = 2015 + i % 10, month = 1 + i % 12, day = 1 + i % 28;
    std::snprintf(text, sizeof text, form, year, month, day);
    return text;
}

std::string Amount(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%02d", i % 3 == 0 ? "" : "-", 1 + i % 997, i % 100);
    return text;
}

std::string MakeCsv(int count) {
    std::string text = "Date;Description;Amount;Category\n";
    for (int i = 0; i < count; ++i)
        text += Date(i, "%3$02d/%2$02d/%1$d") + ";\"Shop " + std::to_string(i % 500) + "; branch \"\"" +
                std::to_string(i % 7) + "\"\"\";" + Amount(i) + ";Food:Groceries\n";
    return text;
}

std::string MakeQif(int count) {
    std::string text = "!Type:Bank\n";
    for (int i = 0; i < count; ++i) {
        text += "D" + Date(i, "%2$d/%3$d'%1$d") + "\nT" + Amount(i) + "\nPShop " + std::to_string(i % 500) +
                "\nMWeekly\nLFood:Groceries\nCX\n";
        if (i % 10 == 0) text += "SFood\nEBread\n$-1.00\nSCar\n$-2.00\n";
        text += "^\n";
    }
    return text;
}

std::string MakeOfx(int count) {
    std::string text = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                       "<BANKACCTFROM><BANKID>1<ACCTID>123</BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int i = 0; i < count; ++i)
        text += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>" + Date(i, "%1$04d%2$02d%3$02d") +
                "120000[-5:EST]\n<TRNAMT>" + Amount(i) + "\n<FITID>" + std::to_string(i) +
                "\n<NAME>Shop &amp; Co " + std::to_string(i % 500) + "\n<MEMO>Card payment\n</STMTTRN>\n";
    text += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return text;
}

const std::string& Statement(char format, int count) {
    static std::map<std::pair<char, int>, std::string> made;
    auto& text = made[{format, count}];
    if (text.empty()) text = format == 'c' ? MakeCsv(count) : format == 'q' ? MakeQif(count) : MakeOfx(count);
    return text;
}

StatementOptions Options(const char16_t* pattern) {
    StatementOptions options;
    options.encoding = kEncodingUtf8;
    options.datePattern = pattern;
    options.today = 20000;
    return options;
}

void Finish(benchmark::State& state, std::size_t bytes) {
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}

// Pages the process was handed since it started: fresh memory costs one fault a page, which on a
// virtual machine is dearer than reading the page's worth of statement.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Runs the reading untimed before the timed runs: the first run of a size takes its memory
// from the system page by page, which on a loaded virtual machine costs more than the reading
// itself and is no part of the reader's growth. The allocator keeps what is freed (see main), so
// every size is timed alike, the largest included.
template <typename Read> void Timed(benchmark::State& state, std::size_t bytes, Read read) {
    // Twice: after the first run of a large size the allocator still sorts the blocks it got back
    // into its bins during the next run, which then takes several times as long as every later one.
    read();
    read();
    const long faults = MinorFaults();
    for (auto _ : state)
        read();
    Finish(state, bytes);
    state.counters["faults_per_kline"] =
        static_cast<double>(MinorFaults() - faults) * 1000.0 /
        (static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)));
}

// From the file's bytes, line by line, as the program reads a statement file.
void BM_CsvReader(benchmark::State& state) {
    const std::string& bytes = Statement('c', static_cast<int>(state.range(0)));
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleAmount, kRoleCategory};
    Timed(state, bytes.size(), [&] {
        TStatementLines lines;
        lines.OpenView(bytes, kEncodingUtf8, "windows-1252");
        CsvRows rows;
        rows.reserve(lines.CountAscii("\n") + 1, bytes.size());
        uint32_t fields = 0;
        CutCsvLines(
            lines, u';', [&rows](const CsvRowView& row) { rows.push_back(row); }, fields);
        ImportRecords records;
        ParseCsvRows(rows, roles, 2, u"dd/MM/yyyy", u'.', records, Settings::TFormatSettings{}, 20000);
        benchmark::DoNotOptimize(records.data());
    });
}

void BM_QifReader(benchmark::State& state) {
    const std::string& bytes = Statement('q', static_cast<int>(state.range(0)));
    const StatementOptions options = Options(u"MM/dd/yy");
    Timed(state, bytes.size(), [&] {
        TStatementLines lines;
        lines.OpenView(bytes, kEncodingUtf8, "windows-1252");
        QifContent content;
        content.records.reserve(RecordsToReserve(lines.CountAscii("\n^") + 1, bytes.size()));
        ParseQifLines(lines, options, content);
        benchmark::DoNotOptimize(content.records.data());
    });
}

// The same with the text and the record list kept between runs, as when the dialog reads the file
// again: what the reading itself costs, without the system's cost of handing out fresh memory.
void BM_QifReaderWarm(benchmark::State& state) {
    const std::string& bytes = Statement('q', static_cast<int>(state.range(0)));
    const StatementOptions options = Options(u"MM/dd/yy");
    std::u16string text;
    QifContent content;
    DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
    ParseQifText(text, options, content);
    for (auto _ : state) {
        DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
        ParseQifText(text, options, content);
        benchmark::DoNotOptimize(content.records.data());
    }
    Finish(state, bytes.size());
}

void BM_OfxReaderWarm(benchmark::State& state) {
    const std::string& bytes = Statement('o', static_cast<int>(state.range(0)));
    const StatementOptions options = Options(u"");
    std::u16string text;
    OfxContent content;
    DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
    ParseOfxText(text, options, content);
    for (auto _ : state) {
        DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
        content.records.clear();
        ParseOfxText(text, options, content);
        benchmark::DoNotOptimize(content.records.data());
    }
    Finish(state, bytes.size());
}

void BM_CsvReaderWarm(benchmark::State& state) {
    const std::string& bytes = Statement('c', static_cast<int>(state.range(0)));
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleAmount, kRoleCategory};
    std::u16string text;
    CsvRows rows;
    ImportRecords records;
    uint32_t warmFields = 0;
    DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
    CutCsvRows(text, u';', rows, warmFields);
    ParseCsvRows(rows, roles, 2, u"dd/MM/yyyy", u'.', records, Settings::TFormatSettings{}, 20000);
    for (auto _ : state) {
        DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
        uint32_t fields = 0;
        CutCsvRows(text, u';', rows, fields);
        ParseCsvRows(rows, roles, 2, u"dd/MM/yyyy", u'.', records, Settings::TFormatSettings{}, 20000);
        benchmark::DoNotOptimize(records.data());
    }
    Finish(state, bytes.size());
}

void BM_OfxReader(benchmark::State& state) {
    const std::string& bytes = Statement('o', static_cast<int>(state.range(0)));
    const StatementOptions options = Options(u"");
    Timed(state, bytes.size(), [&] {
        TStatementLines lines;
        lines.OpenView(bytes, kEncodingUtf8, "windows-1252");
        OfxContent content;
        content.records.reserve(RecordsToReserve(lines.CountAscii("</STMTTRN>"), bytes.size()));
        ParseOfxLines(lines, options, content);
        benchmark::DoNotOptimize(content.records.data());
    });
}

// What the CSV dialog does, from the file on disk: ReadCsvFile fills the grid's rows when the
// dialog opens, and OK turns the rows into records one at a time (ForEachCsvRecord), each handed
// on to become a candidate. Compare with Python's csv module on the same file (the path is
// printed once per size): python3 -c 'import csv,sys; rows=list(csv.reader(open(sys.argv[1],
// newline=""), delimiter=";"))' FILE. peak_per_file is the most heap the reading held, over the
// file's size.
void BM_CsvDialogPath(benchmark::State& state) {
    const std::string& bytes = Statement('c', static_cast<int>(state.range(0)));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("verodavo_bench_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(0)) + ".csv");
    std::ofstream(path, std::ios::binary) << bytes;
    std::fprintf(stderr, "# %lld lines: %s\n", static_cast<long long>(state.range(0)), path.c_str());
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleAmount, kRoleCategory};
    std::size_t peak = 0;
    const auto read = [&] {
        const std::size_t before = heap::inUse;
        heap::peak = before;
        CsvRows rows;
        uint32_t fields = 0;
        ReadCsvFile(path, u';', kEncodingAuto, "windows-1252", rows, fields);
        double sum = 0;
        ForEachCsvRecord(rows, roles, 2, u"dd/MM/yyyy", u'.', Settings::TFormatSettings{}, 20000,
                         [&sum](const ImportTransactionInfo& record) {
                             sum += record.Amount;
                             return true;
                         });
        benchmark::DoNotOptimize(sum);
        peak = std::max(peak, heap::peak - before);
    };
    Timed(state, bytes.size(), read);
    state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
    std::filesystem::remove(path);
}

// The closing balances the dialog holds against the account once the import is in, over a
// statement of one block per thousand bookings, each between its opening and closing balance line
// ("Anfangssaldo", "Endsaldo"): every block is measured against its own bookings.
void BM_CsvClosingBalances(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string text = "Date;Description;Amount;Category\n";
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) text += Date(i, "%3$02d/%2$02d/%1$d") + ";Anfangssaldo;100.00;\n";
        text += Date(i, "%3$02d/%2$02d/%1$d") + ";Shop " + std::to_string(i % 500) + ";" + Amount(i) +
                ";Food:Groceries\n";
        if (i % 1000 == 999) text += Date(i, "%3$02d/%2$02d/%1$d") + ";Endsaldo;100.00;\n";
    }
    std::u16string decoded;
    DecodeStatement(text, kEncodingUtf8, "windows-1252", decoded);
    CsvRows rows;
    uint32_t fields = 0;
    CutCsvRows(decoded, u';', rows, fields);
    const std::vector<int32_t> roles{kRoleDate, kRoleDescription, kRoleAmount, kRoleCategory};
    for (auto _ : state) {
        const auto closing =
            FindCsvClosingBalances(rows, roles, 2, u"dd/MM/yyyy", u'.', Settings::TFormatSettings{}, 20000);
        benchmark::DoNotOptimize(closing.data());
    }
    Finish(state, text.size());
}

// An opening quote that never closes carries one field to the end of the file: still one pass.
void BM_CsvUnclosedQuote(benchmark::State& state) {
    std::string bytes = "x;\"never closed\n" + Statement('c', static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::u16string text;
        DecodeStatement(bytes, kEncodingUtf8, "windows-1252", text);
        CsvRows rows;
        uint32_t fields = 0;
        CutCsvRows(text, u';', rows, fields);
        benchmark::DoNotOptimize(rows.size());
    }
    Finish(state, bytes.size());
}

} // namespace

BENCHMARK(BM_CsvClosingBalances)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvDialogPath)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CsvReader)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_QifReader)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_OfxReader)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CsvReaderWarm)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_QifReaderWarm)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_OfxReaderWarm)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CsvUnclosedQuote)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

int main(int argc, char** argv) {
    // Freed memory stays with the allocator instead of going back to the system, for blocks of
    // every size alike (by default only blocks below 32 MB are kept), so no size pays for fresh
    // pages again in each run.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
