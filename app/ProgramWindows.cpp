/*
 * Connects the main window's commands, and the hooks that panels and grids offer, to the concrete
 * windows. The methods of TProgramWindows mostly build a dialog on the stack for one run, while
 * the free functions hand out lambdas that build a window or widget whenever they are called. The
 * events list and the transactions window of a day both take their editors from
 * ProgramRegisterServices, so a change there reaches each of them.
 */
#include "ProgramWindows.h"

#include "EventsListHost.h"
#include "FormCalculator.h"
#include "ImportWindows.h"
#include "UnitAccounts.h"
#include "UnitAccountsFrame.h"
#include "UnitBudgetViewFrame.h"
#include "UnitCalendarFrame.h"
#include "UnitChartFrame.h"
#include "UnitColumns.h"
#include "UnitCurrences.h"
#include "UnitDownloadRates.h"
#include "UnitEditAccount.h"
#include "UnitEventsForm.h"
#include "UnitEventsFrame.h"
#include "UnitTextInput.h"
#include "UnitTransaction.h"
#include "UnitTransactionsForm.h"
#include "UnitTransactionsFrame.h"
#include "UnitTypes.h"

#include <QFrame>
#include <QVBoxLayout>

void TProgramWindows::ShowCurrencies(QWidget* owner) {
    TFormCurrences window(owner);
    window.Execute();
}

void TProgramWindows::ShowAccounts(QWidget* owner) {
    TFormAccounts window(owner);
    window.Execute();
}

void TProgramWindows::ShowCategories(QWidget* owner, std::uint64_t kind) {
    ShowDictionaries(owner, kind);
}

void TProgramWindows::ImportStatement(QWidget* owner, StatementImporter importer, const QString& file) {
    // The enum value is the index, so this order must match StatementImporter: Csv is 2 and picks
    // StatementKind::Csv. A new importer needs its entry at the same position, or the index runs
    // past the end.
    const StatementKind kinds[] = {StatementKind::Qif, StatementKind::Ofx, StatementKind::Csv,
                                   StatementKind::Text};
    RunStatementImport(owner, kinds[static_cast<int>(importer)], file);
}

// The leading :: in the call below is needed: inside this method the plain name finds the member,
// which takes only the owner.
void TProgramWindows::ShowCalculator(QWidget* owner) {
    double value = 0; // the command opens on 0 and ignores the result
    ::ShowCalculator(owner, value, 0);
}

void TProgramWindows::DownloadRates(QWidget* owner, bool startAtOnce) {
    TFormDownloadRates dialog(owner);
    dialog.Execute(startAtOnce);
}

EventsListMaker ProgramEventsListMaker() {
    // The hosts' empty list places take the events list, which lives above the views.
    return [](QWidget* host) -> IEventsList* {
        auto* list = new TEventsFrame(host);
        list->SetServices(ProgramRegisterServices());
        // A host that is a QFrame gives up its border and background fill; other widgets are left
        // as they are.
        if (auto* frame = qobject_cast<QFrame*>(host)) {
            frame->setFrameShape(QFrame::NoFrame);
            frame->setAutoFillBackground(false);
        }
        // A widget can have only one layout, so one that is already there is kept, margins
        // included.
        if (host->layout() == nullptr) {
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // Adding the list to the layout makes it a child of the host, which deletes it; the caller
        // receives a pointer it does not own.
        host->layout()->addWidget(list);
        return list;
    };
}

void HandDayWindows(TCalendarFrame& grid) {
    // A day of the calendar grid opens the list of that day in a window of its own.
    grid.SetDayOpener([](QWidget* owner, bool transactions, tavix::ADate day,
                         const std::set<std::uint64_t>& accounts, std::uint64_t currency) {
        // The day is passed as both first and last, so the period is that single day. Only the
        // transactions window is narrowed by accounts and currency; the events window gets the day
        // alone.
        if (transactions) {
            TFormTransactions window(owner, ProgramRegisterServices());
            window.ShowAccounts(day, day, accounts, currency);
        } else {
            TFormEvents window(owner, ProgramEventsListMaker());
            window.ShowPeriod(day, day);
        }
    });
    grid.SetEventListOpener([](QWidget* owner, const std::vector<tavix::TEvent>& events) {
        TFormEvents window(owner, ProgramEventsListMaker());
        window.ShowEventList(events);
    });
}

namespace {

// The budget page's history pane draws with the report charts' frame.
class TBudgetHistoryChartFrame final : public IBudgetHistoryChart {
public:
    // The wrapper and the frame have separate lifetimes: deleting the wrapper leaves the frame to
    // its Qt parent, and once that parent is gone the wrapper must not be called.
    TBudgetHistoryChartFrame(QWidget* parent, TDataBase* dataBase) : frame_(new TChartFrame(parent)) {
        frame_->setObjectName(QStringLiteral("HistoryChart"));
        frame_->Attach(dataBase);
    }
    QWidget* Widget() override { return frame_; }
    void Clear() override { frame_->Clear(); }
    void DrawBudgetHistory(bool inverted, const std::vector<tavix::TBudget::TBudgetHistory>& periods,
                           bool history, int depth, std::uint64_t viewCurrencyId) override {
        frame_->DrawBudgetHistory(inverted, periods, history, depth, viewCurrencyId);
    }

private:
    TChartFrame* frame_; // owned by the pane
};

} // namespace

TRegisterServices ProgramRegisterServices() {
    TRegisterServices services;
    // The order of the tests decides when several flags are set: edit comes before split, and
    // split before copy. With none set, a new entry is opened.
    services.entryEditor = [](QWidget* owner, const TRegisterNewEntry& entry) {
        TFormTransaction form(owner);
        if (entry.edit) return form.ExecuteEdit(entry.scheduled, entry.sourceId);
        if (entry.split)
            return form.ExecuteNewSplit(entry.splitId, entry.date.ToDateTime(), entry.withdrawAccount);
        // Only a copy passes on target account, category, family member and payee; the split and
        // new entry paths take just the date and the withdraw account from the request's values.
        if (entry.copy)
            return form.ExecuteCopy({.scheduled = entry.scheduled,
                                     .sourceId = entry.sourceId,
                                     .date = entry.date.ToDateTime(),
                                     .values = {.withdrawAccount = entry.withdrawAccount,
                                                .targetAccount = entry.targetAccount,
                                                .category = entry.category,
                                                .familyMember = entry.familyMember,
                                                .payee = entry.payee}});
        return form.ExecuteNew(entry.scheduled, entry.expense, 0, 0, entry.date.ToDateTime(),
                               entry.withdrawAccount);
    };
    services.columnChooser = [](QWidget* owner, const std::string& section,
                                const std::vector<Settings::TColumn>& columns) {
        TFormColumns dialog(owner);
        return dialog.Execute(section, columns);
    };
    // The text goes through by reference, so the dialog works on the caller's own string.
    services.textInput = [](QWidget* owner, const QString& caption, QString& text) {
        TFormTextInput dialog(owner);
        return dialog.Execute(caption, text);
    };
    return services;
}

TAccountsFrame::AccountEditor ProgramAccountEditor() {
    return [](QWidget* owner, std::uint64_t accountId) {
        TFormEditAccount editor(owner);
        return editor.Execute(accountId);
    };
}

BudgetHistoryChartFactory ProgramBudgetHistoryChart() {
    return [](QWidget* parent, TDataBase* dataBase) {
        // The lambda names no return type, so the conversion to the interface pointer is written
        // out here.
        return std::unique_ptr<IBudgetHistoryChart>(
            std::make_unique<TBudgetHistoryChartFrame>(parent, dataBase));
    };
}
