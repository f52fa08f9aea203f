#pragma once
// The suggestion work that runs beside the user-interface thread. A load builds the suggestion
// lists from a snapshot that the user-interface thread took; a search answers one request from the
// lists in place when it starts. Both run on a small pool of threads of their own below normal
// priority, and neither touches the live data base. A search holds the lists it started with, so
// it never waits for a load, and a load that ends replaces them at once.
#include <QFutureWatcher>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "SuggestionLists.h"

class SuggestionThreads {
public:
    using LoadedCallback = std::function<void()>;
    // The results of one request; none when no complete load was in place as it started.
    using Answer = std::optional<std::vector<SuggestionItem>>;

    // Marks the lists as not loaded at once (a search that starts before the load has them gets
    // no answer) and starts the load; `loaded` is called on the load's thread once it is in place.
    // Of two loads, the later one's lists stay.
    static void StartLoad(std::shared_ptr<const HistorySnapshot> snapshot, LoadedCallback loaded);
    // The search's answer, once it is there.
    static QFuture<Answer> Search(SuggestionRequest request);
    // The same search on the calling thread, over the lists in place: for a key that must be
    // answered before the next one is handled.
    static Answer SearchNow(const SuggestionRequest& request);

    // Waits until no suggestion work runs: for tests, benchmarks and the end of the program.
    static void WaitUntilIdle();
    static bool IsLoaded();
};

// The searches of one field: each request takes the place of the one before, and only the latest
// request's answer is shown, by a queued call on the thread that owns this object.
class TSuggestionSearch : public QObject {
    Q_OBJECT

public:
    using Shown = std::function<void(int32_t requestNumber, const std::vector<SuggestionItem>& results)>;

    explicit TSuggestionSearch(Shown shown, QObject* parent = nullptr);

    void Request(SuggestionRequest request);

private:
    void Finished();

    Shown shown_;
    QFutureWatcher<SuggestionThreads::Answer> watcher_;
    int32_t watched_ = 0; // the request number of the search being watched
};
