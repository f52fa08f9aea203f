/*
 * Joins a quick-filter bar to a register frame. The bar is created inside the frame's filter
 * panel, and a hook stored in the frame copies its choices into a query, so showing or hiding the
 * panel also switches the filtering. Messages from the register pass through one switch that turns
 * them into calls on the frame, a new total text or a reload.
 */
#include "RegisterQuickFilter.h"

#include "QtStrings.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

TFrameFilters* AddRegisterFilterBar(TTransactionsFrame& frame) {
    auto* bar = new TFrameFilters(&frame.FilterPanelPlace());
    auto* filterLayout = new QHBoxLayout(&frame.FilterPanelPlace());
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(bar);
    bar->SetResultsList(&frame.Tree());
    frame.QuickFilters = [&frame, bar](tavix::TTransactionQuery& query, std::u16string& searchText) {
        // The bar is read only while it is shown.
        if (!frame.FilterPanelShown()) return;
        bar->GetReferences(query);
        query.favouritesFilterOn = bar->IsFilterOn(TFrameFilters::kFavorites);
        query.favouritesWanted = bar->IsFavoriteChecked();
        // Favourites are written either way, but the status only while its filter is on, so that a
        // status already in the query survives when the bar sets none.
        if (bar->IsFilterOn(TFrameFilters::kTransactionStatus)) {
            query.statusFilterOn = true;
            query.statusWanted = static_cast<std::uint8_t>(bar->GetTransactionStatus());
        }
        searchText = ToU16(bar->GetSearchText().toUpper());
    };
    return bar;
}

void AttachRegisterFilterBar(TFrameFilters& bar, TTransactionsFrame& frame, const std::string& section) {
    bar.Attach(frame.Handle(), section + "_Filters", 4,
               {.favorites = true, .transactionStatus = true, .search = true, .dictionaries = true});
}

void ShowRegisterFilterPanel(TTransactionsFrame& frame, bool shown) {
    frame.ShowFilterPanel(shown);
    if (!shown) return;
    // Looked up as a child of the panel, where AddRegisterFilterBar put it; a panel without a bar
    // is shown and the focus stays where it was.
    if (auto* bar = frame.FilterPanelPlace().findChild<TFrameFilters*>())
        bar->EdSearch->setFocus(Qt::ShortcutFocusReason);
}

void HandleRegisterMessage(TTransactionsFrame& frame, TFrameTransactionsFilters& bar,
                           const WindowHandle& host, unsigned message, std::int64_t lParam,
                           const std::function<void()>& reload) {
    switch (message) {
    case FrameMessage::CustomizeColumns:
        frame.CustomizeColumns();
        break;
    case FrameMessage::SelectionChanged:
        bar.SetTotalText(frame.SelectionTotalText());
        break;
    case FrameMessage::Rebuild:
        reload();
        break;
    case FrameMessage::QuickFilterShown:
        // An lParam of 1 means shown, any other value hidden. The reload follows in both cases,
        // because hiding the bar also takes its choices out of the query.
        ShowRegisterFilterPanel(frame, lParam == 1);
        // Rebuilt once the bar has its place, and not after the host has gone.
        if (QObject* context = host.data()) QTimer::singleShot(0, context, reload);
        break;
    case FrameMessage::ButtonsPanelShown:
        frame.ShowButtonsPanel(lParam == 1);
        break;
    default:
        break;
    }
}
