#include "RegisterQuickFilter.h"

#include "QtStrings.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFrame.h"

#include <QHBoxLayout>

TFrameFilters* AddRegisterFilterBar(TTransactionsFrame& frame) {
    auto* bar = new TFrameFilters(frame.FilterPanel);
    auto* filterLayout = new QHBoxLayout(frame.FilterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(bar);
    frame.QuickFilters = [&frame, bar](tavix::TTransactionQuery& query, std::u16string& searchText) {
        // The bar is read only while it is shown.
        if (frame.FilterPanel->isHidden()) return;
        bar->GetCategories(query.categories);
        bar->GetFamilyMembers(query.familyMembers);
        bar->GetPayees(query.payees);
        bar->GetProjects(query.projects);
        bar->GetTags(query.tags);
        query.favouritesFilterOn = bar->IsFilterOn(TFrameFilters::kFavorites);
        query.favouritesWanted = bar->IsFavoriteChecked();
        if (bar->IsFilterOn(TFrameFilters::kTransactionStatus)) {
            query.statusFilterOn = true;
            query.statusWanted = static_cast<std::uint8_t>(bar->GetTransactionStatus());
        }
        searchText = ToU16(bar->GetSearchText().toUpper());
    };
    return bar;
}

void AttachRegisterFilterBar(TFrameFilters& bar, TTransactionsFrame& frame, const std::string& section) {
    bar.Attach(frame.Handle(), section + "_Filters", 4, false, true, false, true, false, false, true, true);
}
