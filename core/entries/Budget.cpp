#include "Budget.h"

#include <memory>

namespace tavix {

namespace {

template <typename Filter, typename Field> void FilterFields(Filter& filter, Field field) {
    field(0, filter.budgetId);
    field(8, filter.refId);
    field(16, filter.exclude);
    field(17, filter.kind);
}

// The fields after the references in the current layout. Offsets below are those of the body;
// the block starts after the references.
template <typename Budget, typename Field> void BudgetFields(Budget& budget, Field field) {
    constexpr size_t base = TBudget::kReferenceBlockSize;
    field(32 - base, budget.nameId);
    field(40 - base, budget.commentId);
    field(48 - base, budget.currencyId);
    field(56 - base, budget.amount);
    field(64 - base, budget.interval);
    field(68 - base, budget.hasStartDate);
    field(69 - base, budget.datesNormalised);
    field(72 - base, budget.startDate.count);
    field(76 - base, budget.hasEndDate);
    field(80 - base, budget.endDate.count);
    field(84 - base, budget.accumulate);
    field(88 - base, budget.historyDepth);
    field(92 - base, budget.countsIncome);
    field(93 - base, budget.countsExpenses);
    field(94 - base, budget.includeTransfers);
    field(95 - base, budget.includeLoans);
    field(96 - base, budget.includeUncleared);
    field(97 - base, budget.excludeUncleared);
    field(98 - base, budget.includeCustom);
    field(99 - base, budget.excludeCustom);
}

} // namespace

void TBudgetFilter::WriteBody(IOutputStream& out) const {
    WriteBlock(out, kBodySize, [this](auto field) { FilterFields(*this, field); });
}

bool TBudgetFilter::ReadBody(IInputStream& in, int32_t layoutVersion) {
    return layoutVersion == kLayoutVersion &&
           ReadBlock(in, kBodySize, [this](auto field) { FilterFields(*this, field); });
}

TBudget::TBudget()
    : TEntryClone(kTypeBudget, kLayoutVersion, kBodySize),
      startDate(ADate::Today()), endDate{ADate::Today().count + 30} {}

std::array<TextSlot, 2> TBudget::Texts() {
    return {{{&nameId, &name}, {&commentId, &comment}}};
}

void TBudget::PutStrings(IEntryStore& store) {
    PutTexts(store, Texts());
    SaveTags(header.id, store);
    std::vector<std::unique_ptr<TBaseEntry>> children;
    children.reserve(filters.size());
    for (TBudgetFilter& filter : filters) {
        filter.budgetId = header.id;
        children.push_back(std::make_unique<TBudgetFilter>(filter));
    }
    store.ReplaceChildren(header.id, kTypeBudgetFilter, children);
}

void TBudget::Release(IEntryStore& store) {
    ClearStrings();
    DeleteTexts(store, Texts());
    SaveTags(header.id, store); // the emptied list removes every tag link
    std::vector<std::unique_ptr<TBaseEntry>> none;
    store.ReplaceChildren(header.id, kTypeBudgetFilter, none);
}

void TBudget::ClearStrings() {
    ClearTexts(Texts());
    tags.clear();
    filters.clear();
    history.clear();
    forecast.clear();
}

void TBudget::GetStrings(IEntryStore& store) {
    GetTexts(store, Texts());
    LoadTags(header.id, store);

    // A filter whose account or category is gone stays and matches nothing: dropped, it would
    // leave a budget that counted one category counting every transaction.
    filters.clear();
    std::vector<TBaseEntry*> children;
    store.ListChildren(header.id, kTypeBudgetFilter, children);
    for (const TBaseEntry* child : children) {
        const auto* filter = dynamic_cast<const TBudgetFilter*>(child);
        if (filter && filter->refId != 0) filters.push_back(*filter);
    }

    firstDayOfWeek = store.FirstDayOfWeek();
    LayOutPeriods(ADate::Today());
}

BudgetPeriodRule TBudget::PeriodRule() const {
    BudgetPeriodRule rule;
    rule.interval = interval;
    rule.firstDayOfWeek = firstDayOfWeek;
    rule.hasStartDate = hasStartDate != 0;
    rule.startDate = startDate;
    rule.hasEndDate = hasEndDate != 0;
    rule.endDate = endDate;
    rule.accumulate = accumulate != 0;
    rule.historyDepth = historyDepth;
    return rule;
}

void TBudget::GetPeriod(ADate date, ADate& firstDay, ADate& lastDay) const {
    const BudgetPeriod period = FindBudgetPeriod(PeriodRule(), date, ADate::Today());
    firstDay = period.first;
    lastDay = period.last;
}

void TBudget::LayOutPeriods(ADate today) {
    const BudgetPeriodList list = LayOutBudgetPeriods(PeriodRule(), today);
    const double target = countsExpenses && !countsIncome ? -amount : amount;
    const auto toRecords = [target](const std::vector<BudgetPeriod>& periods) {
        std::vector<TBudgetHistory> records;
        records.reserve(periods.size());
        for (const BudgetPeriod& period : periods) {
            TBudgetHistory record;
            record.firstDay = period.first;
            record.lastDay = period.last;
            record.target = target;
            record.inRange = period.inRange;
            records.push_back(std::move(record));
        }
        return records;
    };
    history = toRecords(list.history);
    forecast = toRecords(list.forecast);
    coveredFrom = list.coveredFrom;
    coveredTo = list.coveredTo;
}

void TBudget::WriteBody(IOutputStream& out) const {
    TBlock references(kReferenceBlockSize);
    PutReferences(references, 0);
    out.Write(references.data(), static_cast<int32_t>(references.size()));

    TBlock fields(kFieldBlockSize);
    BudgetFields(*this, TFieldWriter(fields));
    out.Write(fields.data(), static_cast<int32_t>(fields.size()));
}

bool TBudget::ReadBody(IInputStream& in, int32_t layoutVersion) {
    if (layoutVersion == kLayoutVersion) {
        TBlock references(kReferenceBlockSize);
        if (!ReadExactly(in, references.data(), static_cast<int32_t>(references.size()))) return false;
        GetReferences(references, 0);
        TBlock fields(kFieldBlockSize);
        if (!ReadExactly(in, fields.data(), static_cast<int32_t>(fields.size()))) return false;
        BudgetFields(*this, TFieldReader(fields));
        if (!datesNormalised) NormaliseDates();
        return true;
    }
    if (layoutVersion == 0) {
        TBlock body(kLayout0BodySize);
        if (!ReadExactly(in, body.data(), kLayout0BodySize)) return false;
        nameId = body.Get<uint64_t>(0);
        commentId = body.Get<uint64_t>(8);
        currencyId = body.Get<uint64_t>(16);
        // No project in this layout; it keeps its value.
        category = body.Get<uint64_t>(24);
        familyMember = body.Get<uint64_t>(32);
        payee = body.Get<uint64_t>(40);
        amount = body.Get<double>(48);
        interval = body.Get<int32_t>(56);
        hasStartDate = body.Get<uint8_t>(60);
        startDate.count = body.Get<int32_t>(64);
        hasEndDate = body.Get<uint8_t>(68);
        endDate.count = body.Get<int32_t>(72);
        accumulate = body.Get<uint8_t>(76);
        historyDepth = body.Get<int32_t>(80);
        countsIncome = body.Get<uint8_t>(84);
        countsExpenses = body.Get<uint8_t>(85);
        includeTransfers = body.Get<uint8_t>(86);
        includeLoans = body.Get<uint8_t>(87);
        includeUncleared = body.Get<uint8_t>(88);
        excludeUncleared = body.Get<uint8_t>(89);
        includeCustom = body.Get<uint8_t>(90);
        excludeCustom = body.Get<uint8_t>(91);
        NormaliseDates();
        return true;
    }
    return false;
}

void TBudget::NormaliseDates() {
    if (interval != kBudgetIntervalNone) {
        hasStartDate = 0;
        hasEndDate = 0;
    }
    datesNormalised = 1;
}

} // namespace tavix
