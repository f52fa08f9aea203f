#pragma once

// The data the register benchmarks share: a generated data base per size with the query of its
// whole stretch and the query's copies, made on first use and kept for every benchmark.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneratedDataBase.h"
#include "ViewQueries.h"

namespace benchfixture {

struct TGeneratedRegister {
    std::unique_ptr<TDataBase> db = std::make_unique<TDataBase>();
    // Copies that hold their texts, for the benchmarks that change them as an edit would.
    std::vector<tavix::TTransaction> entries;
    tavix::TTransactionQuery query;
};

inline TGeneratedRegister& GeneratedRegister(const std::string& name, std::int64_t transactions) {
    static std::map<std::int64_t, std::unique_ptr<TGeneratedRegister>> made;
    auto& slot = made[transactions];
    if (!slot) {
        slot = std::make_unique<TGeneratedRegister>();
        TDataBase& db = *slot->db;
        if (!FillGenerated(db, name, transactions)) return *slot;
        slot->query.firstDay = db.GetFirstTransactionDate();
        slot->query.lastDay = tavix::ADate::Today();
        db.QueryTransactions(slot->entries, db.defaultCurrency, slot->query);
    }
    return *slot;
}

} // namespace benchfixture
