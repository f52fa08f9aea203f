#pragma once
// The stored transactions as the transactions query reads them: dense lists of what its filter,
// its hidden test and its net amounts need, one row per transaction the user is shown, in date-
// then-id order, and again in id order for the rows before a period, which add to its opening
// balance in the order the store lists them. A large store no longer fits the cache, and each
// stored transaction spans several cache lines: a query read them all in id order and then sorted
// what stayed by date. The lists follow the rows the store changed since the last query (each
// row taken out and put in again at its place), and are made again from the store when the user
// changed, the store was loaded or cleared, or too many rows changed for that to pay.
#include <cstdint>
#include <memory>
#include <vector>

namespace tavix {

class TTransaction;
// The places given to the ids so far (see QueryIndex.cpp).
struct TQueryIndexPlaces;

struct TQueryIndex {
    // What the opening balance needs of a row and what a row is made from, 48 bytes. Accounts
    // and references are places in accountIds and referenceIds: a query works out once for each
    // place what it makes of that id.
    struct Earlier {
        double amountOut = 0;
        double amountIn = 0;
        int32_t date = 0;
        uint32_t source = 0;
        uint32_t target = 0;
        // category, family member, payee, project
        uint32_t references[4] = {0, 0, 0, 0};
        uint8_t status = 0;
        uint8_t favourite = 0;
        uint8_t withLoan = 0;
    };

    // A row in date order: the same and where it comes from; 64 bytes, one cache line, and on one:
    // the rows are written at scattered places when the index is made, and a row across two lines
    // cost two misses there.
    struct alignas(64) Row : Earlier {
        const TTransaction* entry = nullptr;
        uint64_t id = 0;
    };

    // By date, then id.
    std::vector<Row> rows;
    // The same rows by id, and their ids: the opening balance reads only the first.
    std::vector<Earlier> byId;
    std::vector<uint64_t> ids;
    // The ids behind the places; place 0 is id 0. A place stays when its last row goes.
    std::vector<uint64_t> accountIds;
    std::vector<uint64_t> referenceIds;
    std::shared_ptr<TQueryIndexPlaces> places;

    // What the list was made from: the table's version and the user logged in.
    bool made = false;
    uint64_t tableVersion = 0;
    uint64_t user = 0;
};

} // namespace tavix
