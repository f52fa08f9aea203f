#pragma once
// A plain user's import of another data-base file takes only what he may see and change. Merged
// record by record like a synchronisation, the file would overwrite entries hidden or read-only
// for him (or open them to him by their flags), book into accounts and categories closed to him,
// and add entries he could neither see nor take out again.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CoreDB.h"

namespace tavix {

class TImportRightsOfUser {
public:
    // Before the import: every entry of this store, of which those closed to the user logged in
    // (and the texts they hold) stay as they are.
    void NoteLocal(const TCoreDB& store, const std::vector<TBaseEntry*>& entries);
    // While the file's records are checked, before any is taken in: each record, with its entry
    // when it is one.
    void NoteIncoming(const THeader& header, const TBaseEntry* entry);
    // After the last record: which ones the import leaves out. An entry is left out when this
    // store's version is closed to the user, or when, as it would stand after the import, it is
    // hidden or read-only for him, books into or hangs below an entry closed to him, names a text
    // of one, or refers to a new entry that is left out. A text goes with the entries that hold it.
    void Decide(const TCoreDB& store);
    bool Takes(const THeader& header) const { return dropped_.count(header.id) == 0; }

private:
    using TFind = std::function<const TBaseEntry*(uint64_t)>;
    bool OwnClosed(const THeader& header) const;
    // `lost` answers whether a reference names a new entry that is left out.
    bool Closed(const TBaseEntry& entry, const TFind& find, const std::function<bool(uint64_t)>& lost) const;
    bool CategoryClosed(uint64_t id, const TFind& find, const std::function<bool(uint64_t)>& lost) const;
    bool AccountClosed(uint64_t id, const TFind& find, const std::function<bool(uint64_t)>& lost) const;

    uint64_t user_ = 0;
    std::unordered_set<uint64_t> closedHere_;
    std::unordered_set<uint64_t> closedTexts_;
    std::unordered_map<uint64_t, std::unique_ptr<TBaseEntry>> incoming_;
    std::vector<uint64_t> incomingTexts_;
    std::unordered_set<uint64_t> dropped_;
};

} // namespace tavix
