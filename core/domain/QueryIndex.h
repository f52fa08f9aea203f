#pragma once
// The stored transactions as the transactions query reads them: dense lists of what its filter,
// its hidden test and its net amounts need, one row per transaction the user is shown, in date-
// then-id order, and again in id order for the rows before a period, which add to its opening
// balance in the order the store lists them. A large store no longer fits the cache, and each
// stored transaction spans several cache lines: a query read them all in id order and then sorted
// what stayed by date. The lists are made again from the store when the transactions' table or
// the user has changed since they were made.
#include <cstdint>
#include <vector>

namespace tavix {

class TTransaction;

struct TQueryIndex {
    // 56 bytes. Accounts and references are places in accountIds and referenceIds: a query works
    // out once for each place what it makes of that id.
    struct Row {
        const TTransaction* entry = nullptr;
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

    // What the opening balance needs of a row, 48 bytes.
    struct Earlier {
        double amountOut = 0;
        double amountIn = 0;
        int32_t date = 0;
        uint32_t source = 0;
        uint32_t target = 0;
        uint32_t references[4] = {0, 0, 0, 0};
        uint8_t status = 0;
        uint8_t withLoan = 0;
    };

    // By date, then id.
    std::vector<Row> rows;
    // The same rows by id.
    std::vector<Earlier> byId;
    // The ids behind the places; place 0 is id 0.
    std::vector<uint64_t> accountIds;
    std::vector<uint64_t> referenceIds;

    // What the list was made from: the table's version and the user logged in.
    bool made = false;
    uint64_t tableVersion = 0;
    uint64_t user = 0;
};

} // namespace tavix
