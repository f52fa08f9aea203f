#pragma once
// Realistic data bases of a chosen size: accounts in several currencies, a category tree, payees,
// projects, family members and tags, years of transactions with texts and tags, schedules,
// budgets, loans and events. For benchmarks and for trying the program on large files.
#include <cstdint>
#include <filesystem>

#include "DataBase.h"

namespace tavix {

struct TGeneratorOptions {
    uint64_t transactions = 10000;
    uint32_t seed = 1;
};

// Fills the open data base. The same options give the same content; ids follow the clock.
void FillDataBase(TDataBase& db, const TGeneratorOptions& options);

// Makes a new data-base file of that content: the result of the first failing step, else of the save.
[[nodiscard]] DataBaseResult GenerateDataBaseFile(const std::filesystem::path& fileName,
                                                  const TGeneratorOptions& options);

} // namespace tavix
