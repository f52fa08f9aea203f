// The Transactions window of one calendar day and the Scheduler panel over generated data bases
// of 100,000 and 1,000,000 transactions: a step of the window's day, as Alt+Left and Alt+Right do
// it, and a rebuild of the list of schedules, each measured from the command to the rebuilt
// register.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>

#include "DialogService.h"
#include "GeneratedDataBase.h"
#include "UnitSchedulerView.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsForm.h"
#include "UnitTransactionsFrame.h"

namespace {

using namespace tavix;

// Windows are shown modally by the program; here they return at once and stay attached, so that
// their list can be rebuilt again and again.
class ReturningDialogs final : public DialogService {
public:
    MessageButton ShowMessage(const MessageRequest&) override { return MessageButton::Ok; }
    FileDialogResult ShowFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool ShowPrintDialog(QPrinter&, QWidget*) override { return false; }
    int ExecModal(QDialog&) override { return 0; }
    bool ShellOpen(const QString&) override { return false; }
};

using benchfixture::Settle;

struct Generated {
    int64_t transactions = 0;
    std::unique_ptr<TFormTransactions> window;
    std::unique_ptr<TSchedulerViewFrame> scheduler;
};

Generated& Current() {
    static Generated generated;
    return generated;
}

Generated& Over(int64_t transactions) {
    Generated& current = Current();
    if (current.transactions == transactions) return current;
    current.window.reset();
    current.scheduler.reset();
    TDataBase& db = benchfixture::NewGeneratedHolder("windows_bench", transactions);
    current.transactions = transactions;
    current.window = std::make_unique<TFormTransactions>();
    const ADate today = ADate::Today();
    current.window->ShowAccounts(today, today, {}, db.defaultCurrency);
    Settle();
    current.scheduler = std::make_unique<TSchedulerViewFrame>();
    current.scheduler->resize(1280, 720);
    current.scheduler->Attach({}, &db, "SchedulerView");
    current.scheduler->show();
    current.scheduler->Activate();
    Settle();
    return current;
}

void BM_DayWindowStep(benchmark::State& state) {
    TFormTransactions& window = *Over(state.range(0)).window;
    bool back = true;
    for (auto _ : state) {
        window.FrameTransactionsFilters1->ExecuteCommand(back ? 5 : 6);
        back = !back;
        Settle();
        benchmark::DoNotOptimize(window.TransactionsFrame1->Rows().DateFrom);
    }
}

void BM_SchedulerReload(benchmark::State& state) {
    TSchedulerViewFrame& scheduler = *Over(state.range(0)).scheduler;
    for (auto _ : state) {
        scheduler.Reload();
        benchmark::DoNotOptimize(scheduler.TransactionsFrame1->Rows().AccountIds);
    }
}

#define WINDOWS_BENCH(size, iterations)                                                                      \
    BENCHMARK_AT_SIZE(BM_DayWindowStep, size, iterations);                                                   \
    BENCHMARK_AT_SIZE(BM_SchedulerReload, size, iterations)

WINDOWS_BENCH(100'000, 10);
WINDOWS_BENCH(1'000'000, 3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReturningDialogs dialogs;
    InstallDialogService(&dialogs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows and their data base go before the application object does.
    Current().window.reset();
    Current().scheduler.reset();
    ReleaseDataBaseHolder();
    InstallDialogService(nullptr);
    return 0;
}
