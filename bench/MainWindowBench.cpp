// The main window as the user drives it, over generated data-base files of a few, of 100,000 and
// of 1,000,000 transactions: switching to each panel, a month and a year step of the Transactions panel's
// period, a click on a column header of the register, five wheel notches over the register and
// opening the transaction editor. Each action is timed from the command until the widgets it
// changes have painted (the time is taken by hand, so the waiting between actions is left out).
//
// The window runs offscreen unless QT_QPA_PLATFORM names another platform: with
// QT_QPA_PLATFORM=xcb and DISPLAY set the same actions are timed through an X server.
#include <benchmark/benchmark.h>

#include <initializer_list>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Clock.h"
#include "DataBase.h"
#include "DataBaseGenerator.h"
#include "IniFile.h"
#include "PanelHost.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "StartModes.h"
#include "TestResponder.h"
#include "UnitDateFrame.h"
#include "UnitMain.h"
#include "UnitPasswordCheck.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "VirtualTree.h"

namespace {

namespace fs = std::filesystem;

// Notes every paint of a widget inside the watched one; the application's filter sees them all.
class PaintWatch final : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    void Watch(const QWidget* widget) {
        watched_ = widget;
        painted_ = false;
    }
    bool Painted() const { return painted_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_ && watched_ != nullptr && object->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(object);
            painted_ = widget == watched_ || watched_->isAncestorOf(widget);
        }
        return false;
    }

private:
    const QWidget* watched_ = nullptr;
    bool painted_ = false;
};

PaintWatch* paints = nullptr;

