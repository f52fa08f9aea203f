// The old entry records other than transactions, each turned into the entry of today's layout.
// Every field not set here keeps the value a new entry of the kind has.
#include "Account.h"
#include "Budget.h"
#include "Category.h"
#include "Currency.h"
#include "Event.h"
#include "LegacyConversion.h"
#include "Loan.h"

namespace tavix::legacy {

namespace {

// A loan without an end date was taken to run for a year.
constexpr double kDefaultLoanDays = 365.0;
constexpr uint8_t kOldFilterKindTag = 3;

// Both layouts agree in their first 12 bytes, the only ones used.
void ConvertCategory(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TCategory category;
    category.nameTextId = w.T(o, 0);
    category.commentTextId = 0;
    category.parentId = w.E(o, 8); // the old roots 1 to 3 become 2 to 4 there
    category.icon = static_cast<int32_t>(o.U32(4));
    // The id depends only on the old number, by the same mapping that E applies to references, so
    // a child may be written before its parent and still point to it.
    w.Write(category, w.EntryId(record.id));
}

void ConvertShortCurrency(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TCurrency currency;
    currency.symbolTextId = w.T(o, 0);
    currency.nameTextId = w.T(o, 8);
    currency.reservedAt16 = o.U32(4);
    currency.symbolAfter = o.Byte(12);
    // A flag of 1 gives 0 decimals and a flag of 0 gives 2; the long layout stores the number of
    // decimals itself in this byte.
    currency.decimals = o.Byte(13) != 0 ? 0 : 2; // the old flag meant "no decimals"
    currency.shown = 1;
    currency.builtIn = 0;
    currency.updateRate = 0;
    currency.code.fill(0);
    // CurrencyId uses the same table as C, so a currency matched to a built-in one is written
    // under the very id that the references to it receive.
    w.Write(currency, w.CurrencyId(record.id));
}

void ConvertLongCurrency(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TCurrency currency;
    currency.symbolTextId = w.T(o, 0);
    currency.nameTextId = w.T(o, 8);
    currency.reservedAt16 = o.U32(4);
    currency.symbolAfter = o.Byte(12);
    currency.decimals = o.Byte(13);
    currency.shown = o.Byte(14);
    currency.builtIn = o.Byte(15);
    currency.updateRate = o.Byte(16);
    o.CopyTo(17, currency.code.data(), currency.code.size());
    w.Write(currency, w.CurrencyId(record.id));
}

void ConvertExRate(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TExRate rate;
    // Both sides need C rather than E: for a matched currency E would give the moved id, not the
    // built-in one under which the currency is written.
    rate.firstCurrencyId = w.C(o, 0);
    rate.secondCurrencyId = w.C(o, 4);
    rate.rate = o.F64(8);
    rate.date = ADate{0}; // old rates had no date: they apply from the earliest one
    w.Write(rate, w.EntryId(record.id));
}

// The two layouts agree on name, icon and currency in the first 12 bytes and part after that, so
// each later field picks its offset by the kind.
void ConvertAccount(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    const bool wide = record.kind == kAccount80;
    TAccount account;
    account.nameTextId = w.T(o, 0);
    account.commentTextId = w.T(o, wide ? 16 : 20);
    account.currencyId = w.C(o, 8);
    // Only the 64-byte layout is read as having a group; 0 leaves the account without one.
    account.groupId = wide ? 0 : w.E(o, 12);
    account.icon = static_cast<int32_t>(o.U32(4));
    account.initialBalance = o.F64(wide ? 48 : 40);
    account.carriedDate = w.D(o, wide ? 64 : 48);
    account.shown = o.Byte(wide ? 73 : 56);
    w.Write(account, w.EntryId(record.id));
}

void ConvertAccGroup(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TAccGroup group;
    group.reservedAt0 = 0;
    // The first four bytes of the old body are not carried over; the text references start at
    // offset 4.
    group.nameTextId = w.T(o, 4);
    group.commentTextId = w.T(o, 8);
    group.currencyId = w.C(o, 12);
    group.icon = static_cast<int32_t>(o.U32(16));
    w.Write(group, w.EntryId(record.id));
}

void ConvertBudget(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    const bool wide = record.kind == kBudget56;
    TBudget budget;
    budget.nameId = w.T(o, 0);
    budget.commentId = w.T(o, 4);
    budget.currencyId = w.C(o, 40);
    budget.amount = o.F64(32);
    // Decides how the dates are treated: 0 stands for a single date range, any other value for a
    // repeating budget.
    budget.interval = static_cast<int32_t>(o.U32(8));
    // A periodic budget has no date range of its own.
    const bool periodic = budget.interval != 0;
    budget.hasStartDate = periodic ? 0 : 1;
    budget.datesNormalised = 1;
    budget.startDate = w.D(o, 16);
    // With interval 0 the 48-byte layout always has an end date and the 56-byte one follows its
    // byte 46. With any other interval the result is 0, whatever that byte says, though both dates
    // are still copied.
    budget.hasEndDate = periodic ? 0 : (wide ? o.Byte(46) : 1);
    budget.endDate = w.D(o, 24);
    // Bytes 46 and 47 exist in the short body too, but are flags only in the wide one. Without the
    // test on the layout, whatever a short record holds there would switch options on.
    budget.accumulate = wide ? o.Byte(47) : 0;
    // The old flag has the opposite sense: a stored 0 makes the budget count income, any other
    // value stops it. Byte 45 is turned round in the same way below.
    budget.countsIncome = o.Byte(44) == 0 ? 1 : 0;
    budget.countsExpenses = 1;
    budget.includeTransfers = 0;
    budget.includeLoans = 1;
    budget.includeUncleared = 0;
    budget.excludeUncleared = o.Byte(45) == 0 ? 1 : 0;
    budget.includeCustom = 0;
    budget.excludeCustom = 0;
    w.Write(budget, w.EntryId(record.id));
}

void ConvertBudgetFilter(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TBudgetFilter filter;
    // A budget's own record id goes through the same mapping, so the filter stays attached to its
    // budget whichever of the two comes first in the file.
    filter.budgetId = w.E(o, 0);
    filter.refId = w.E(o, 8);
    filter.exclude = o.Byte(4);
    // Old filters had no payees: their kind 3 named tags.
    filter.kind = o.Byte(5) == kOldFilterKindTag ? uint8_t{kBudgetFilterTag} : o.Byte(5);
    w.Write(filter, w.EntryId(record.id));
}

void ConvertLoan(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TLoan loan;
    loan.category = w.E(o, 56);
    loan.familyMember = w.E(o, 48);
    loan.payee = w.E(o, 52);
    loan.project = 0;
    loan.nameTextId = w.T(o, 60);
    loan.commentTextId = w.T(o, 64);
    loan.accountId = w.E(o, 16);
    loan.currencyId = w.C(o, 20);
    loan.borrowed = o.Byte(1);
    loan.amount = o.F64(8);
    // The old record is read for one amount only, so the total to pay starts out equal to the sum
    // lent or borrowed.
    loan.totalToPay = o.F64(8);
    loan.date = w.D(o, 24);
    // Byte 32 tells whether the date at 40 counts. Without it the year is added to the raw
    // date-time before the conversion to a day, so a start of 43000 gives day 43365 and the limits
    // in DayOfDateTime apply to the sum as well.
    loan.repaymentDate = o.Byte(32) != 0 ? w.D(o, 40) : DayOfDateTime(o.F64(24) + kDefaultLoanDays);
    w.Write(loan, w.EntryId(record.id));
}

void ConvertEvent(const TRecordHeader& record, const TOldBody& o, TRecordWriter& w) {
    TEvent event;
    event.titleTextId = w.T(o, 12);
    event.commentTextId = w.T(o, 16);
    event.attachedFilesTextId = 0;
    event.date = w.D(o, 0);
    // Only one date is read from an old event, so both dates of the new one are set to it.
    event.secondDate = event.date;
    event.status = o.Byte(20) != 0 ? kTaskCompleted : kTaskInProgress;
    w.Write(event, w.EntryId(record.id));
}

} // namespace

// Picks the converter by kind alone; layouts that differ little share one, which looks at the kind
// again for its offsets. Kinds without a case write nothing and report nothing, so a newly
// supported kind needs a case here as well as a size in EntryBytesOf. Transactions and schedules
// go to functions of their own, because one such record can produce several entries.
void ConvertEntryRecord(const TRecordHeader& record, const TOldBody& body, TRecordWriter& writer) {
    switch (record.kind) {
    case kCategoryShort:
    case kCategoryLong:
        ConvertCategory(record, body, writer);
        break;
    case kCurrencyShort:
        ConvertShortCurrency(record, body, writer);
        break;
    case kCurrencyLong:
        ConvertLongCurrency(record, body, writer);
        break;
    case kExRate:
        ConvertExRate(record, body, writer);
        break;
    case kAccount80:
    case kAccount64:
        ConvertAccount(record, body, writer);
        break;
    case kAccGroup:
        ConvertAccGroup(record, body, writer);
        break;
    case kBudget48:
    case kBudget56:
        ConvertBudget(record, body, writer);
        break;
    case kBudgetFilter:
        ConvertBudgetFilter(record, body, writer);
        break;
    case kLoan:
        ConvertLoan(record, body, writer);
        break;
    case kEvent:
        ConvertEvent(record, body, writer);
        break;
    case kTransaction88:
    case kTransaction136:
    case kTransactionWithoutSplit:
        ConvertTransaction(record, body, writer);
        break;
    case kSchedule152:
    case kSchedule208:
        ConvertScheduledTransaction(record, body, writer);
        break;
    default:
        break;
    }
}

} // namespace tavix::legacy
