#pragma once

// The modal editor of one budget or saving target: amount, currency, interval, dates, name and
// comment on the left; on the right, behind "Advanced settings", the categorisation, the include
// and exclude filter lists with their switches, and the accumulation of earlier periods.

#include "BudgetRules.h"
#include "CategoryMenu.h"
#include "Messages.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Budget.h"
#include "Currency.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class TAmountEdit;
class TCollapsiblePanel;
class TDataBase;
class TFrameAccessRestrictions;
class TFrameCategorySelector;

class TFormEditBudget final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 600;
    static constexpr int kMinimumHeight = 415;

    explicit TFormEditBudget(QWidget* owner);
    ~TFormEditBudget() override;

    // 0 (or an id that names no budget) makes a new budget. True when the budget was stored; false
    // when the user cancelled or the data base refused it (the user is told).
    bool Execute(std::uint64_t id);
    // The id of the budget the last Execute stored; 0 when none was.
    std::uint64_t StoredBudgetId() const { return storedId_; }

    const tavix::TBudget& WorkingBudget() const { return budget_; }
    const std::vector<budgets::FilterRow>& IncludeRows() const { return includeRows_; }
    const std::vector<budgets::FilterRow>& ExcludeRows() const { return excludeRows_; }
    bool AdvancedSettingsShown() const { return advanced_; }
    bool AddTargetIsExclude() const { return addExclude_; }
    QMenu* PickMenu(std::uint8_t kind) const { return pickMenus_[kind]; }

    // ---- The filter lists ----
    void AddFilter(std::uint8_t kind, std::uint64_t id);
    void RemoveFilter(std::uint64_t id);
    void FillFilterLists();
    void FillIncludeFilters();
    void FillExcludeFilters();
    void BuildAccountsMenu();
    void AddCategoryKindFilter(std::uint8_t kind, std::uint64_t categoryKind, std::uint64_t id);
    void PickMenuItemClick(std::uint8_t kind, QAction& item);
    // A kind chosen in a panel's kind menu: the add button takes its icon and opens its pick menu.
    void ChooseKind(bool exclude, std::uint8_t kind);
    void BtAddFilterClick(bool exclude);
    void BtDelFilterClick(bool exclude);
    void UpdateFilterSummaries();
    void UpdateDeleteButtons();

    // ---- Other handlers ----
    void CBIntervalChange();
    void CBAccumulateClick();
    void BtExSettingsClick();
    void PanelExpanded(int tag);

    // Controls, by their names.
    QToolBar* TransactionType;
    QAction* BtBudget;
    QAction* BtSave;
    QAction* BtExSettings;
    TAmountEdit* EdValue;
    QComboBox* CBCurrency;
    QComboBox* CBInterval;
    QCheckBox* CkBeginDate;
    QDateEdit* EdBeginDate;
    QCheckBox* CkEndDate;
    QDateEdit* EdEndDate;
    QLineEdit* EdName;
    QPlainTextEdit* EdComment;
    QSplitter* RightSplitter;
    QWidget* FiltersPanel;
    TCollapsiblePanel* CategoriesPanel;
    TCollapsiblePanel* IncludeFiltersPanel;
    TCollapsiblePanel* ExcludeFiltersPanel;
    TCollapsiblePanel* SettingsPanel;
    TFrameCategorySelector* FrameCategorySelector1;
    QCheckBox* CBTransfers;
    QCheckBox* CBLoans;
    QCheckBox* CBIncludeUncleared;
    QCheckBox* CBIncludeCustom;
    QCheckBox* CBExcludeUncleared;
    QCheckBox* CBExcludeCustom;
    QToolButton* BtAddIncludeFilter;
    QToolButton* BtDelIncludeFilter;
    QToolButton* BtAddExcludeFilter;
    QToolButton* BtDelExcludeFilter;
    QListWidget* IncludeFiltersList;
    QListWidget* ExcludeFiltersList;
    QMenu* AddIncludeFilterMenu;
    QMenu* AddExcludeFilterMenu;
    QMenu* AccountsMenu;
    QCheckBox* CBAccumulate;
    QComboBox* CBDepth;
    TFrameAccessRestrictions* FrameAccessRestrictions1;

    void done(int result) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void Localize();
    QWidget* NewFilterPanel(bool exclude);
    QMenu* NewKindMenu(bool exclude);
    void FillFilterList(bool exclude);
    void ShowPickMenu(bool exclude);
    void ShowAdvancedSettings();
    void CategorySelectorChanged();
    void CheckPartner(QCheckBox* box, QCheckBox* partner);
    std::uint64_t ChosenCurrency() const;
    bool Store(bool edit);
    budgets::FilterSwitches Switches() const;

    std::unique_ptr<TMessageReceiver> receiver_;
    TDataBase* db_ = nullptr;
    tavix::TBudget budget_;
    std::uint64_t storedId_ = 0;
    std::vector<tavix::TCurrency> currencies_;
    std::vector<budgets::FilterRow> includeRows_;
    std::vector<budgets::FilterRow> excludeRows_;
    budgets::FilterTexts filterTexts_;
    QString includeTitle_;
    QString excludeTitle_;
    bool advanced_ = false;
    bool addExclude_ = false;
    bool localized_ = false;
    std::array<int, 2> chosenKind_{-1, -1}; // per panel, -1 for none
    std::array<QActionGroup*, 2> kindGroups_{};
    std::array<QMenu*, budgets::kFilterKindCount> pickMenus_{};
    std::array<CategoryTagMap, budgets::kFilterKindCount> pickMaps_;
    std::array<QString, budgets::kFilterKindCount> selectCaptions_;
    std::u16string shownAmount_;
    double loadedAmount_ = 0;
    // What the date pickers showed when the budget was loaded.
    QDate shownBegin_, shownEnd_;
};
