// Old transactions and scheduled transactions. An old transaction carried at most one tag and the
// number of the split it belonged to; here tags are child entries and a split is an entry of its
// own, so each old record may give a tag link and a split besides the transaction.
#include "LegacyConversion.h"
#include "ScheduledTransaction.h"
#include "TaggedEntry.h"
#include "Transaction.h"

namespace tavix::legacy {

namespace {

constexpr uint8_t kOldRecurrenceNone = 1;
constexpr uint8_t kOldRecurrenceYearly = 5;
constexpr size_t kMonthCount = 12;

// Where the fields of a transaction lie in an old body: schedules carry the transaction layout
// behind their recurrence part, moved by `shift` bytes.
struct TOldTransactionLayout {
    size_t shift = 0;
    bool hasSecondAmount = false; // the 136-byte layout: loan, second currency and attached files
};

uint8_t OldStatus(const TOldBody& o) {
    if (o.Byte(50) != 0) return kTransactionReconciled;
    return o.Byte(48) != 0 ? kTransactionCleared : kTransactionUncleared;
}

// The fields the plain and the scheduled layouts share, and the amounts with their second
// currency.
void ConvertCommonFields(const TOldBody& o, const TOldTransactionLayout& layout, TRecordWriter& w,
                         TTransaction& t) {
    const size_t s = layout.shift;
    t.category = w.E(o, s + 56);
    t.familyMember = w.E(o, s + 52);
    t.payee = 0;
    t.project = 0;
    t.sourceAccount = w.E(o, s + 8);
    t.targetAccount = w.E(o, s + 12);
    t.descriptionId = w.T(o, s + 64);
    t.commentId = w.T(o, s + 68);
    t.customText1Id = w.T(o, s + 76);
    t.customText2Id = w.T(o, s + 80);
    t.amountOut = o.F64(s + 24);
    t.amountIn = o.F64(s + 32);
    t.quantity = o.F64(s + 40);
    t.favourite = o.Byte(s + 84);
    t.loanId = 0;
    t.secondCurrency = 0;
    t.attachedFilesId = 0;
    t.secondAmount = 0;
    if (!layout.hasSecondAmount) return;

    t.loanId = w.E(o, s + 88);
    t.attachedFilesId = w.T(o, s + 132);
    if (o.Byte(s + 92) != 0) {
        t.secondCurrency = w.C(o, s + 96);
        // The old file kept the rate to the second currency; here the amount itself is kept.
        t.secondAmount = o.F64(s + 104) * (t.sourceAccount != 0 ? t.amountOut : t.amountIn);
    }
    // A loan payment keeps the loan side's amount as the second amount.
    if (t.loanId != 0) {
        if (t.sourceAccount == 0) {
            t.secondAmount = t.amountOut;
            t.amountOut = 0;
        } else {
            t.secondAmount = t.amountIn;
            t.amountIn = 0;
        }
    }
}

void WriteTagLink(uint64_t parentId, uint64_t tagId, TRecordWriter& w) {
    if (tagId == 0) return;
    TTag link(parentId, tagId);
    w.Write(link, w.NextTagId());
}

TRecurrence ConvertRecurrence(const TOldBody& o, bool wide, TRecordWriter& w) {
    TRecurrence r;
    const uint8_t oldKind = o.Byte(0);
    r.kind = oldKind;
    if (oldKind == kOldRecurrenceNone) r.kind = TRecurrence::kNotSet;
    if (oldKind == kOldRecurrenceYearly) r.kind = TRecurrence::kMonthly;
    r.startDate = w.D(o, 8);
    r.endDate = w.D(o, 16);
    r.hasEnd = o.Byte(32);
    r.number = o.U16(48);
    o.CopyTo(50, r.weekdays, sizeof r.weekdays);
    r.weekParity = o.Byte(57);
    // A yearly rule named its one month; the monthly rule that replaces it flags only that month.
    if (wide && oldKind != kOldRecurrenceYearly) {
        o.CopyTo(59, r.months, sizeof r.months);
    } else {
        const int8_t month = o.SignedByte(58);
        for (size_t i = 0; i < kMonthCount; ++i)
            r.months[i] = month == static_cast<int8_t>(i) ? 1 : 0;
    }
    r.isVirtual = 0;
    return r;
}

} // namespace

void ConvertTransaction(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    const bool hasSplit = record.kind != kTransactionWithoutSplit;
    const TOldTransactionLayout layout{0, record.kind != kTransaction88};
    TTransaction t;
    ConvertCommonFields(o, layout, w, t);
    t.splitId = hasSplit ? w.E(o, 16) : 0;
    t.date = w.D(o, 0);
    t.status = hasSplit ? OldStatus(o) : uint8_t{kTransactionUncleared};
    const uint64_t id = w.EntryId(record.id);
    w.Write(t, id);

    WriteTagLink(id, w.E(o, 60), w);

    const uint32_t oldSplitId = o.U32(16);
    if (!hasSplit || oldSplitId == 0 || !w.FirstPartOfSplit(oldSplitId)) return;
    // The first part of a split met in the file gives the split its date, account and status.
    TSplit split;
    split.date = t.date;
    split.account = t.sourceAccount != 0 ? t.sourceAccount : t.targetAccount;
    split.status = t.status;
    w.Write(split, t.splitId);
}

void ConvertScheduledTransaction(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    const bool wide = record.kind == kSchedule208;
    const TOldTransactionLayout layout{wide ? 72u : 64u, wide};
    TScheduledTransaction t;
    t.recurrence = ConvertRecurrence(o, wide, w);
    ConvertCommonFields(o, layout, w, t);
    t.splitId = 0;
    t.date = ADate{0}; // a schedule's dates are those of its recurrence
    t.status = o.Byte(33) == 0 ? kTransactionCleared : kTransactionUncleared;
    const uint64_t id = w.EntryId(record.id);
    w.Write(t, id);

    WriteTagLink(id, w.E(o, layout.shift + 60), w);
}

} // namespace tavix::legacy
