#pragma once
// A transaction that repeats by a recurrence rule; its fields are the template of every occurrence.
#include <memory>

#include "Recurrence.h"
#include "Transaction.h"

namespace tavix {

class TScheduledTransaction : public TTransaction {
public:
    static constexpr int32_t kLayoutVersion = 2;
    static constexpr int32_t kBodySize = 208;
    static constexpr int32_t kLayout1BodySize = 204;
    static constexpr int32_t kLayout0BodySize = 196;

    TScheduledTransaction();

    void WriteBody(IOutputStream& out) const override;
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    // Schedules live in the general table, so queries and balances never take them for transactions.
    uint8_t GetTable() const override { return kTableGeneral; }
    std::unique_ptr<TBaseEntry> Clone() const override {
        return std::make_unique<TScheduledTransaction>(*this);
    }

    // The block is packed; aligned here so that its dates can be handed on by reference.
    alignas(8) TRecurrence recurrence;
};

} // namespace tavix
