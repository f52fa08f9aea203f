/*
 * Keeps the budget editor's include and exclude filter lists in step with budget_.filters. A pick
 * from a menu or from the category picker goes through AddFilter into the budget, and both lists
 * are then rebuilt from it; a deletion changes the budget first in the same way. The rows on show
 * are held in includeRows_ and excludeRows_ in list order, which is how a selected item leads back
 * to its id. Since addExclude_ alone decides which side a pick lands on, it has to be set before a
 * pick menu opens.
 */
#include "UnitEditBudget.h"

#include "BudgetEditorParts.h"
#include "CategoryPicker.h"
#include "CategorySource.h"
#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "ImageList.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

using namespace budgeteditor;
using namespace budgets;

FilterSwitches TFormEditBudget::Switches() const {
    FilterSwitches switches;
    switches.transfers = CBTransfers->isChecked();
    switches.loans = CBLoans->isChecked();
    switches.includeUncleared = CBIncludeUncleared->isChecked();
    switches.includeCustom = CBIncludeCustom->isChecked();
    switches.excludeUncleared = CBExcludeUncleared->isChecked();
    switches.excludeCustom = CBExcludeCustom->isChecked();
    return switches;
}

// The side is taken from addExclude_, not from the caller. The lists are not refilled here, so
// that several picks cost one refill at the end.
void TFormEditBudget::AddFilter(std::uint8_t kind, std::uint64_t id) {
    AddBudgetFilter(budget_.filters, kind, id, addExclude_);
}

void TFormEditBudget::RemoveFilter(std::uint64_t id) {
    RemoveBudgetFilter(budget_.filters, id);
}

void TFormEditBudget::FillFilterLists() {
    FillIncludeFilters();
    FillExcludeFilters();
}

void TFormEditBudget::FillIncludeFilters() {
    FillFilterList(false);
}

void TFormEditBudget::FillExcludeFilters() {
    FillFilterList(true);
}

// Works out the rows anew from the budget, then the items, the heights, the delete button and the
// captions, which all depend on the rows.
void TFormEditBudget::FillFilterList(bool exclude) {
    TDataBase* db = db_;
    // No value means that the id names nothing or an entry of the wrong type. A hidden entry comes
    // back with the last field set and neither icon nor name, so its name does not reach the list.
    const FilterLookup lookup = [db](std::uint8_t kind, std::uint64_t id) -> std::optional<FilterEntryLook> {
        const tavix::TBaseEntry* entry = db->FindEntry(id, tavix::kTableGeneral);
        if (entry == nullptr) return std::nullopt;
        if (kind == tavix::kBudgetFilterAccount) {
            if (entry->header.typeCode != tavix::kTypeAccount) return std::nullopt;
            const auto& account = static_cast<const tavix::TAccount&>(*entry);
            if (db->IsAccountGroupHidden(account)) return FilterEntryLook{0, {}, true};
            return FilterEntryLook{account.icon, db->GetString(account.nameTextId)};
        }
        if (entry->header.typeCode != tavix::kTypeCategory) return std::nullopt;
        const auto& category = static_cast<const tavix::TCategory&>(*entry);
        if (db->IsCategoryEntryHidden(category)) return FilterEntryLook{0, {}, true};
        return FilterEntryLook{category.icon, db->GetString(category.nameTextId)};
    };
    // Item i of the list must stay row i of this vector: deleting finds the ids by that index.
    std::vector<FilterRow>& rows = exclude ? excludeRows_ : includeRows_;
    rows = BuildFilterRows(budget_.filters, exclude, filterTexts_, lookup);
    QListWidget* list = exclude ? ExcludeFiltersList : IncludeFiltersList;
    list->clear();
    const ImageList* icons = CategoryIcons();
    for (const FilterRow& row : rows) {
        auto* item = new QListWidgetItem(list);
        item->setSizeHint(QSize(0, kFilterItemHeight));
        // Id 0 marks a group's heading, which carries the kind's icon and is greyed while
        // inactive; the other rows are entries, indented through the role.
        if (row.id == 0) {
            item->setText(ToQString(row.text));
            const QIcon icon = KindIcon(row.kind);
            item->setIcon(row.active ? icon : QIcon(icon.pixmap(20, 20, QIcon::Disabled)));
            if (!row.active) item->setForeground(list->palette().color(QPalette::Disabled, QPalette::Text));
        } else {
            item->setText(ToQString(row.text));
            item->setData(kFilterRowIndentedRole, true);
            if (icons != nullptr) item->setIcon(icons->Icon(row.imageIndex));
        }
    }
    TCollapsiblePanel* panel = exclude ? ExcludeFiltersPanel : IncludeFiltersPanel;
    // Until the list has a position below the panel's top, 90 stands in for it. Three rows then
    // give a list of 3 * 28 + 4 = 88 and a panel of 84 + 90 + 50 = 224.
    const int listTop = list->pos().y() > 0 ? list->pos().y() : 90;
    panel->SetClientHeight(static_cast<int>(rows.size()) * kFilterItemHeight + listTop + 50);
    list->setFixedHeight(static_cast<int>(rows.size()) * kFilterItemHeight + 4);
    // The new items are unselected, so the delete button goes off after each refill.
    UpdateDeleteButtons();
    UpdateFilterSummaries();
}

