/*
 * Runs a modal register window whose content comes either from a query by accounts and period or
 * from a list handed in by the caller. Each Show method sets the use, the currency and the data,
 * queues the first Reload and then enters the modal loop, so the fill happens inside that loop.
 * Changes made in the list arrive as messages at HandleMessage, which leads back to Reload; handed
 * lists are then pruned against the data base and brought up to date through the refresher.
 * Closing goes through done, which stores the geometry and detaches the children once.
 */
#include "UnitTransactionsForm.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "PanelLayout.h"
#include "RegisterQuickFilter.h"
#include "RowSelection.h"
#include "Transactionstreeutils.h"
#include "UnitDateFrame.h"
#include "UnitFrameFilters.h"
#include "UnitTransactionsFilters.h"
#include "UnitTransactionsFrame.h"

#include <QAction>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <optional>
#include <set>
#include <tuple>

using panellayout::AddWindowShortcut;

// Builds the tool bar and the filter bar for all three uses; which of them take part is settled
// later by the Show methods. Nothing is attached here, so no settings section is tied to the
// children yet.
TFormTransactions::TFormTransactions(QWidget* owner, const TRegisterServices& services) : QDialog(owner) {
    setObjectName(QStringLiteral("FormTransactions"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ApplyFormFontName(*this);
    receiver_ = panellayout::NewReceiver(this, &TFormTransactions::HandleMessage);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1082, 710);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    FrameTransactionsFilters1 = new TFrameTransactionsFilters(this);
    layout->addWidget(FrameTransactionsFilters1);
    TransactionsFrame1 = new TTransactionsFrame(this);
    TransactionsFrame1->setObjectName(QStringLiteral("TransactionsFrame1"));
    TransactionsFrame1->SetServices(services);
    TransactionsFrame1->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(TransactionsFrame1, 1);
    FrameFilters1 = AddRegisterFilterBar(*TransactionsFrame1);
    // reject ends in done, so the list's own Close button stores the geometry and detaches just as
    // the window's close button does.
    connect(TransactionsFrame1, &TTransactionsFrame::CloseClicked, this, &QDialog::reject);

    // The register's own commands; it checks the selection and the user's rights itself.
    const auto listCommand = [this](PanelCommand command) {
        // The command is captured by value, because this inner function is kept by the shortcut
        // long after the constructor has returned.
        return [this, command] { TransactionsFrame1->ExecuteCommand(static_cast<int>(command)); };
    };
    ActionAdd =
        AddWindowShortcut(*this, "ActionAdd", QKeySequence(Qt::Key_Insert), listCommand(PanelCommand::Add));
    ActionCopy = AddWindowShortcut(*this, "ActionCopy", QKeySequence(Qt::CTRL | Qt::Key_C),
                                   listCommand(PanelCommand::Copy));
    ActionEdit =
        AddWindowShortcut(*this, "ActionEdit", QKeySequence(Qt::Key_Return), listCommand(PanelCommand::Edit));
    ActionDelete = AddWindowShortcut(*this, "ActionDelete", QKeySequence(Qt::Key_Delete),
                                     listCommand(PanelCommand::Delete));
    // The period and search shortcuts go through ToolBarCommand rather than straight to the bar,
    // since they exist in the list-only uses too and must do nothing there.
    ActionNext = AddWindowShortcut(*this, "ActionNext", QKeySequence(Qt::ALT | Qt::Key_Right),
                                   [this] { ToolBarCommand(static_cast<int>(PanelCommand::NextInterval)); });
    ActionPrev = AddWindowShortcut(*this, "ActionPrev", QKeySequence(Qt::ALT | Qt::Key_Left), [this] {
        ToolBarCommand(static_cast<int>(PanelCommand::PreviousInterval));
    });
    ActionSearch = AddWindowShortcut(*this, "ActionSearch", QKeySequence(Qt::CTRL | Qt::Key_F),
                                     [this] { ToolBarCommand(static_cast<int>(PanelCommand::Search)); });
    ActionPrint = AddWindowShortcut(*this, "ActionPrint", QKeySequence(Qt::CTRL | Qt::Key_P),
                                    [this] { ActionPrintExecute(); });
}

// The receiver goes first, so that no message reaches HandleMessage while the children are being
// taken down. After a normal close FormClose has already detached the children; these calls serve
// a window destroyed without done having run.
TFormTransactions::~TFormTransactions() {
    receiver_->Detach();
    FrameTransactionsFilters1->Detach();
    FrameFilters1->Detach();
    TransactionsFrame1->Detach();
}

WindowHandle TFormTransactions::Handle() {
    return receiver_->Handle();
}

// Reads section_, so a use with a section of its own must set it before this call, or it would
// restore the geometry of another use.
void TFormTransactions::RestoreWindow() {
    ApplyFormFontSizeOf(*this);
    setWindowTitle(DirText(1011, u"Transactions"));
    RestoreDialogGeometry(*this, section_, QSize(900, 550));
}

// The children are attached to the section before the period is set, and the account set and
// currency are in place before the queued Reload reads them. The set is copied, so the caller's
// own may change meanwhile.
int TFormTransactions::ShowAccounts(tavix::ADate firstDay, tavix::ADate lastDay,
                                    const std::set<std::uint64_t>& accounts,
                                    std::uint64_t displayCurrencyId) {
    RestoreWindow();
    TransactionsFrame1->Attach(Handle(), section_, {.showClose = true, .accountsFromFilterBar = true});
    AttachRegisterFilterBar(*FrameFilters1, *TransactionsFrame1, section_);
    // False hides the Future transactions item; Reload makes up for it by always asking for future
    // entries in this use.
    FrameTransactionsFilters1->Attach(Handle(), section_, false);
    FrameTransactionsFilters1->Localize();
    TransactionsFrame1->Localize();
    FrameFilters1->Localize();
    use_ = kAccountsAndPeriod;
    accounts_ = accounts;
    displayCurrency_ = displayCurrencyId;
    FrameTransactionsFilters1->ActivateWithPeriod(firstDay, lastDay);
    // Queued before ExecModal because that call does not come back until the window closes; the
    // timer fires once the modal loop runs. The other two Show methods do the same.
    QTimer::singleShot(0, this, [this] { Reload(); });
    return Dialogs().ExecModal(*this);
}

// Expects section_ to be set already. The tool bar is hidden and stays unattached, which is also
// what makes ToolBarCommand ignore its shortcuts; the margins go because the list alone fills the
// window.
void TFormTransactions::ShowListOnly() {
    RestoreWindow();
    TransactionsFrame1->Attach(Handle(), section_, {.hideButtons = true});
    TransactionsFrame1->Localize();
    FrameTransactionsFilters1->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
    TransactionsFrame1->setContentsMargins(0, 0, 0, 0);
}

// The list is copied into transactions_, and later pruning and refreshing work on that copy, so
// the caller's vector stays as it was. A refresher has to be set before this call, which blocks
// until the window is closed.
int TFormTransactions::ShowExternalData(const std::vector<tavix::TTransaction>& transactions,
                                        std::uint64_t displayCurrencyId) {
    section_ = "TransactionsForm_ExternalData";
    ShowListOnly();
    use_ = kExternalData;
    displayCurrency_ = displayCurrencyId;
    transactions_ = transactions;
    QTimer::singleShot(0, this, [this] { Reload(); });
    return Dialogs().ExecModal(*this);
}

void TFormTransactions::ShowReportData(const std::vector<tavix::TTransaction>& transactions,
                                       int reportGrouping, std::uint64_t displayCurrencyId) {
    section_ = "TransactionsForm_ReportData";
    ShowListOnly();
    use_ = kReportData;
    reportGrouping_ = reportGrouping;
    displayCurrency_ = displayCurrencyId;
    transactions_ = transactions;
    QTimer::singleShot(0, this, [this] { Reload(); });
    Dialogs().ExecModal(*this);
}

// The attached test also covers a command that comes after FormClose has released the bar.
void TFormTransactions::ToolBarCommand(int code) {
    // The budget and report lists have no tool bar to step or filter.
    if (use_ != kAccountsAndPeriod || !FrameTransactionsFilters1->IsAttached()) return;
    FrameTransactionsFilters1->ExecuteCommand(code);
}

std::int64_t TFormTransactions::HandleMessage(unsigned message, std::int64_t, std::int64_t lParam) {
    // Cleared before the message is passed on, because the reload that may follow tests it; the
    // other way round, the first change would show the old figures. It is never set again, so from
    // the first rebuild on each reload of a handed list asks the refresher.
    if (message == FrameMessage::Rebuild) handedFresh_ = false;
    HandleRegisterMessage(*TransactionsFrame1, *FrameTransactionsFilters1, Handle(), message, lParam,
                          [this] { Reload(); });
    return 0;
}

namespace {

// A handed list loses the transactions deleted or hidden from the user since it was handed, and the
// occurrences of schedules deleted or hidden since; its other rows take their new figures from the
// caller's refresher. A report's opening entries stand for no entry and stay.
void DropGoneTransactions(std::vector<tavix::TTransaction>& transactions) {
    // Without a data base nothing can be checked, and the list is left whole.
    TDataBase* db = GetDataBase();
    if (db == nullptr) return;
    std::erase_if(transactions, [db](const tavix::TTransaction& handed) {
        const bool occurrence = handed.isOccurrence != 0;
        // An occurrence is looked up by its schedule. For example, an occurrence of schedule 12
        // stays only if the general table holds an entry 12 of the scheduled transaction type that
        // the user may see; a plain transaction 12 is sought in the transactions table instead.
        const std::uint64_t id = occurrence ? handed.scheduleId : handed.header.id;
        if (id == 0) return false;
        const tavix::TBaseEntry* stored =
            db->FindEntry(id, occurrence ? tavix::kTableGeneral : tavix::kTableTransactions);
        const std::int32_t type = occurrence ? tavix::kTypeScheduledTransaction : tavix::kTypeTransaction;
        // The null test must stand first, as the other two read the stored entry. An id now held
        // by an entry of another type counts as gone.
        return stored == nullptr || stored->header.typeCode != type ||
               db->IsHiddenForCurrentUser(stored->header);
    });
}

// What a row stands for: a stored transaction by its id, an occurrence by its schedule and day;
// nothing for a report's opening entries.
using RowIdentity = std::tuple<bool, std::uint64_t, std::int32_t>;
// The leading flag keeps transaction 12 apart from schedule 12. The day is part of an occurrence's
// identity, so two days of one schedule are two rows; for a stored transaction it is fixed at 0,
// so a transaction whose date was edited is still recognised as the same row.
std::optional<RowIdentity> IdentityOf(const tavix::TTransaction& row) {
    if (row.isOccurrence != 0) return RowIdentity{true, row.scheduleId, row.date.count};
    if (row.header.id == 0) return std::nullopt;
    return RowIdentity{false, row.header.id, 0};
}

// The handed rows that the refresher gives anew take its figures and texts, in their places; those
// it no longer gives were moved out of what the list stands for (another period or category, or a
// schedule changed) and leave it, for the caller has no figure of theirs to show. The rows it gives
// that were not handed (added or copied in the list, or moved into what it stands for) join it
// after them.
void RefreshHandedTransactions(std::vector<tavix::TTransaction>& transactions,
                               const TFormTransactions::Refresher& refresher) {
    // With no refresher the handed rows keep their figures; only DropGoneTransactions changes the
    // list. A refresher that returns nothing is different: then each row with an identity leaves.
    if (!refresher) return;
    const std::vector<tavix::TTransaction> fresh = refresher();
    // The map points into fresh, which is const and outlives it, so the pointers stay valid. If
    // fresh holds an identity twice, the first row wins.
    std::map<RowIdentity, const tavix::TTransaction*> byIdentity;
    for (const tavix::TTransaction& row : fresh)
        if (const auto identity = IdentityOf(row)) byIdentity.emplace(*identity, &row);
    // Noted while the old rows are still there, to tell below which fresh rows are new. Example:
    // handed 1, 2 and an opening entry, fresh 2 and 3, gives the new 2, the opening entry, then 3.
    std::set<RowIdentity> handedIdentities;
    for (tavix::TTransaction& handed : transactions)
        if (const auto identity = IdentityOf(handed)) {
            handedIdentities.insert(*identity);
            if (const auto found = byIdentity.find(*identity); found != byIdentity.end())
                handed = *found->second;
        }
    std::erase_if(transactions, [&byIdentity](const tavix::TTransaction& handed) {
        const auto identity = IdentityOf(handed);
        // Rows without an identity are kept, since their absence from the map says nothing about
        // them.
        return identity && !byIdentity.contains(*identity);
    });
    for (const tavix::TTransaction& row : fresh)
        if (const auto identity = IdentityOf(row); identity && !handedIdentities.contains(*identity))
            transactions.push_back(row);
}

} // namespace

// Called by the queued first fill and by the register's messages. The guard matters because a
// queued call can still arrive after FormClose has detached the list but before the window is
// destroyed.
void TFormTransactions::Reload() {
    if (closed_ || !TransactionsFrame1->IsAttached()) return;
    TTransactionsFrame& list = *TransactionsFrame1;
    switch (use_) {
    case kAccountsAndPeriod: {
        const TFrameTransactionsFilters& bar = *FrameTransactionsFilters1;
        // The filter bar is refreshed before the list is filled, and only when it is on show.
        if (list.FilterPanelShown()) FrameFilters1->Refresh();
        list.SetContentFlags({.IncomeExpenseSections = bar.BtIncomeExpense->isChecked(),
                              .TransfersSection = bar.BtTransfers->isChecked(),
                              .TotalRow = bar.BtTotal->isChecked(),
                              .FutureEntries = true});
        list.SetGrouping({.ByCategory = bar.BtCategories->isChecked(),
                          .ByFamilyMember = bar.BtFamily->isChecked(),
                          .ByPayee = bar.BtPayee->isChecked(),
                          .ByProject = bar.BtProjects->isChecked(),
                          .ByDescription = bar.BtGroupByName->isChecked()});
        list.ShowAccounts(accounts_, bar.StatusFilterActive(), bar.DateFrame1->FirstDay(),
                          bar.DateFrame1->LastDay(), displayCurrency_,
                          static_cast<std::uint8_t>(bar.GetStatusFilter()));
        break;
    }
    case kExternalData:
        // Pruning runs on each reload, the first included, because entries may have gone since the
        // list was handed over; the refresher is asked only once something has changed, as the
        // handed figures are good until then.
        DropGoneTransactions(transactions_);
        if (!handedFresh_) RefreshHandedTransactions(transactions_, refresher_);
        list.SetContentFlags({.TotalRow = true, .FutureEntries = true});
        list.SetGrouping({});
        list.SetViewOptions({.wideLayout = true, .checkBoxes = true, .thirtyColumns = true});
        list.ShowList(transactions_, displayCurrency_);
        break;
    // The report use. Sections for income and expenses appear only with grouping 0; with 3, for
    // instance, the rows are grouped by payee and the sections are off.
    default:
        DropGoneTransactions(transactions_);
        if (!handedFresh_) RefreshHandedTransactions(transactions_, refresher_);
        list.SetViewOptions({});
        list.SetContentFlags({.IncomeExpenseSections = reportGrouping_ == 0, .FutureEntries = true});
        // Grouping by accounts (5) has no group rows in the register.
        list.SetGrouping({.ByCategory = reportGrouping_ == 1,
                          .ByFamilyMember = reportGrouping_ == 2,
                          .ByPayee = reportGrouping_ == 3,
                          .ByProject = reportGrouping_ == 4,
                          .ByDescription = reportGrouping_ == 6});
        list.ShowList(transactions_, displayCurrency_);
        break;
    }
}

// Focus goes to the tree so that the keyboard works on the rows at once.
void TFormTransactions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TransactionsFrame1->Tree().setFocus();
    // After the first fill, which was asked for before the window showed.
    QTimer::singleShot(0, this, [this] { PickFirstEntryRowIfNone(TransactionsFrame1->Tree()); });
}

