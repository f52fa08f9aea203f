#include "Loan.h"

#include "EntryTexts.h"

namespace tavix {
namespace {

constexpr int32_t kLayout1FieldsSize = 88; // layout 1 lacked the 8 bytes of the fixed flag
constexpr int32_t kLayout0Size = 112;      // layout 0 had no reference block of its own
constexpr size_t kLayout0Shift = 24;       // its category, family member and payee, among the fields

// Offsets below are within the 96-byte block, which follows the references at body offset 32.
// The reserved bytes between the fields are always written as 0.
template <typename Loan, typename Field> void LoanBlockFields(Loan& loan, Field field) {
    field(0, loan.nameTextId);
    field(8, loan.commentTextId);
    field(16, loan.accountId);
    field(24, loan.currencyId);
    field(32, loan.payoutTransactionId);
    field(40, loan.borrowed);
    field(48, loan.amount);
    field(56, loan.totalToPay);
    field(64, loan.fixed);
    field(72, loan.interestRate);
    field(80, loan.period);
    field(84, loan.interestOnce);
    field(85, loan.fixedPayments);
    field(88, loan.date.count);
    field(92, loan.repaymentDate.count);
}

std::array<TextSlot, 2> LoanTexts(TLoan& loan) {
    return {{{&loan.nameTextId, &loan.name}, {&loan.commentTextId, &loan.comment}}};
}

} // namespace

TLoan::TLoan()
    : TEntryClone(kTypeLoan, kLayoutVersion, kBodySize),
      date(ADate::Today()), repaymentDate{ADate::Today().count + 30} {}

void TLoan::PutStrings(IEntryStore& store) {
    PutTexts(store, LoanTexts(*this));
    SaveTags(header.id, store);
}

void TLoan::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, LoanTexts(*this));
    SaveTags(header.id, store); // the emptied list removes every tag link
}

void TLoan::ClearStrings() {
    ClearTexts(LoanTexts(*this));
    tags.clear();
}

void TLoan::GetStrings(IEntryStore& store) {
    GetTexts(store, LoanTexts(*this));
    LoadTags(header.id, store);
}

void TLoan::PutLoanBlock(TBlock& block) const {
    LoanBlockFields(*this, TFieldWriter(block));
}

void TLoan::GetLoanBlock(const TBlock& block) {
    LoanBlockFields(*this, TFieldReader(block));
}

// The 88 bytes of layout 1 that follow its references; in layout 0 the pay-out and the fields after
// it stand `shift` bytes further on, behind the references kept among the fields.
void TLoan::ReadLayout1Fields(const TBlock& block, size_t shift) {
    nameTextId = block.Get<uint64_t>(0);
    commentTextId = block.Get<uint64_t>(8);
    accountId = block.Get<uint64_t>(16);
    currencyId = block.Get<uint64_t>(24);
    payoutTransactionId = block.Get<uint64_t>(shift + 32);
    borrowed = block.Get<uint8_t>(shift + 40);
    amount = block.Get<double>(shift + 48);
    totalToPay = block.Get<double>(shift + 56);
    interestRate = block.Get<double>(shift + 64);
    period = block.Get<int32_t>(shift + 72);
    interestOnce = block.Get<uint8_t>(shift + 76);
    fixedPayments = block.Get<uint8_t>(shift + 77);
    date.count = block.Get<int32_t>(shift + 80);
    repaymentDate.count = block.Get<int32_t>(shift + 84);
    fixed = 1;
}

void TLoan::ReadLayout0(const TBlock& block) {
    // The project had no place yet and keeps its value.
    category = block.Get<uint64_t>(32);
    familyMember = block.Get<uint64_t>(40);
    payee = block.Get<uint64_t>(48);
    ReadLayout1Fields(block, kLayout0Shift);
}

void TLoan::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    TBlock loan(kLoanBlockSize);
    PutLoanBlock(loan);
    out.Write(references.data(), kReferenceBlockSize);
    out.Write(loan.data(), kLoanBlockSize);
}

bool TLoan::ReadBody(IInputStream& in, int32_t layoutVersion) {
    // Every block is read before any field changes, so a cut body leaves the loan as it was.
    // The reserved fields have no members: they are dropped on reading and written as 0.
    if (layoutVersion == kLayoutVersion || layoutVersion == 1) {
        const int32_t fieldsSize = layoutVersion == kLayoutVersion ? kLoanBlockSize : kLayout1FieldsSize;
        TBlock references(kReferenceBlockSize);
        if (!ReadExactly(in, references.data(), kReferenceBlockSize)) return false;
        TBlock fields(static_cast<size_t>(fieldsSize));
        if (!ReadExactly(in, fields.data(), fieldsSize)) return false;
        GetReferences(references, 0);
        if (layoutVersion == kLayoutVersion)
            GetLoanBlock(fields);
        else
            ReadLayout1Fields(fields);
        return true;
    }
    if (layoutVersion == 0) {
        TBlock body(kLayout0Size);
        if (!ReadExactly(in, body.data(), kLayout0Size)) return false;
        ReadLayout0(body);
        return true;
    }
    return false;
}

} // namespace tavix
