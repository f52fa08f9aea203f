// A statement of 10,000 lines imported into a data base of 100,000 transactions: the preview's
// work (candidates, the duplicate look-up against the stored transactions of the statement's
// span, the preview's rows and its column pass) and the confirmed import of the checked lines.
// Aim: each under a second; the duplicate look-up grows with n log n in the statement's lines.
// One line in four copies a stored transaction, so a quarter of the lines arrive unchecked.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DuplicateRule.h"
#include "GeneratedDataBase.h"
#include "Settingsstorage.h"
#include "StatementCommit.h"
#include "StatementConversion.h"
#include "StatementValues.h"
#include "UnitImportPreview.h"

namespace {

using namespace ExportUtils;

constexpr int64_t kStored = 100000;

TDataBase& Stored() {
    static TDataBase* db = &benchfixture::NewGeneratedHolder("bench_statementimport", kStored);
    return *db;
}

std::vector<tavix::TTransaction> StoredTransactions(TDataBase& db) {
    std::vector<tavix::TTransaction> all;
    tavix::TTransactionQuery query;
    query.firstDay = tavix::ADate{0};
    query.lastDay = tavix::ADate{200000};
    db.QueryTransactions(all, db.defaultCurrency, query);
    return all;
}

// Statement lines as the readers deliver them: every fourth a stored transaction again, the rest
// new lines of the same days into the same account.
ImportRecords Statement(TDataBase& db, std::size_t lines, uint64_t& account) {
    const std::vector<tavix::TTransaction> stored = StoredTransactions(db);
    ImportRecords records;
    records.reserve(lines);
    account = 0;
    for (const tavix::TTransaction& t : stored)
        if (t.sourceAccount != 0) {
            account = t.sourceAccount;
            break;
        }
    const std::u16string accountName = db.GetAccountName(account);
    for (std::size_t i = 0; i < lines; ++i) {
        const tavix::TTransaction& t = stored[(i * 7919) % stored.size()];
        ImportTransactionInfo r;
        r.Date = DateTimeOfDay(t.date.count);
        if (i % 4 == 0 && t.sourceAccount != 0 && t.targetAccount == 0) {
            r.HasAmount = true;
            r.Amount = -t.amountOut;
            r.Name = t.description;
            r.Account = db.GetAccountName(t.sourceAccount);
        } else {
            r.HasAmount = true;
            r.Amount = -(1.0 + static_cast<double>(i % 500) / 10);
            r.Name = u"Statement line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            r.Account = accountName;
        }
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<tavix::TAccount> Accounts(TDataBase& db) {
    std::vector<tavix::TAccount> accounts;
    db.QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    return accounts;
}

// A statement of as many lines as the benchmark's argument, read against the stored data base.
struct StatementRun {
    explicit StatementRun(const benchmark::State& state)
        : records(Statement(db, static_cast<std::size_t>(state.range(0)), account)) {}
    // The candidates as the dialogs build them, before any duplicate mark.
    std::vector<TImportCandidate> Candidates(TPendingPaths& paths) const {
        std::vector<TImportCandidate> candidates;
        BuildCsvCandidates(records, account, names, db, paths, candidates);
        return candidates;
    }

    TDataBase& db = Stored();
    uint64_t account = 0;
    const ImportRecords records;
    const TAccountNames names{Accounts(db)};
};

std::size_t CountDuplicates(const std::vector<TImportCandidate>& candidates) {
    std::size_t duplicates = 0;
    for (const TImportCandidate& c : candidates)
        duplicates += c.duplicate;
    return duplicates;
}

// The duplicate look-up alone: the candidates against the stored transactions of their span,
// fetched once beforehand (the fetch is the data base's query, measured with the preview below).
void BM_DuplicateDetection(benchmark::State& state) {
    const StatementRun run(state);
    TDataBase& db = run.db;
    TPendingPaths paths(db);
    std::vector<TImportCandidate> candidates = run.Candidates(paths);
    std::vector<tavix::TTransaction> comparison;
    CollectComparisonList(db, db.defaultCurrency, candidates, comparison);
    std::size_t duplicates = 0;
    for (auto _ : state) {
        MarkDuplicates(candidates, comparison, &db);
        duplicates = CountDuplicates(candidates);
        benchmark::DoNotOptimize(candidates.data());
    }
    state.counters["duplicates"] = static_cast<double>(duplicates);
    state.counters["stored"] = static_cast<double>(comparison.size());
    state.SetComplexityN(state.range(0));
}

// The duplicate marks as the preview makes them: one query of the stored transactions of the
// statement's span, compared where the data base keeps them. Aim: under 100 ms for 10,000 lines
// against 100,000 stored transactions.
void BM_PreviewDuplicates(benchmark::State& state) {
    const StatementRun run(state);
    TDataBase& db = run.db;
    TPendingPaths paths(db);
    const std::vector<TImportCandidate> prepared = run.Candidates(paths);
    std::size_t duplicates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TImportCandidate> candidates = prepared;
        state.ResumeTiming();
        benchmark::DoNotOptimize(MarkDuplicates(db, db.defaultCurrency, candidates));
        state.PauseTiming();
        duplicates = CountDuplicates(candidates);
        state.ResumeTiming();
    }
    state.counters["duplicates"] = static_cast<double>(duplicates);
}

// The preview of 10,000 lines as the dialogs prepare it: candidates, the duplicate marks as
// above, then the preview's rows and the pass that hides the columns no line fills.
void BM_Preview(benchmark::State& state) {
    const StatementRun run(state);
    TDataBase& db = run.db;
    for (auto _ : state) {
        TPendingPaths paths(db);
        std::vector<TImportCandidate> candidates = run.Candidates(paths);
        benchmark::DoNotOptimize(MarkDuplicates(db, db.defaultCurrency, candidates));
        TPreviewModel model(db, paths, nullptr, nullptr);
        model.SetRows(std::move(candidates));
        int used = 0;
        for (int column = 0; column < TPreviewModel::kColumnCount; ++column)
            used += model.ColumnUsed(column);
        benchmark::DoNotOptimize(used);
    }
}

// The confirmed import of the checked lines in one undo step; the step is undone between runs.
void BM_Import(benchmark::State& state) {
    const StatementRun run(state);
    TDataBase& db = run.db;
    std::size_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TPendingPaths paths(db);
        std::vector<TImportCandidate> candidates = run.Candidates(paths);
        std::vector<tavix::TTransaction> comparison;
        CollectComparisonList(db, db.defaultCurrency, candidates, comparison);
        MarkDuplicates(candidates, comparison, &db);
        state.ResumeTiming();
        added = CommitCandidates(db, paths, candidates).added;
        state.PauseTiming();
        db.Undo();
        state.ResumeTiming();
    }
    state.counters["added"] = static_cast<double>(added);
}

} // namespace

BENCHMARK(BM_DuplicateDetection)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_PreviewDuplicates)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    CreateSettings({});
    return benchfixture::RunInApplication(argc, argv, [] { ReleaseDataBaseHolder(); });
}