void TFormEditBudget::BuildAccountsMenu() {
    AccountsMenu->clear();
    // The tags start again from 1, so the old pairs have to go together with the old actions.
    pickMaps_[0].clear();
    std::vector<tavix::TAccount> accounts;
    db_->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    const ImageList* icons = CategoryIcons();
    int tag = 0;
    for (const tavix::TAccount& account : accounts) {
        ++tag;
        QAction* item = AccountsMenu->addAction(ToQString(account.name));
        item->setObjectName(QStringLiteral("Account_Item%1").arg(account.header.id));
        if (icons != nullptr) item->setIcon(icons->Icon(account.icon));
        SetTag(*item, tag);
        pickMaps_[0][tag] = account.header.id;
        connect(item, &QAction::triggered, this, [this, item] { PickMenuItemClick(0, *item); });
    }
}

// The tag leads to the id through the map of the kind; a tag not found there counts as id 0.
void TFormEditBudget::PickMenuItemClick(std::uint8_t kind, QAction& item) {
    if (item.menu() != nullptr) return; // its sub-menu's first item stands for the entry itself
    const auto found = pickMaps_[kind].find(TagOf(item));
    const std::uint64_t id = found != pickMaps_[kind].end() ? found->second : 0;
    if (kind == 0) {
        const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
        // An account deleted since the menu was built adds nothing.
        if (entry != nullptr && entry->header.typeCode == tavix::kTypeAccount) AddFilter(0, id);
        FillFilterLists();
        return;
    }
    AddCategoryKindFilter(kind, kKindRoots[kind], id);
}

// An id that names a category is added at once; any other opens the picker on the tree of
// categoryKind, where several can be chosen.
void TFormEditBudget::AddCategoryKindFilter(std::uint8_t kind, std::uint64_t categoryKind, std::uint64_t id) {
    const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
    if (entry != nullptr && entry->header.typeCode == tavix::kTypeCategory) {
        AddFilter(kind, id);
    } else {
        // The select item (it carries the kind id) or a category deleted meanwhile: the picker.
        if (std::unique_ptr<ICategoryPicker> picker = MakeCategoryPicker(this)) {
            std::vector<std::uint64_t> ids;
            if (picker->SelectMany(ids, categoryKind))
                for (std::uint64_t picked : ids)
                    AddFilter(kind, picked);
        }
        // Entries may have been changed from within the picker.
        TDataBaseCategorySource source(db_);
        BuildCategoryMenu(
            true, source, categoryKind, *pickMenus_[kind],
            [this, kind](QAction& item) { PickMenuItemClick(kind, item); }, selectCaptions_[kind],
            pickMaps_[kind], CategoryIcons());
    }
    FillFilterLists();
}

