#include "StatementCommit.h"

#include <map>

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
    // Only the paths that a checked candidate names are created.
    std::set<uint64_t> used;
    for (const TImportCandidate& candidate : candidates) {
        if (!candidate.selected) continue;
        const tavix::TTransaction& t = candidate.transaction;
        for (const uint64_t id : {t.category, t.familyMember, t.payee, t.project})
            if (TPendingPaths::IsStandIn(id)) used.insert(id);
        for (const uint64_t tag : t.tags)
            if (TPendingPaths::IsStandIn(tag)) used.insert(tag);
    }
    paths.Commit(used);

    // Whole transactions first, then the split transactions in the order of their groups.
    std::map<uint64_t, std::vector<tavix::TTransaction>> splits;
    for (TImportCandidate& candidate : candidates) {
        if (!candidate.selected) continue;
        tavix::TTransaction t = candidate.transaction;
        paths.Apply(t);
        if (t.splitId == 0) {
            if (db.AddTransaction(t) != 0) ++result.added;
        } else {
            splits[t.splitId].push_back(std::move(t));
        }
    }
    for (auto& [group, parts] : splits) {
        tavix::TSplit split;
        split.date = parts.back().date;
        split.status = parts.back().status;
        for (tavix::TTransaction& part : parts)
            part.splitId = 0;
        const std::size_t count = parts.size();
        split.parts = std::move(parts);
        if (db.AddSplit(split)) result.added += count;
    }
    return result;
}

} // namespace ExportUtils
