#include "SuggestionThreads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Process-wide state, created on first use and never destroyed, so that a detached thread still
// running at the end of the program never meets a destroyed lock or list.
struct SharedState {
    std::mutex historyLock;
    std::atomic<bool> loaded{false};
    SuggestionLists lists; // guarded by historyLock

    std::mutex runningLock;
    std::condition_variable idle;
    int running = 0;
};

SharedState& State() {
    static SharedState* state = new SharedState();
    return *state;
}

// Lowers the calling thread's priority: nice values are per thread on Linux.
void LowerPriority(int steps) {
    const pid_t thread = static_cast<pid_t>(gettid());
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), current + steps);
}

void RunDetached(int prioritySteps, std::function<void()> work) {
    SharedState& state = State();
    {
        std::lock_guard<std::mutex> guard(state.runningLock);
        ++state.running;
    }
    std::thread([prioritySteps, work = std::move(work)]() {
        LowerPriority(prioritySteps);
        // A failure ends the thread quietly, as the lists keep their loaded state.
        try {
            work();
        } catch (const std::exception&) {
        }
        SharedState& shared = State();
        std::lock_guard<std::mutex> guard(shared.runningLock);
        if (--shared.running == 0) shared.idle.notify_all();
    }).detach();
}

} // namespace

void SuggestionThreads::StartLoad(std::shared_ptr<const HistorySnapshot> snapshot, LoadedCallback loaded) {
    State().loaded.store(false);
    RunDetached(1, [snapshot = std::move(snapshot), loaded = std::move(loaded)]() {
        SharedState& state = State();
        {
            std::lock_guard<std::mutex> guard(state.historyLock);
            SuggestionLists lists;
            BuildSuggestionLists(*snapshot, lists);
            state.lists = std::move(lists);
            state.loaded.store(true);
        }
        if (loaded) loaded();
    });
}

void SuggestionThreads::StartSearch(SuggestionRequest request, AnswerCallback answer) {
    RunDetached(2, [request = std::move(request), answer = std::move(answer)]() {
        SharedState& state = State();
        std::vector<SuggestionItem> results;
        {
            std::lock_guard<std::mutex> guard(state.historyLock);
            if (!state.loaded.load()) return;
            results = SearchSuggestions(state.lists, request);
        }
        if (answer) answer(request.requestNumber, std::move(results));
    });
}

void SuggestionThreads::WaitUntilIdle() {
    SharedState& state = State();
    std::unique_lock<std::mutex> guard(state.runningLock);
    state.idle.wait(guard, [&] { return state.running == 0; });
}

bool SuggestionThreads::IsLoaded() {
    return State().loaded.load();
}
