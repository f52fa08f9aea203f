/*
 * Spreads one filter record over the positional arguments of two data base queries, with the
 * caller's vector passed on for the rows.
 */
#include "RegisterQueries.h"

#include "DataBase.h"

void QueryRegisterTransactions(TDataBase& db, std::uint64_t displayCurrency, const TRegisterQuery& query,
                               std::vector<tavix::TTransaction>& result) {
    // The currency is passed as the address of this function's own copy, which is valid only until
    // the return.
    db.QueryTransactions(&result, &displayCurrency, query.from, query.to, query.accounts, query.categories,
                         query.familyMembers, query.payees, query.projects, query.tags, query.favouriteOn,
                         query.favouriteWanted, query.statusOn, query.status, query.keepPendingEarlier, 0, 0);
}

void QueryRegisterScheduled(TDataBase& db, std::uint64_t displayCurrency, const TRegisterQuery& query,
                            std::vector<tavix::TTransaction>& result) {
    // Drops rows of an earlier call, so a vector may be reused.
    result.clear();
    // The record's from, to and keepPendingEarlier have no effect here.
    db.QueryScheduledTransactions(&result, &displayCurrency, query.accounts, query.categories,
                                  query.familyMembers, query.payees, query.projects, query.tags,
                                  query.favouriteOn, query.favouriteWanted, query.statusOn, query.status,
                                  query.activityOn, query.activeWanted);
}
