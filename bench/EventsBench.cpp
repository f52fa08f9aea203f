// The events list over 10,000 events and 1,000 monthly scheduled events, shown a year by day with
// every day's row: a full rebuild (query and rows), the rebuild after one event changed, and the
// rows alone from a list already queried.

#include "GeneratedDataBase.h"

#include "DataBase.h"
#include "EventRows.h"
#include "Messages.h"
#include "UnitEventsFrame.h"
#include "ViewQueries.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace tavix;

constexpr int kEvents = 10000;
constexpr int kSchedules = 1000;

struct EventsList {
    TDataBase* db = nullptr;
    ADate first;
    ADate last;
    std::vector<std::uint64_t> ids;
    std::unique_ptr<TMessageReceiver> owner;
    std::unique_ptr<TEventsFrame> frame;
};

EventsList& List() {
    static EventsList* list = [] {
        auto* made = new EventsList;
        ReleaseDataBaseHolder();
        made->db = CreateDataBaseHolder();
        TDataBase& db = *made->db;
        const ADate today = ADate::Today();
        made->first = ADate{today.count - 182};
        made->last = ADate{today.count + 182};
        std::mt19937 random(7);
        std::vector<std::uint64_t> kinds;
        for (int i = 0; i < 12; ++i) {
            auto category = std::make_unique<TCategory>();
            category->parentId = kRootEvents;
            category->name = u"Kind " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            kinds.push_back(db.AddEntry(category, NewEntryId()));
        }
        std::uniform_int_distribution<int> day(made->first.count, made->last.count);
        for (int i = 0; i < kEvents; ++i) {
            TEvent event;
            event.date = event.secondDate = ADate{day(random)};
            event.title = u"Event " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
            event.task = i % 5 < 3 ? 1 : 0;
            event.status = event.date < today ? kTaskCompleted : kTaskInProgress;
            event.priority = static_cast<std::uint8_t>(i % 5);
            event.category = kinds[static_cast<std::size_t>(i) % kinds.size()];
            made->ids.push_back(db.AddEvent(event));
        }
        for (int i = 0; i < kSchedules; ++i) {
            TScheduledEvent schedule;
            schedule.title = u"Monthly";
            schedule.task = 0;
            schedule.category = kinds[static_cast<std::size_t>(i) % kinds.size()];
            schedule.recurrence.kind = TRecurrence::kMonthly;
            schedule.recurrence.number = static_cast<std::uint16_t>(1 + i % 28);
            schedule.recurrence.startDate = ADate{today.count + 1};
            (void)db.AddScheduledEvent(schedule);
        }
        made->owner =
            std::make_unique<TMessageReceiver>([](unsigned, std::int64_t, std::int64_t) { return 0; });
        made->frame = std::make_unique<TEventsFrame>();
        made->frame->resize(1000, 700);
        made->frame->Initialize(made->owner->Handle(), "EventsBench", {});
        made->frame->Localize();
        made->frame->SetKindGrouping(false, true);
        made->frame->SetDayNodeOptions(true, false);
        made->frame->show();
        return made;
    }();
    return *list;
}

void ShowYear(EventsList& list) {
    list.frame->ShowEvents(false, 0, list.first, list.last);
}

// The list filled from nothing: the query, every row and the sort.
void BM_EventsListRebuild(benchmark::State& state) {
    EventsList& list = List();
    for (auto _ : state) {
        list.frame->EventsTree->Nodes().Clear();
        ShowYear(list);
    }
    state.counters["rows"] = static_cast<double>(list.frame->EventsTree->Nodes().NodeCount());
}
BENCHMARK(BM_EventsListRebuild)->Unit(benchmark::kMillisecond);

// What a refresh after one edit costs: one event renamed, the list filled again in place.
void BM_EventsListAfterOneChange(benchmark::State& state) {
    EventsList& list = List();
    ShowYear(list);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint64_t id = list.ids[next++ % list.ids.size()];
        auto copy =
            std::make_unique<TEvent>(static_cast<const TEvent&>(*list.db->FindEntry(id, kTableEvents)));
        copy->GetStrings(*list.db);
        copy->title += u"!";
        benchmark::DoNotOptimize(list.db->StoreEntry(copy));
        state.ResumeTiming();
        ShowYear(list);
    }
}
BENCHMARK(BM_EventsListAfterOneChange)->Unit(benchmark::kMillisecond);

// The events of the shown year with the overdue tasks, as the list asks for them.
std::vector<TEvent> QueryYear(const EventsList& list) {
    std::vector<TEvent> result;
    TEventQuery query;
    query.firstDay = list.first;
    query.lastDay = list.last;
    query.keepOverdueTasks = true;
    list.db->QueryEvents(result, query);
    return result;
}

// The query alone, and the rows alone from its result, to tell the two costs apart.
void BM_EventsQuery(benchmark::State& state) {
    EventsList& list = List();
    for (auto _ : state) {
        const std::vector<TEvent> result = QueryYear(list);
        benchmark::DoNotOptimize(result.data());
        state.counters["events"] = static_cast<double>(result.size());
    }
}
BENCHMARK(BM_EventsQuery)->Unit(benchmark::kMillisecond);

void BM_EventRowsRefill(benchmark::State& state) {
    EventsList& list = List();
    const std::vector<TEvent> result = QueryYear(list);
    TVTNodeTree tree;
    LoadEventColumns("EventsBenchRows_1", tree);
    TEventRows rows;
    rows.Grouping = {.ByDay = true, .AllDays = true};
    rows.FirstDay = list.first;
    rows.LastDay = list.last;
    rows.Today = ADate::Today();
    for (auto _ : state)
        rows.FillTree(tree, *list.db, result);
}
BENCHMARK(BM_EventRowsRefill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchfixture::RunInApplication(argc, argv, [] {
        List().frame.reset();
        ReleaseDataBaseHolder();
    });
}
