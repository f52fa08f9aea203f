#pragma once
// The two kinds of suggestion threads. A load builds the process-wide suggestion lists from a
// snapshot that the user-interface thread took; a search answers one request from those lists.
// Both run detached below normal priority and hold one process-wide lock for their whole run;
// neither touches the live data base. An answer goes to a callback after the lock is released, so
// nothing waits for the user-interface thread while holding it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SuggestionLists.h"

class SuggestionThreads {
public:
    using LoadedCallback = std::function<void()>;
    using AnswerCallback = std::function<void(int32_t requestNumber, std::vector<SuggestionItem> results)>;

    // Marks the lists as not loaded at once (a search that starts before the load has them gets
    // no answer) and starts the load.
    static void StartLoad(std::shared_ptr<const HistorySnapshot> snapshot, LoadedCallback loaded);
    // Answers only while a complete load is in place; otherwise the request is dropped.
    static void StartSearch(SuggestionRequest request, AnswerCallback answer);

    // Waits until no suggestion thread runs: for tests, benchmarks and the end of the program.
    static void WaitUntilIdle();
    static bool IsLoaded();
};
