#pragma once

// Lists what the administrator would see, whoever is logged in, and puts the user back after: for
// checks that must weigh entries hidden from the user before he changes anything.

#include "TavixDB.h"

#include <cstdint>

class AllEntriesView {
public:
    explicit AllEntriesView(tavix::TTavixDB& db) : db_(db), user_(db.currentUser) { db_.currentUser = 0; }
    ~AllEntriesView() { db_.currentUser = user_; }
    AllEntriesView(const AllEntriesView&) = delete;
    AllEntriesView& operator=(const AllEntriesView&) = delete;

private:
    tavix::TTavixDB& db_;
    std::uint64_t user_;
};