// Runs the events the action left until the watched widget has painted, then the rest of what is
// queued (the other widgets' paints of the same update); false when no paint came within 5 s.
bool UntilPainted() {
    QElapsedTimer limit;
    limit.start();
    while (!paints->Painted()) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (limit.elapsed() > 5000) return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

// Lets everything queued run; the time between actions.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// A program folder of its own (settings, data), with the category icons and the language files of
// the built program beside it, and a generated data-base file in it.
struct ProgramFolder {
    fs::path folder;
    fs::path dataBase;

    explicit ProgramFolder(std::int64_t transactions) {
        folder = fs::temp_directory_path() / ("verodavo_mainwindow_bench_" + std::to_string(transactions));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path built = VERODAVO_PROGRAM_FOLDER;
        for (const char* name : {"CategoryIcons", "Lang"})
            if (fs::exists(built / name)) fs::create_directory_symlink(built / name, folder / name);
        SetExecutablePath(folder / "verodavo");
        ReadStartMode();
        // A later start of a program set up before: no first-launch dialog, no start-up choice, no
        // update question, a window of a fixed size.
        IniFile ini(folder / "verodavo.ini");
        ini.WriteInteger("Main", "FirstLaunch", 0);
        ini.WriteInteger("Main", "OpenBaseWizard", 0);
        ini.WriteInteger("Main", "WindowMaximized", 0);
        ini.WriteInteger("Main", "WindowWidth", 1280);
        ini.WriteInteger("Main", "WindowHeight", 900);
        ini.WriteInteger("Main", "LastUpdatesCheck",
                         static_cast<std::int32_t>(DateTimeDaysFromDayCount(Today())));
        dataBase = folder / "Generated.lgd";
        tavix::TGeneratorOptions options;
        options.transactions = static_cast<std::uint64_t>(transactions);
        if (tavix::GenerateDataBaseFile(dataBase, options) != DataBaseResult::Done)
            std::fprintf(stderr, "cannot write %s\n", dataBase.c_str());
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

struct Program {
    std::int64_t transactions = -1; // of the running window
    bool openFailed = false;        // a dialog on opening was not the expected log-in prompt
    std::int64_t folderTransactions = -1;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<TFormMain> window;
};

Program& Current() {
    static Program program;
    return program;
}

TTransactionsViewFrame& TransactionsPanel(TFormMain& window) {
    return *static_cast<TTransactionsViewFrame*>(window.PanelHost(1)->View());
}

// The main window started on a generated file of that size, the Transactions panel shown.
TFormMain& Started(std::int64_t transactions) {
    Program& program = Current();
    if (program.transactions != transactions) {
        program.window.reset();
        FreeSettings();
        if (program.folder == nullptr || program.folderTransactions != transactions) {
            program.folder = std::make_unique<ProgramFolder>(transactions);
            program.folderTransactions = transactions;
        }
        program.transactions = transactions;
        program.openFailed = false;
        // The generated data base has a second user, so whoever opens it is asked who he is: the
        // administrator, who has no password, logs in as a user would.
        TTestResponder dialogs([](const QString& failure) {
            std::fprintf(stderr, "on opening: %s\n", qPrintable(failure));
            Current().openFailed = true;
        });
        dialogs.ExpectModal(QStringLiteral("FormPasswordCheck"), [](QDialog& form) {
            auto& prompt = static_cast<TFormPasswordCheck&>(form);
            prompt.CbUser->setCurrentIndex(0);
            QTest::mouseClick(prompt.BtOk, Qt::LeftButton);
        });
        program.window = std::make_unique<TFormMain>(QStringList{PathToQString(program.folder->dataBase)});
        program.window->show();
        program.window->FormActivate();
        dialogs.VerifyAllAnswered();
        Settle();
    }
    return *program.window;
}

const char* const kPanelButtons[] = {"BtToday", "BtTransactions", "BtCalendar", "", "",
                                     "",        "BtScheduler",    "BtEvents"};

// The panel's tool button clicked as the user clicks it.
void SwitchTo(TFormMain& window, int panel) {
    window.Action(kPanelButtons[panel])->trigger();
}

// When an action began: the wall clock, and the user-interface thread's processor time, which
// a busy machine does not stretch as it stretches the wall clock.
struct Start {
    std::chrono::steady_clock::time_point wall;
    double cpu = 0;
};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Start Now() {
    return {std::chrono::steady_clock::now(), ThreadSeconds()};
}

void Report(benchmark::State& state, const Start& start, bool painted) {
    const auto took = std::chrono::steady_clock::now() - start.wall;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    state.counters["thread_ms"] += (ThreadSeconds() - start.cpu) * 1000;
    if (Current().openFailed)
        state.SkipWithError("the data base did not open as a user opens it");
    else if (!painted)
        state.SkipWithError("the widget did not paint");
}

// The counter of each run as an average over its iterations.
void AverageThreadTime(benchmark::State& state) {
    state.counters["thread_ms"] =
        benchmark::Counter(state.counters["thread_ms"], benchmark::Counter::kAvgIterations);
}

// From the Transactions panel to the panel of the argument (to the Overview and back for the
// Transactions panel itself); only the switch to that panel is timed.
void BM_SwitchPanel(benchmark::State& state) {
    TFormMain& window = Started(state.range(0));
    const int panel = static_cast<int>(state.range(1));
    const int from = panel == 1 ? 0 : 1;
    for (auto _ : state) {
        SwitchTo(window, from);
        Settle();
        paints->Watch(window.PanelHost(panel));
        const Start start = Now();
        SwitchTo(window, panel);
        Report(state, start, UntilPainted());
    }
    SwitchTo(window, 1);
    Settle();
    AverageThreadTime(state);
}

// The first switch to a panel after the program has opened its file, when the panel's widgets are
// polished, laid out and painted for the first time; the program is started anew for each.
void BM_FirstSwitchPanel(benchmark::State& state) {
    const int panel = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Current().transactions = -1;
        TFormMain& window = Started(state.range(0));
        paints->Watch(window.PanelHost(panel));
        const Start start = Now();
        SwitchTo(window, panel);
        Report(state, start, UntilPainted());
    }
    Current().transactions = -1;
    AverageThreadTime(state);
}

// The month again, as the next benchmark expects the panel, and the thread time of the runs.
void BackToTheMonth(TTransactionsViewFrame& panel, benchmark::State& state) {
    panel.FrameTransactionsFilters1->DateFrame1->BtMonthClick();
    Settle();
    AverageThreadTime(state);
}

// Alternately forward and back by one interval of the Transactions panel's period, with the
// interval the argument names (0 month, 1 year), as Alt+Right and Alt+Left do.
void BM_PeriodStep(benchmark::State& state) {
    TFormMain& window = Started(state.range(0));
    SwitchTo(window, 1);
    TTransactionsViewFrame& panel = TransactionsPanel(window);
    TDateFrame& period = *panel.FrameTransactionsFilters1->DateFrame1;
    if (state.range(1) == 0)
        period.BtMonthClick();
    else
        period.BtYearClick();
    Settle();
    const QWidget* shown = panel.TransactionsFrame1->Tree().viewport();
    bool back = true;
    for (auto _ : state) {
        paints->Watch(shown);
        const Start start = Now();
        window.ActionButtonClick(back ? 5 : 6);
        Report(state, start, UntilPainted());
        back = !back;
        Settle();
    }
    state.counters["rows"] = static_cast<double>(panel.TransactionsFrame1->Tree().Nodes().NodeCount());
    BackToTheMonth(panel, state);
}

// The Transactions panel with a year in the register and every row open, as a user scrolling
// through it has them.
TTransactionsViewFrame& ShowTheWholeYear(TFormMain& window) {
    SwitchTo(window, 1);
    TTransactionsViewFrame& panel = TransactionsPanel(window);
    panel.FrameTransactionsFilters1->DateFrame1->BtYearClick();
    Settle();
    panel.TransactionsFrame1->findChild<QAction*>(QStringLiteral("BtExpandAll"))->trigger();
    Settle();
    return panel;
}

// A click on a column header of the register, which sorts by it or turns the order round.
void BM_SortColumn(benchmark::State& state) {
    TFormMain& window = Started(state.range(0));
    TTransactionsViewFrame& panel = ShowTheWholeYear(window);
    TVirtualDrawTree& tree = panel.TransactionsFrame1->Tree();
    QHeaderView& header = *tree.header();
    const int section = header.logicalIndexAt(header.sectionViewportPosition(header.logicalIndex(1)) + 4);
    const QPoint click(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                       header.height() / 2);
    for (auto _ : state) {
        paints->Watch(tree.viewport());
        const Start start = Now();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, click);
        Report(state, start, UntilPainted());
        Settle();
    }
    BackToTheMonth(panel, state);
}

// Five notches of the mouse wheel over the register of a year, each one an event of its own as
// the wheel sends them; down, then up again on the next iteration.
void BM_WheelScroll(benchmark::State& state) {
    TFormMain& window = Started(state.range(0));
    TTransactionsViewFrame& panel = ShowTheWholeYear(window);
    TVirtualDrawTree& tree = panel.TransactionsFrame1->Tree();
    QWidget* viewport = tree.viewport();
    const QPoint at = viewport->rect().center();
    int direction = 1; // 1 down, -1 up
    for (auto _ : state) {
        paints->Watch(viewport);
        const Start start = Now();
        for (int notch = 0; notch < 5; ++notch) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * -direction),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        Report(state, start, UntilPainted());
        direction = -direction;
        Settle();
    }
    state.counters["rows"] = static_cast<double>(tree.Nodes().NodeCount());
    state.counters["scroll"] = tree.verticalScrollBar()->maximum();
    BackToTheMonth(panel, state);
}

