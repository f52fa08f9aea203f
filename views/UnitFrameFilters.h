#pragma once

// The quick-filter bar embedded in the lists: eleven drop-down buttons (account, category, family
// member, payee, project, tag, favourite mark, priority, transaction, event and loan status) and a
// search box. It only holds the user's choices; its host reads them through the getters when it
// rebuilds and hands them to the data-base queries. Every change is told to the owner with
// the Rebuild message; a dimension is toggled by the ToggleDimension message or a button of the bar.

#include "CategoryMenu.h"
#include "Messages.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ImageList;
class QAction;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TDataBase;

// Which of the bar's parts a host shows; what is not named stays hidden. The category, family
// member, payee, project and tag buttons come and go together as the dictionaries.
struct TFilterFrameParts {
    bool account = false;
    bool favorites = false;
    bool priority = false;
    bool transactionStatus = false;
    bool eventStatus = false;
    bool loanStatus = false;
    bool search = false;
    bool dictionaries = false;
};

// The buttons that go with a category kind, for a host that switches the kind while attached.
struct TFilterKindParts {
    bool favorites = false;
    bool priority = false;
    bool transactionStatus = false;
    bool eventStatus = false;
};

class TFrameFilters final : public QWidget {
    Q_OBJECT

public:
    // The dimensions, by their buttons' Tags.
    enum Dimension : int {
        kAccount = 0,
        kCategory,
        kFamily,
        kPayee,
        kProject,
        kTag,
        kFavorites,
        kPriority,
        kTransactionStatus,
        kEventStatus,
        kLoanStatus,
    };
    static constexpr int kDimensionCount = 11;
    static constexpr int kSearchDelayMs = 400;

    explicit TFrameFilters(QWidget* parent = nullptr);
    ~TFrameFilters() override;

    void Attach(const WindowHandle& owner, const std::string& section, std::uint64_t categoryKind,
                const TFilterFrameParts& parts);
    void Localize();
    void Refresh();
    void SetCategoryKind(std::uint64_t categoryKind, const TFilterKindParts& parts);
    void Detach();

    void GetAccounts(std::set<std::uint64_t>& ids) const;
    void GetCategories(std::vector<std::uint64_t>& ids) const;
    void GetFamilyMembers(std::vector<std::uint64_t>& ids) const;
    void GetPayees(std::vector<std::uint64_t>& ids) const;
    void GetProjects(std::vector<std::uint64_t>& ids) const;
    void GetTags(std::vector<std::uint64_t>& ids) const;
    // The five lists above at once, into the fields of those names of a query or request.
    template <class Target> void GetReferences(Target& target) const {
        GetCategories(target.categories);
        GetFamilyMembers(target.familyMembers);
        GetPayees(target.payees);
        GetProjects(target.projects);
        GetTags(target.tags);
    }
    bool IsFilterOn(int tag) const;
    bool IsFavoriteChecked() const;
    int GetPriority() const;
    int GetTransactionStatus() const;
    int GetEventStatus() const;
    bool IsLoanCompleted() const;
    // As typed; hosts upper-case it.
    QString GetSearchText() const;
    void NotifyOwner();
    // The list the bar narrows: Down in the search box moves the keyboard there, and Tab from the
    // bar goes on to it.
    void SetResultsList(QWidget* list);

    bool IsAttached() const { return attached_; }
    std::uint64_t CategoryKind() const { return categoryKind_; }
    // The tool bar's width the last time it showed captions.
    int CaptionsWidth() const { return captionsWidth_; }
    WindowHandle Handle();

    // ---- Event handlers ----
    void BtFilterClick(int tag);
    void ToggleDimension(std::int64_t tag);
    void BuildAccountsMenu();
    // A dimension menu's item (accounts and the five category kinds).
    void DimensionMenuItemClick(int dimension, QAction& item);
    // A value menu's item (favourites, priority and the three status menus), by its Tag.
    void ChooseValue(int dimension, int value);
    void UpdateCaptions();
    void Panel1Resize();
    void EdSearchChange();
    void SearchTimerTimer();
    void EdSearchRightButtonClick();
    // Enter: the owner hears of a search still waiting for its delay at once.
    void SearchNow();
    // Down: the search at once, then the keyboard to the first hit of the results list.
    void MoveIntoResults();

    // Controls, by their names.
    QWidget* Panel1;
    QToolBar* FiltersToolBar;
    std::array<QToolButton*, kDimensionCount> Buttons{};
    std::array<QMenu*, kDimensionCount> Menus{};
    QWidget* RightPanel;
    QLineEdit* EdSearch;
    QAction* SearchGlyph;
    QAction* ClearButton;
    QTimer* SearchTimer;
    std::unique_ptr<ImageList> ToolBarImages;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void BuildValueMenu(int dimension, const std::vector<std::pair<const char*, int>>& items, int checkedTag);
    void PopupDimensionMenu(int dimension);
    void BuildKindMenu(int dimension);
    std::vector<std::uint64_t>* SelectionOf(int dimension);
    const std::vector<std::uint64_t>* SelectionOf(int dimension) const;
    std::uint64_t KindOf(int dimension) const;
    int CheckedValue(int dimension) const;
    void SetButtonsDown();
    // Drops the chosen ids that the open data base does not show the logged-in user; a dimension
    // left without a choice by that is switched off.
    void KeepVisibleSelections();
    void FocusFirstHit();
    // The first hit, only where the list has no current row: the row the user had stays his.
    void FocusFirstHitIfNone();
    // What a rebuild asked for, done at most once.
    void FocusAfterRebuild();

    std::unique_ptr<TMessageReceiver> receiver_;
    bool attached_ = false;
    WindowHandle owner_;
    QPointer<QWidget> resultsList_;
    // What the list does once it shows a search that Down or Tab asked for: Down picks the first
    // hit, Tab the first hit only where the search took away the row the user had.
    enum class AfterRebuild { Nothing, FirstHit, FirstHitIfNone };
    AfterRebuild afterRebuild_ = AfterRebuild::Nothing;
    // Asked for by the last rebuild and not yet done.
    AfterRebuild focusAfterRebuild_ = AfterRebuild::Nothing;
    TDataBase* db_ = nullptr;
    const ImageList* icons_ = nullptr;
    std::string section_ = "Filters";
    std::uint64_t categoryKind_ = 0;
    int captionsWidth_ = 0;
    bool captionsShown_ = true;
    std::array<bool, kDimensionCount> on_{};
    std::set<std::uint64_t> accounts_;
    std::vector<std::uint64_t> categories_, family_, payees_, projects_, tags_;
    std::map<std::uint64_t, std::vector<std::uint64_t>> savedCategories_;
    std::array<CategoryTagMap, 6> menuMaps_;
    std::array<QString, 6> firstItemCaptions_;
    std::array<QString, 6> baseCaptions_;
};