// Remembers the kind for this side (index 0 include, 1 exclude), so that the next click on the add
// button goes straight to its pick menu.
void TFormEditBudget::ChooseKind(bool exclude, std::uint8_t kind) {
    addExclude_ = exclude;
    chosenKind_[exclude ? 1 : 0] = kind;
    for (QAction* item : kindGroups_[exclude ? 1 : 0]->actions())
        item->setChecked(item->data().toInt() == kind);
    (exclude ? BtAddExcludeFilter : BtAddIncludeFilter)->setIcon(KindIcon(kind));
    ShowPickMenu(exclude);
}

void TFormEditBudget::BtAddFilterClick(bool exclude) {
    addExclude_ = exclude;
    // A negative value means that no kind has been chosen on this side yet, and the menu of kinds
    // comes first.
    if (chosenKind_[exclude ? 1 : 0] >= 0) {
        ShowPickMenu(exclude);
        return;
    }
    QToolButton* button = exclude ? BtAddExcludeFilter : BtAddIncludeFilter;
    (exclude ? AddExcludeFilterMenu : AddIncludeFilterMenu)
        ->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The popup returns at once and the pick arrives later, so the side is noted in addExclude_ for
// it.
void TFormEditBudget::ShowPickMenu(bool exclude) {
    addExclude_ = exclude;
    const int chosen = chosenKind_[exclude ? 1 : 0];
    if (chosen < 0) return;
    const auto kind = static_cast<std::uint8_t>(chosen);
    // Accounts have no category tree; their menu opens as BuildAccountsMenu last left it.
    if (kind != 0) {
        TDataBaseCategorySource source(db_);
        BuildCategoryMenu(
            false, source, kKindRoots[kind], *pickMenus_[kind],
            [this, kind](QAction& item) { PickMenuItemClick(kind, item); }, selectCaptions_[kind],
            pickMaps_[kind], CategoryIcons());
    }
    QToolButton* button = exclude ? BtAddExcludeFilter : BtAddIncludeFilter;
    pickMenus_[kind]->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TFormEditBudget::BtDelFilterClick(bool exclude) {
    QListWidget* list = exclude ? ExcludeFiltersList : IncludeFiltersList;
    const std::vector<FilterRow>& rows = exclude ? excludeRows_ : includeRows_;
    // The ids are collected before anything is removed. With rows 0, 12, 15 all selected, 12 and
    // 15 go and the heading's 0 is passed over.
    std::vector<std::uint64_t> doomed;
    for (int i = 0; i < list->count() && static_cast<std::size_t>(i) < rows.size(); ++i)
        if (list->item(i)->isSelected()) doomed.push_back(rows[static_cast<std::size_t>(i)].id);
    for (std::uint64_t id : doomed)
        if (id != 0) RemoveFilter(id);
    FillFilterList(exclude);
}

void TFormEditBudget::UpdateDeleteButtons() {
    for (bool exclude : {false, true}) {
        QListWidget* list = exclude ? ExcludeFiltersList : IncludeFiltersList;
        const std::vector<FilterRow>& rows = exclude ? excludeRows_ : includeRows_;
        bool any = false;
        // FillFilterList replaces the rows before the items, so the two counts can differ for a
        // moment; both bounds keep the index valid. A selected heading alone does not enable the
        // button.
        for (int i = 0; i < list->count() && static_cast<std::size_t>(i) < rows.size(); ++i)
            any = any || (list->item(i)->isSelected() && rows[static_cast<std::size_t>(i)].id != 0);
        (exclude ? BtDelExcludeFilter : BtDelIncludeFilter)->setEnabled(any);
    }
}

void TFormEditBudget::UpdateFilterSummaries() {
    const FilterSwitches switches = Switches();
    ExcludeFiltersPanel->SetCaption(
        ToQString(FilterCaption(ToU16(excludeTitle_), ExcludeFilterCount(excludeRows_.size(), switches))));
    IncludeFiltersPanel->SetCaption(
        ToQString(FilterCaption(ToU16(includeTitle_), IncludeFilterCount(includeRows_.size(), switches))));
}

// Ticking one box clears the other, while unticking leaves the partner alone, so both may be off.
// Clearing the partner cannot bounce back, as an unticked box changes nothing here but the
// captions.
void TFormEditBudget::CheckPartner(QCheckBox* box, QCheckBox* partner) {
    if (box->isChecked()) partner->setChecked(false);
    UpdateFilterSummaries();
}