// The Add command of the Transactions panel up to the painted editor, which is then cancelled.
void BM_OpenTransactionEditor(benchmark::State& state) {
    TFormMain& window = Started(state.range(0));
    SwitchTo(window, 1);
    Settle();
    for (auto _ : state) {
        TTestResponder dialogs(
            [&state](const QString& failure) { state.SkipWithError(failure.toStdString().c_str()); });
        Start start;
        dialogs.ExpectModal(QStringLiteral("FormTransaction"), [&](QDialog& form) {
            paints->Watch(&form);
            Report(state, start, form.isVisible() && UntilPainted());
            form.reject();
        });
        start = Now();
        window.ActionButtonClick(1);
        Settle();
    }
    AverageThreadTime(state);
}

constexpr std::int64_t kSizes[] = {5, 100'000, 1'000'000};

// Every size of data base with each of the second values.
void EverySizeWith(benchmark::internal::Benchmark* bench, std::initializer_list<std::int64_t> seconds) {
    for (const std::int64_t size : kSizes)
        for (const std::int64_t second : seconds)
            bench->Args({size, second});
}

void PanelArguments(benchmark::internal::Benchmark* bench) {
    EverySizeWith(bench, {0, 1, 2, 6, 7});
    bench->ArgNames({"transactions", "panel"});
}

void FirstPanelArguments(benchmark::internal::Benchmark* bench) {
    EverySizeWith(bench, {0, 2, 6, 7});
    bench->ArgNames({"transactions", "panel"});
}

void IntervalArguments(benchmark::internal::Benchmark* bench) {
    EverySizeWith(bench, {0, 1});
    bench->ArgNames({"transactions", "year"});
}

void EverySize(benchmark::internal::Benchmark* bench) {
    for (const std::int64_t size : kSizes)
        bench->Arg(size);
}

// Each case is timed by the benchmark itself, until the window has painted it.
void UntilPainted(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SwitchPanel)->Apply(PanelArguments)->Apply(UntilPainted)->Iterations(10);
BENCHMARK(BM_FirstSwitchPanel)->Apply(FirstPanelArguments)->Apply(UntilPainted)->Iterations(3);
BENCHMARK(BM_PeriodStep)->Apply(IntervalArguments)->Apply(UntilPainted)->Iterations(10);
BENCHMARK(BM_SortColumn)->Apply(EverySize)->Apply(UntilPainted)->Iterations(10);
BENCHMARK(BM_WheelScroll)->Arg(100'000)->Arg(1'000'000)->Apply(UntilPainted)->Iterations(10);
BENCHMARK(BM_OpenTransactionEditor)->Apply(EverySize)->Apply(UntilPainted)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PaintWatch watch;
    paints = &watch;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and its data base go before the application object does.
    Current() = {};
    FreeSettings();
    paints = nullptr;
    return 0;
}
