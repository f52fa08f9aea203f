#include "ListPanelMessages.h"

#include "EventsList.h"
#include "Messages.h"
#include "PanelBase.h"
#include "RegisterQuickFilter.h"
#include "UnitTransactionsFrame.h"

#include <QTimer>

bool HandleListPanelMessage(const TListPanelParts& panel, unsigned message, std::int64_t lParam,
                            QObject& context, const std::function<void()>& reload) {
    switch (message) {
    case FrameMessage::CustomizeColumns:
        if (panel.transactionsShown)
            panel.transactions.CustomizeColumns();
        else if (panel.events != nullptr)
            panel.events->CustomizeColumns();
        return true;
    case FrameMessage::SelectionChanged:
        panel.toolBar.SetTotalText(panel.transactions.SelectionTotalText());
        return true;
    case FrameMessage::Rebuild:
        reload();
        return true;
    case FrameMessage::QuickFilterShown:
        if (panel.transactionsShown)
            ShowRegisterFilterPanel(panel.transactions, lParam == 1);
        else if (panel.events != nullptr)
            panel.events->ShowFilterPanel(lParam == 1);
        QTimer::singleShot(0, &context, reload);
        return true;
    case FrameMessage::ButtonsPanelShown:
        panel.transactions.ShowButtonsPanel(lParam == 1);
        if (panel.events != nullptr) panel.events->ShowButtonsPanel(lParam == 1);
        return true;
    default:
        return false;
    }
}

bool RegisterOrEventsPrintable(const TTransactionsFrame& transactions, const IEventsList* events) {
    return !transactions.isHidden() || events != nullptr;
}

void PrintRegisterOrEvents(TTransactionsFrame& transactions, IEventsList* events, VTUtils::TPrintPage& page,
                           int& y, int unit) {
    if (!transactions.isHidden())
        transactions.Print(page, y, unit);
    else if (events != nullptr)
        events->PrintList(page, y, unit);
}
