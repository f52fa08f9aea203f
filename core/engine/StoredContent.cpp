#include "StoredContent.h"

#include <vector>

namespace tavix {
namespace {

// Takes down everything an entry would hand the store when stored: its body, then each text and
// child list in the order the entry puts them. Text ids are numbered as they come, so two copies
// with the same texts write the same body whatever ids they hold.
class TContentRecord final : public IEntryStore, public IOutputStream {
public:
    void Record(const TBaseEntry& entry) {
        const std::unique_ptr<TBaseEntry> copy = entry.Clone();
        copy->PutStrings(*this);
        copy->WriteBody(*this);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    uint64_t PutString(uint64_t, const std::u16string& text) override {
        Append(text.size());
        Write(text.data(), static_cast<int32_t>(text.size() * sizeof(char16_t)));
        return ++texts_;
    }
    std::u16string GetString(uint64_t) const override { return {}; }
    void DeleteString(uint64_t, bool) override {}
    bool ListChildren(uint64_t, int32_t, std::vector<TBaseEntry*>&) const override { return false; }
    bool ReplaceChildren(uint64_t, int32_t typeCode,
                         std::vector<std::unique_ptr<TBaseEntry>>& children) override {
        Append(typeCode);
        Append(children.size());
        for (const auto& child : children)
            if (child) Record(*child);
        children.clear();
        return true;
    }
    bool HasEntry(uint64_t, int) const override { return false; }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}
    uint8_t FirstDayOfWeek() const override { return 0; }

    int32_t Write(const void* buffer, int32_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), bytes, bytes + count);
        return count;
    }
    int64_t GetPosition() override { return static_cast<int64_t>(bytes_.size()); }
    bool Seek(int64_t) override { return false; }

private:
    template <typename Value> void Append(Value value) { Write(&value, sizeof value); }

    std::vector<uint8_t> bytes_;
    uint64_t texts_ = 0;
};

std::vector<uint8_t> ContentOf(const TBaseEntry& entry) {
    TContentRecord record;
    record.Record(entry);
    return record.Bytes();
}

} // namespace

bool SameAsStored(TCoreDB& db, const TBaseEntry& edited) {
    const TBaseEntry* stored = db.FindEntry(edited.header.id, edited.GetTable());
    if (stored == nullptr || stored->header.typeCode != edited.header.typeCode) return false;
    // A plain user's store keeps the owner, and the marks of an entry he does not own.
    THeader kept = edited.header;
    if (db.currentUser != 0) {
        kept.owner = stored->header.owner;
        if (stored->header.owner != db.currentUser) {
            kept.readOnly = stored->header.readOnly;
            kept.hidden = stored->header.hidden;
        }
    }
    if (kept.owner != stored->header.owner || kept.readOnly != stored->header.readOnly ||
        kept.hidden != stored->header.hidden)
        return false;
    const std::unique_ptr<TBaseEntry> before = stored->Clone();
    before->GetStrings(db);
    return ContentOf(*before) == ContentOf(edited);
}

} // namespace tavix
