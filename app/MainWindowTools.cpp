// The main window's commands around users, passwords and files: Set password, Users, Extra
// fields, Export, Print, Reconciliation, and the set-up of the synchronisation.

#include "UnitMain.h"

#include "Clock.h"
#include "DataBase.h"
#include "DataBaseAccess.h"
#include "DialogService.h"
#include "MainCommands.h"
#include "PanelHost.h"
#include "QtStrings.h"
#include "Transactionstreeutils.h"
#include "Translated.h"
#include "UnitExport.h"
#include "UnitExtraFields.h"
#include "UnitPasswordCheck.h"
#include "UnitReconcile.h"
#include "UnitSynchronization.h"
#include "UnitTransactionsFrame.h"
#include "UnitTransactionsView.h"
#include "UnitUsers.h"
#include "UserAccounts.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPrinter>

#include <unordered_set>

namespace {

constexpr int kTransactionsPanel = 1;

// The stored transactions of the register's entry rows, in the order shown, collapsed groups
// included: what the register shows is what its filter lets through, opened or not.
void CollectEntryIds(const TVTNode& parent, std::unordered_set<std::uint64_t>& seen,
                     std::vector<std::uint64_t>& ids) {
    for (const TVTNode* child = parent.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Row.Kind == VTUtils::kRowEntry && seen.insert(child->Row.Key).second)
            ids.push_back(child->Row.Key);
        CollectEntryIds(*child, seen, ids);
    }
}

} // namespace

QPrinter& TFormMain::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void TFormMain::BtSetPasswordClick() {
    if (!IsOpen(*db_)) return;
    const std::uint64_t user = CurrentUser(*db_);
    TFormPasswordCheck prompt(this);
    QString password;
    if (user != 0) {
        // As for the administrator: whoever finds the program open must not lock its user out.
        const bool hadPassword = HasUserPassword(*db_, user);
        if (hadPassword) {
            prompt.LbPassword->setText(Tr(38181, u"Current password"));
            if (!prompt.CheckPassword(
                    true,
                    [this, user](const std::u16string& typed) { return IsUserPassword(*db_, user, typed); },
                    QString()))
                return;
        }
        if (!prompt.NewPassword(password, nullptr)) return;
        if (password.isEmpty() && hadPassword &&
            !AskYesNo(this, Tr(38311, u"Remove your password? You will then log in without one."),
                      MessageButton::No))
            return;
        if (SetUserPassword(*db_, user, ToU16(password)))
            ShowInformationBox(this, password.isEmpty() ? Tr(38312, u"You have no password now.")
                                                        : Tr(38180, u"Your password is set."));
        else
            ShowErrorBox(this, Tr(38183, u"The password could not be stored."));
        return;
    }
    if (!ChangeAdministratorPassword(this, *db_)) return;
    ShowInformationBox(this, HasPassword(*db_) ? Tr(38185, u"The password is set. It is asked for whenever "
                                                           u"the data base is opened.")
                                               : Tr(38184, u"The data base has no password now."));
}

void TFormMain::BtUsersClick() {
    if (!IsOpen(*db_) || CurrentUser(*db_) != 0) return;
    TFormUsers users(this);
    if (users.Execute(*db_)) RefreshActivePanel();
}

void TFormMain::BtExtraFieldsClick() {
    if (!IsOpen(*db_) || CurrentUser(*db_) != 0) return;
    TFormExtraFields fields(this);
    if (fields.Execute(*db_)) {
        // The panels caption the fields when they are made ready: give them the new names now.
        LocalizeMainWindow();
        RefreshActivePanel();
    }
}

void TFormMain::BtExportClick() {
    if (!IsOpen(*db_)) return;
    std::vector<std::uint64_t> ids;
    std::set<std::uint64_t> accounts;
    if (auto* view = dynamic_cast<TTransactionsViewFrame*>(PanelHost(kTransactionsPanel)->View())) {
        // Only the panel shown is refreshed after a change: what was booked, deleted or undone on
        // another one since the register was last filled is not in it yet.
        view->BringUpToDate();
        std::unordered_set<std::uint64_t> seen;
        CollectEntryIds(*view->TransactionsFrame1->Tree().Nodes().Root(), seen, ids);
        accounts = view->TransactionsFrame1->Rows().AccountIds;
    }
    TFormExport dialog(this);
    (void)dialog.Execute(*db_, ids, accounts);
}

void TFormMain::UpdatePrintCommand() {
    const IMainPanel* view = activePanel_ >= 0 ? PanelHost(activePanel_)->View() : nullptr;
    Action("BtPrint")->setEnabled(IsOpen(*db_) && view != nullptr && view->HasPrintableList());
}

void TFormMain::BtPrintClick() {
    if (!IsOpen(*db_) || activePanel_ < 0) return;
    IMainPanel* view = PanelHost(activePanel_)->View();
    if (view == nullptr || !view->HasPrintableList()) return;
    QPrinter& printer = Printer();
    if (!Dialogs().ShowPrintDialog(printer, this)) return;
    printer.setDocName(applicationTitle_ + QStringLiteral(" - ") +
                       Action(Panels()[static_cast<std::size_t>(activePanel_)].buttonName)->text());
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowErrorBox(this, Tr(38186, u"The printer could not be started."));
        return;
    }
    painter.setFont(QFont(font().family(), 8));
    painter.setPen(Qt::black);
    const int unit = painter.fontMetrics().boundingRect(QStringLiteral("T")).height();
    VTUtils::TPrintPage page(painter, printer);
    int y = unit;
    view->PrintList(page, y, unit);
    VTUtils::PrintPageFooter(page, unit);
    painter.end();
}

void TFormMain::BtMenuReconciliationClick() {
    if (!IsOpen(*db_)) return;
    std::uint64_t account = db_->defaultAccount;
    // The account the register shows alone is the one the user is looking at.
    if (auto* view = dynamic_cast<TTransactionsViewFrame*>(PanelHost(kTransactionsPanel)->View()))
        if (const auto& shown = view->TransactionsFrame1->Rows().AccountIds; shown.size() == 1)
            account = *shown.begin();
    TFormReconcile dialog(this);
    if (dialog.Execute(*db_, account, Today()) > 0) RefreshActivePanel();
}

void TFormMain::BtSynchronizeClick() {
    if (!IsOpen(*db_)) return;
    TFormSynchronization dialog(this);
    const bool stored = dialog.Execute(DataBaseId(*db_), FileNameOf(*db_), false);
    EnableCommands(true);
    // The user set up a copy to synchronise with: the first synchronisation follows at once.
    if (stored && SyncSetUp()) BtSyncNowClick();
}

void TFormMain::BtAutoSyncClick() {
    if (!IsOpen(*db_)) return;
    const std::uint64_t id = DataBaseId(*db_);
    TSyncSetUp setUp = ReadSyncSetUp(id);
    if (setUp.otherCopy.empty()) {
        // Nothing to synchronise with yet: the copy is chosen first.
        TFormSynchronization dialog(this);
        const bool stored = dialog.Execute(id, FileNameOf(*db_), true);
        EnableCommands(true);
        if (stored && SyncSetUp()) BtSyncNowClick();
        return;
    }
    setUp.automatic = !setUp.automatic;
    WriteSyncSetUp(id, setUp);
    EnableCommands(true);
}

void TFormMain::SyncAutomatically() {
    if (IsOpen(*db_) && ReadSyncSetUp(DataBaseId(*db_)).automatic) BtSyncNowClick();
}
