#pragma once
// Money lent to or borrowed from somebody; the money itself moves in transactions carrying the
// loan's id.
#include <cstdint>
#include <string>
#include <vector>

#include "ADate.h"
#include "ByteOrder.h"
#include "Entry.h"
#include "EntryStore.h"
#include "TaggedEntry.h"
#include "Transaction.h"

namespace tavix {

class TLoan : public TEntryClone<TLoan, TBaseEntry>, public TTaggedEntry {
public:
    static constexpr int32_t kLayoutVersion = 2;
    static constexpr int32_t kBodySize = 128;
    // The loan's own fields, from the name text id to the repayment date, after the references.
    static constexpr int32_t kLoanBlockSize = 96;

    TLoan();

    void PutStrings(IEntryStore& store) override;
    void Release(IEntryStore& store) override;
    void ClearStrings() override;
    void WriteBody(IOutputStream& out) const override;
    // Reads layout 2, and layouts 1 and 0, which had no fixed flag (0 also no project).
    bool ReadBody(IInputStream& in, int32_t layoutVersion) override;
    uint8_t GetTable() const override { return kTableGeneral; }
    void GetStrings(IEntryStore& store) override;

    uint64_t nameTextId = 0;
    uint64_t commentTextId = 0;
    uint64_t accountId = 0; // 0: paid out through no account
    uint64_t currencyId = 0;
    uint64_t payoutTransactionId = 0; // 0: none
    uint8_t borrowed = 1;             // 0: lent
    double amount = 0.0;
    double totalToPay = 0.0;
    uint8_t fixed = 1;         // the total to pay is given, not worked out from the interest
    double interestRate = 0.0; // percent
    int32_t period = 12;       // crediting period in months
    uint8_t interestOnce = 1;  // 0: per year
    uint8_t fixedPayments = 0; // annuity
    ADate date;
    ADate repaymentDate;

    std::u16string name;
    std::u16string comment;

    // Filled by the loan calculations; never stored, and left alone by reading and by the texts.
    double repaymentAmount = 0.0;
    double paidAmount = 0.0;
    double remainder = 0.0;
    std::vector<TTransaction> transactions; // the pay-out and the repayments

private:
    void PutLoanBlock(TBlock& block) const;
    void GetLoanBlock(const TBlock& block);
    void ReadLayout1Fields(const TBlock& block, size_t shift = 0);
    void ReadLayout0(const TBlock& block);
};

} // namespace tavix
