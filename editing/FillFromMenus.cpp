/*
 * Fills two popup menus, one of past entries and templates and one of loans, and passes the chosen
 * id to the owner's callbacks. Each item gets a running number as its tag, and a map per menu
 * leads from that tag back to the 64-bit id, which is looked up at the moment of the click. The
 * fill-from menu is rebuilt on every call, the loans menu is filled once.
 */
#include "FillFromMenus.h"

#include "DataBase.h"
#include "ImageList.h"
#include "LoanFigures.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "ShownAmounts.h"
#include "TypeThroughMenu.h"

#include <QAction>
#include <QMenu>

#include <utility>
#include <vector>

namespace {

// Null without settings; the menus then carry no icons but still note the imageIndex property.
const ImageList* CategoryIcons() {
    Settings::CSettingsStorage* settings = GetSettings();
    return settings != nullptr ? static_cast<const ImageList*>(settings->CategoriesIcons24) : nullptr;
}

// A tag that is not in the map reads 0.
std::uint64_t IdOf(const std::map<int, std::uint64_t>& ids, const QAction& item) {
    const auto found = ids.find(TagOf(item));
    return found != ids.end() ? found->second : 0;
}

} // namespace

// The item handlers capture this, so the object must stay alive and at its address while the menus
// can be clicked.
TFillFromMenus::TFillFromMenus(QWidget& owner, EntryChosen entryChosen, LoanChosen loanChosen)
    : fillFrom_(new QMenu(&owner)), loans_(new QMenu(&owner)), entryChosen_(std::move(entryChosen)),
      loanChosen_(std::move(loanChosen)) {
    fillFrom_->setObjectName(QStringLiteral("AutoFillMenu"));
    loans_->setObjectName(QStringLiteral("LoansMenu"));
}

void TFillFromMenus::BuildFillFrom(TDataBase& db, std::uint64_t withdrawAccount, std::uint64_t targetAccount,
                                   const QString& noneCaption) {
    ClearMenu(*fillFrom_);
    // Cleared along with the items, because the numbering starts again at 1 and an old tag would
    // lead to a former id.
    fillFromIds_.clear();
    int counter = 0;
    std::vector<tavix::TransactionHistory> history;
    std::vector<tavix::TransactionHistory> templates;
    db.GetTransactionHistory(history, templates, 24, withdrawAccount, targetAccount);
    const ImageList* icons = CategoryIcons();
    const auto addItem = [&](QMenu& menu, const tavix::TransactionHistory& item, bool isTemplate) {
        QAction* action = AddMenuItem(
            menu, QStringLiteral("QExpence_%1").arg(item.EntryId),
            LiteralMenuCaption(ToQString(item.Description)), ++counter,
            [this, isTemplate](QAction& clicked) { entryChosen_(IdOf(fillFromIds_, clicked), isTemplate); });
        action->setProperty("imageIndex", item.Icon);
        if (icons != nullptr) action->setIcon(icons->Icon(item.Icon));
        // The counter runs on through both lists, so tags stay unique across the submenu and the
        // main menu: two templates take 1 and 2, the first history item 3.
        fillFromIds_[counter] = item.EntryId;
    };
    if (!templates.empty()) {
        QMenu* scheduler =
            AddSubMenu(*fillFrom_, QStringLiteral("Scheduler"), ToQString(Translate(1224, u"Templates")));
        AddMenuSeparator(*fillFrom_, QStringLiteral("Separator"));
        for (const auto& item : templates)
            addItem(*scheduler, item, true);
    }
    for (const auto& item : history)
        addItem(*fillFrom_, item, false);
    // Depends on the history alone, so this disabled line also appears below a filled template
    // submenu.
    if (history.empty())
        AddMenuItem(*fillFrom_, QStringLiteral("QExpence_none"), noneCaption)->setEnabled(false);
}

void TFillFromMenus::BuildLoans(TDataBase& db, const QString& noneCaption) {
    // A menu that already has items is left as it is, with its ids.
    if (!loans_->actions().isEmpty()) return;
    int counter = 0;
    const auto choose = [this](QAction& item) { loanChosen_(IdOf(loanIds_, item)); };
    AddMenuItem(*loans_, QStringLiteral("Loan_none"), noneCaption, ++counter, choose);
    // The "none" item has tag 1 and gives id 0; the separator takes no number, so the first loan
    // has tag 2.
    loanIds_[counter] = 0;
    AddMenuSeparator(*loans_, QStringLiteral("Separator"));
    std::vector<tavix::TLoan> loans;
    tavix::TLoanQuery query;
    query.dataBase = &db;
    query.result = &loans;
    query.statusFilterOn = true;
    query.completedWanted = false;
    query.shownRemainder = LoanRemainderAsShown(db);
    db.CalculateLoans(query);
    const ImageList* icons = CategoryIcons();
    for (const tavix::TLoan& loan : loans) {
        const tavix::TBaseEntry* category = db.FindEntry(loan.category, tavix::kTableGeneral);
        // The type is checked before the cast; a missing entry or one of another type gives image
        // 0.
        const int image = category != nullptr && category->header.typeCode == tavix::kTypeCategory
                              ? static_cast<const tavix::TCategory*>(category)->icon
                              : 0;
        QAction* item = AddMenuItem(*loans_, QStringLiteral("Loan_%1").arg(loan.header.id),
                                    LiteralMenuCaption(ToQString(loan.name)), ++counter, choose);
        item->setProperty("imageIndex", image);
        if (icons != nullptr) item->setIcon(icons->Icon(image));
        loanIds_[counter] = loan.header.id;
    }
}
