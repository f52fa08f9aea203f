#pragma once

// A Transactions window's edits as a test drives them: the register's editor stand-in that stores
// a changed transaction, and opening a row in it from the list as a user would.

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "RegisterServices.h"
#include "Transaction.h"
#include "VirtualTree.h"

#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// Stores the transaction `id` as `change` leaves it; false when there is none or the store refuses.
inline bool StoreChangedTransaction(TDataBase& db, std::uint64_t id,
                                    const std::function<void(tavix::TTransaction&)>& change) {
    const auto* stored = static_cast<const tavix::TTransaction*>(db.FindEntry(id, tavix::kTableTransactions));
    if (stored == nullptr) return false;
    auto changed = std::make_unique<tavix::TTransaction>(*stored);
    changed->GetStrings(db);
    change(*changed);
    return db.StoreEntry(changed);
}

// The editor the register calls for a row: it changes the stored transaction as the user's OK
// would and answers its id, or 0 (cancelled) when the row names no stored transaction.
inline TRegisterServices StoringEditor(TDataBase& db, std::function<void(tavix::TTransaction&)> change) {
    TRegisterServices services;
    services.entryEditor =
        [&db, change = std::move(change)](QWidget*, const TRegisterNewEntry& entry) -> std::uint64_t {
        if (db.FindEntry(entry.sourceId, tavix::kTableTransactions) == nullptr) return 0;
        EXPECT_TRUE(StoreChangedTransaction(db, entry.sourceId, change));
        return entry.sourceId;
    };
    return services;
}

// Focuses `row` and presses Return, as a user opens a row in the editor.
inline void OpenRowInEditor(TVirtualDrawTree& tree, TVTNode* row) {
    tree.FocusNode(row);
    Settle();
    QTest::keyClick(&tree, Qt::Key_Return);
    Settle();
}