// Runs once, however often the window is closed. The flag is set before anything else, so a Reload
// set off while the children detach returns at once.
void TFormTransactions::FormClose() {
    if (closed_) return;
    closed_ = true;
    StoreDialogGeometry(*this, section_);
    FrameTransactionsFilters1->Detach();
    FrameFilters1->Detach();
    TransactionsFrame1->Detach();
}

// QDialog::done hides the window, so the geometry is stored before it, while the window is still
// showing. Escape, the title bar's close button and the list's Close button all end here.
void TFormTransactions::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormTransactions::ActionPrintExecute() {
    if (!Dialogs().ShowPrintDialog(printer_, this)) return;
    // Set before the painter begins, since the print job takes its name when it is started.
    printer_.setDocName(DirText(1048, u"Tavix Ledgrin report"));
    QPainter painter;
    if (!painter.begin(&printer_)) {
        // As the main window's Print: a printer or file that cannot be opened is said, not passed
        // over as if the list had gone out.
        ShowErrorBox(this, DirText(38186, u"The printer could not be started."));
        return;
    }
    // The size is in points, so the painter scales it to the printer: at 600 dots per inch, 8
    // points are about 67 device units. The line height must therefore be measured through the
    // painter, after the font is set, and not from the screen font.
    QFont font(this->font().family(), 8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("T")).height();
    VTUtils::TPrintPage page(painter, printer_);
    // The list starts one line below the top; the same unit serves the list and the footer.
    int y = lineHeight;
    TransactionsFrame1->Print(page, y, lineHeight);
    VTUtils::PrintPageFooter(page, lineHeight);
    painter.end();
}
