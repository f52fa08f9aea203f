#pragma once
// Which texts and child entries an entry refers to: its kind's own GetStrings asks for each of them,
// so nothing here needs to know the kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Entry.h"
#include "EntryStore.h"

namespace tavix {

class TTextReferences final : public IEntryStore {
public:
    // `wanted` picks the text ids worth noting (all when empty); `children` answers the entry's
    // questions for its child entries (none when null) and has their ids noted.
    explicit TTextReferences(std::function<bool(uint64_t)> wanted = {}, const IEntryStore* children = nullptr)
        : wanted_(std::move(wanted)), children_(children) {}

    // Asks the entry, through a copy, for its texts and children.
    void Collect(const TBaseEntry& entry) {
        std::unique_ptr<TBaseEntry> copy = entry.Clone();
        copy->GetStrings(*this);
    }

    // Filled while the entry asks; its questions are const ones.
    mutable std::vector<uint64_t> texts;
    mutable std::vector<uint64_t> children;

    uint64_t PutString(uint64_t textId, const std::u16string&) override { return textId; }
    std::u16string GetString(uint64_t textId) const override {
        if (textId != 0 && (!wanted_ || wanted_(textId))) texts.push_back(textId);
        return {};
    }
    void DeleteString(uint64_t, bool) override {}
    bool ListChildren(uint64_t parentId, int32_t typeCode, std::vector<TBaseEntry*>& out) const override {
        if (!children_) return false;
        const size_t before = out.size();
        const bool listed = children_->ListChildren(parentId, typeCode, out);
        for (size_t i = before; i < out.size(); ++i)
            children.push_back(out[i]->header.id);
        return listed;
    }
    bool ReplaceChildren(uint64_t, int32_t, std::vector<std::unique_ptr<TBaseEntry>>&) override {
        return false;
    }
    bool HasEntry(uint64_t id, int table) const override {
        return children_ && children_->HasEntry(id, table);
    }
    void GetSortOrder(uint64_t, uint32_t&, bool&) override {}
    uint8_t FirstDayOfWeek() const override { return children_ ? children_->FirstDayOfWeek() : 0; }

private:
    std::function<bool(uint64_t)> wanted_;
    const IEntryStore* children_;
};

} // namespace tavix
