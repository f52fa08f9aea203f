#pragma once

// A Transactions window's edits as a test drives them: the register's editor stand-ins that store
// a changed or a new transaction, the window opened around a step, and opening, adding or copying
// from a row of the list as a user would.

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "RegisterServices.h"
#include "Transaction.h"
#include "Transactionstreeutils.h"
#include "TreeRows.h"
#include "UnitTransactionsForm.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QDialog>
#include <QKeySequence>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Undo of a delete, its Redo and Undo again, each with whether the deleted entry is back after it.
struct TUndoStep {
    const char* name;
    std::function<void()> run;
    bool back;
};
inline std::vector<TUndoStep> UndoRedoOfADelete(TDataBase& db) {
    return {{"Undo of the delete", [&db] { db.Undo(); }, true},
            {"Redo of the delete", [&db] { db.Redo(); }, false},
            {"Undo again", [&db] { db.Undo(); }, true}};
}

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

// The editor the register calls for Add and Copy: it stores a new transaction as the user's OK
// would, a copy of the copied one or one on the entry's own fields, dated as the register asks and
// as `change` leaves it; `added` takes its id.
inline TRegisterServices AddingEditor(TDataBase& db, std::function<void(tavix::TTransaction&)> change,
                                      std::uint64_t& added) {
    TRegisterServices services;
    services.entryEditor =
        [&db, &added, change = std::move(change)](QWidget*, const TRegisterNewEntry& entry) -> std::uint64_t {
        tavix::TTransaction made;
        if (entry.copy && entry.sourceId != 0) {
            const auto* stored = static_cast<const tavix::TTransaction*>(
                db.FindEntry(entry.sourceId, tavix::kTableTransactions));
            if (stored == nullptr) return 0;
            made = *stored;
            made.GetStrings(db);
        } else {
            made.sourceAccount = entry.withdrawAccount;
            made.targetAccount = entry.targetAccount;
            made.category = entry.category;
        }
        made.date = entry.date;
        change(made);
        added = db.AddTransaction(made);
        return added;
    };
    return services;
}

// Opens a Transactions window by `open`, `responder` taking it, runs `step` on its list and closes
// it: the window must open, and `step` run to its end.
inline void InTransactionsWindow(TTestResponder& responder, const std::function<void()>& open,
                                 const std::function<void(TVirtualDrawTree&)>& step) {
    bool done = false;
    responder.ExpectModal(QStringLiteral("FormTransactions"), [&](QDialog& dialog) {
        Settle();
        ASSERT_NO_FATAL_FAILURE(step(static_cast<TFormTransactions&>(dialog).TransactionsFrame1->Tree()));
        done = true;
        dialog.reject();
    });
    open();
    Settle();
    EXPECT_TRUE(done);
}

// Focuses `row` and presses Return, as a user opens a row in the editor.
inline void OpenRowInEditor(TVirtualDrawTree& tree, TVTNode* row) {
    tree.FocusNode(row);
    Settle();
    QTest::keyClick(&tree, Qt::Key_Return);
    Settle();
}

// Focuses the row of the transaction `from` and presses `keys` (Add or Copy) as a user would, the
// editor standing in as AddingEditor does with `added`. The list then shows every row it showed
// and, when `shown`, the new transaction, and no other row.
inline void AddFromRowAndExpectList(TDataBase& db, TVirtualDrawTree& tree, std::uint64_t from,
                                    const QKeySequence& keys, const std::uint64_t& added, bool shown) {
    const std::set<std::uint64_t> before = KeysBelow(tree.Nodes().Root(), VTUtils::kRowEntry);
    ASSERT_TRUE(before.contains(from));
    tree.FocusNode(FindRowBelow(tree.Nodes().Root(), VTUtils::kRowEntry, from));
    Settle();
    QTest::keySequence(&tree, keys);
    Settle();
    ASSERT_NE(added, 0u);
    ASSERT_NE(db.FindEntry(added, tavix::kTableTransactions), nullptr);
    std::set<std::uint64_t> expected = before;
    if (shown) expected.insert(added);
    EXPECT_EQ(KeysBelow(tree.Nodes().Root(), VTUtils::kRowEntry), expected);
}
