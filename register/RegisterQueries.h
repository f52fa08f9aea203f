#pragma once

// The register's calls of the domain data base's queries, through one record of named fields, so
// that the way the data base takes its arguments is known in this one place.

#include "ADate.h"
#include "TavixDB.h"

#include <cstdint>
#include <vector>

class TDataBase;

struct TRegisterQuery {
    tavix::ADate from;
    tavix::ADate to;
    tavix::TIdSet accounts; // empty: all
    tavix::TIdList categories;
    tavix::TIdList familyMembers;
    tavix::TIdList payees;
    tavix::TIdList projects;
    tavix::TIdList tags;
    bool favouriteOn = false;
    bool favouriteWanted = false;
    bool statusOn = false;
    std::uint8_t status = 0;
    // With date rows: also the uncleared entries before the period, for the awaiting-approval row.
    bool keepPendingEarlier = false;
    // Scheduled transactions only.
    bool activityOn = false;
    bool activeWanted = false;
};

void QueryRegisterTransactions(TDataBase& db, std::uint64_t displayCurrency, const TRegisterQuery& query,
                               std::vector<tavix::TTransaction>& result);
void QueryRegisterScheduled(TDataBase& db, std::uint64_t displayCurrency, const TRegisterQuery& query,
                            std::vector<tavix::TTransaction>& result);
