#include "SuggestionThreads.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <mutex>

namespace {

struct SharedState {
    std::mutex listsLock;                         // held only to take or replace the pointer
    std::shared_ptr<const SuggestionLists> lists; // null while not loaded
    uint64_t lastLoad = 0;                        // the number of the latest load started
    // Last, so that it is gone first: its destructor waits for the work still queued or running,
    // which may still use the lists.
    QThreadPool pool;

    SharedState() {
        // A load and a search at once; more would only take cores from the rest of the desktop.
        pool.setMaxThreadCount(2);
        pool.setThreadPriority(QThread::LowPriority);
    }
};

SharedState& State() {
    static SharedState state;
    return state;
}

} // namespace

void SuggestionThreads::StartLoad(std::shared_ptr<const HistorySnapshot> snapshot, LoadedCallback loaded) {
    SharedState& state = State();
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> guard(state.listsLock);
        state.lists.reset();
        number = ++state.lastLoad;
    }
    state.pool.start([number, snapshot = std::move(snapshot), loaded = std::move(loaded)] {
        auto lists = std::make_shared<SuggestionLists>();
        try {
            BuildSuggestionLists(*snapshot, *lists);
        } catch (const std::exception&) {
            return; // the lists stay unloaded, and searches unanswered
        }
        SharedState& shared = State();
        {
            std::lock_guard<std::mutex> guard(shared.listsLock);
            if (number != shared.lastLoad) return; // a later load has taken its place
            shared.lists = std::move(lists);
        }
        if (loaded) loaded();
    });
}

QFuture<SuggestionThreads::Answer> SuggestionThreads::Search(SuggestionRequest request) {
    auto promise = std::make_shared<QPromise<Answer>>();
    QFuture<Answer> future = promise->future();
    promise->start();
    State().pool.start([promise, request = std::move(request)] {
        std::shared_ptr<const SuggestionLists> lists;
        {
            SharedState& shared = State();
            std::lock_guard<std::mutex> guard(shared.listsLock);
            lists = shared.lists;
        }
        Answer answer;
        try {
            if (lists) answer = SearchSuggestions(*lists, request);
        } catch (const std::exception&) {
            answer.reset();
        }
        promise->addResult(std::move(answer));
        promise->finish();
    });
    return future;
}

SuggestionThreads::Answer SuggestionThreads::SearchNow(const SuggestionRequest& request) {
    std::shared_ptr<const SuggestionLists> lists;
    {
        SharedState& shared = State();
        std::lock_guard<std::mutex> guard(shared.listsLock);
        lists = shared.lists;
    }
    if (!lists) return std::nullopt;
    try {
        return SearchSuggestions(*lists, request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SuggestionThreads::WaitUntilIdle() {
    State().pool.waitForDone();
}

bool SuggestionThreads::IsLoaded() {
    SharedState& state = State();
    std::lock_guard<std::mutex> guard(state.listsLock);
    return state.lists != nullptr;
}

TSuggestionSearch::TSuggestionSearch(Shown shown, QObject* parent)
    : QObject(parent), shown_(std::move(shown)) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &TSuggestionSearch::Finished);
}

void TSuggestionSearch::Request(SuggestionRequest request) {
    watched_ = request.requestNumber;
    // The watcher lets go of the earlier search: its answer, should it still come, is not shown.
    watcher_.setFuture(SuggestionThreads::Search(std::move(request)));
}

void TSuggestionSearch::Finished() {
    const QFuture<SuggestionThreads::Answer> future = watcher_.future();
    if (!future.isValid() || future.resultCount() == 0) return;
    const SuggestionThreads::Answer& answer = future.result();
    if (answer && shown_) shown_(watched_, *answer);
}
