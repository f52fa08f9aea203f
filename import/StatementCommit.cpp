#include "StatementCommit.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "UndoStepScope.h"

namespace ExportUtils {

TCommitResult CommitCandidates(tavix::TTavixDB& db, TPendingPaths& paths,
                               std::vector<TImportCandidate>& candidates,
                               const std::vector<std::pair<uint64_t, std::u16string>>& alwaysCreate) {
    TCommitResult result;
    result.candidates = candidates.size();
    tavix::UndoStepScope step(db, tavix::TCoreDB::kUndoKindImport);
    for (const auto& [kind, path] : alwaysCreate)
        FindOrCreateCategory(kind, path, u":", true, db);
    // What the user may not file is left out before anything is created for it, as the register
    // would refuse it: a closed path, a closed account, or a reference read-only for him.
    const auto refused = [&db](const tavix::TTransaction& t) {
        return TPendingPaths::NamesClosedPath(t) || !db.MayEnterInAccounts(t) || db.IsEntryReadOnly(t) ||
               db.IsEntryHidden(t);
    };
    std::vector<bool> filed(candidates.size(), false);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // A statement's balance is no money that moved: it is never booked.
        if (!candidates[i].selected || candidates[i].balanceNamed) continue;
        filed[i] = !refused(candidates[i].transaction);
    }
    // A split goes in whole or not at all: its parts share one total.
    std::set<uint64_t> closedSplits;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].selected && !filed[i] && candidates[i].transaction.splitId != 0)
            closedSplits.insert(candidates[i].transaction.splitId);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].selected || candidates[i].balanceNamed) continue;
        if (closedSplits.contains(candidates[i].transaction.splitId)) filed[i] = false;
        if (!filed[i]) result.refusedRows.push_back(i);
    }
    // Only the paths that a filed candidate names are created.
    std::set<uint64_t> used;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!filed[i]) continue;
        const tavix::TTransaction& t = candidates[i].transaction;
        for (const uint64_t id : {t.category, t.familyMember, t.payee, t.project})
            if (TPendingPaths::IsStandIn(id)) used.insert(id);
        for (const uint64_t tag : t.tags)
            if (TPendingPaths::IsStandIn(tag)) used.insert(tag);
    }
    paths.Commit(used);

    // Whole transactions first, then the split transactions in the order of their groups.
    std::map<uint64_t, std::vector<tavix::TTransaction>> splits;
    std::map<uint64_t, std::u16string> memos;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!filed[i]) continue;
        tavix::TTransaction t = candidates[i].transaction;
        paths.Apply(t);
        // A path that turned out closed when it was to be created.
        if (TPendingPaths::NamesClosedPath(t)) {
            result.refusedRows.insert(
                std::upper_bound(result.refusedRows.begin(), result.refusedRows.end(), i), i);
            continue;
        }
        if (t.splitId == 0) {
            if (db.AddTransaction(t) != 0) ++result.added;
        } else {
            if (std::u16string& memo = memos[t.splitId]; memo.empty()) memo = candidates[i].splitMemo;
            splits[t.splitId].push_back(std::move(t));
        }
    }
    result.refused = result.refusedRows.size();
    for (auto& [group, parts] : splits) {
        tavix::TSplit split;
        split.date = parts.back().date;
        split.status = parts.back().status;
        // The split's memo, which the export writes and the duplicate test finds there.
        split.description = std::move(memos[group]);
        for (tavix::TTransaction& part : parts)
            part.splitId = 0;
        const std::size_t count = parts.size();
        split.parts = std::move(parts);
        if (db.AddSplit(split)) result.added += count;
    }
    return result;
}

} // namespace ExportUtils
