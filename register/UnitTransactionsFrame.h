#pragma once

// The transaction register: a frame that shows transactions or scheduled transactions in an
// owner-drawn tree with section, date, group and entry rows, totals and running balances. A page
// embeds it, attaches it, sets its content flags, view options and grouping, and fills it through
// one of its three queries. It answers its own changes with the Rebuild message to the owner.

#include "Messages.h"
#include "RegisterColumns.h"
#include "RegisterHints.h"
#include "Settingsstorage.h"
#include "TransactionRows.h"
#include "ViewQueries.h"
#include "VirtualTree.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ImageList;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QPainter;
class TDataBase;
class TFrameActions;

// How a host embeds the register; every field off is the panel's own register.
struct TRegisterHost {
    bool hideButtons = false;
    bool showClose = false;
    bool scheduled = false;
    // The accounts come from the quick-filter bar rather than the host's side panel.
    bool accountsFromFilterBar = false;
};

// How the rows are laid out and ordered.
struct TRegisterView {
    bool allDays = false;
    bool wideLayout = false; // the columns of the report and import lists instead of the 15 own ones
    bool checkBoxes = false;
    bool thirtyColumns = false; // with wideLayout: 30 columns instead of 29
    bool datesAscending = false;
};

class TTransactionsFrame final : public QWidget {
    Q_OBJECT

public:
    static constexpr unsigned kCheckMessage = FrameMessage::CheckChanged;
    static constexpr unsigned kSelectionMessage = FrameMessage::SelectionChanged;
    static constexpr unsigned kChangedMessage = FrameMessage::Rebuild;

    // The windows the register opens live in other parts of the program, which install them.
    struct TNewEntry {
        bool scheduled = false;
        bool expense = true;
        std::uint64_t sourceId = 0; // copy: the entry copied; 0 for none
        tavix::ADate date;
        std::uint64_t withdrawAccount = 0;
        std::uint64_t targetAccount = 0;
        std::uint64_t category = 0;
        std::uint64_t familyMember = 0;
        std::uint64_t payee = 0;
        bool copy = false;
        // edit: sourceId names the stored entry to change in the editor
        bool edit = false;
        // split: a new part of a split; splitId names the stored split it joins, 0 starts a new one
        bool split = false;
        std::uint64_t splitId = 0;
    };
    // Returns the id of the stored entry, 0 when cancelled.
    using EntryEditor = std::function<std::uint64_t(QWidget* owner, const TNewEntry& entry)>;
    using ColumnChooser = TRegisterColumns::Chooser;
    static void SetEntryEditor(EntryEditor editor);
    static void SetColumnChooser(ColumnChooser chooser);
    // The host's quick-filter choices, laid over the query of ShowAccounts (search text upper-cased).
    std::function<void(tavix::TTransactionQuery& query, std::u16string& searchText)> QuickFilters;

    explicit TTransactionsFrame(QWidget* parent = nullptr);
    ~TTransactionsFrame() override;

    void Attach(const WindowHandle& owner, const std::string& section, const TRegisterHost& host = {});
    void Detach();
    void Localize();
    void SetContentFlags(const TRegisterContent& content);
    void SetViewOptions(const TRegisterView& view);
    void SetGrouping(const TRegisterGrouping& grouping);
    void ShowFilterPanel(bool shown);
    void ShowButtonsPanel(bool shown);
    void NotifyOwnerChanged();

    // ---- Queries ----
    void ShowAccounts(const std::set<std::uint64_t>& accountIds, bool statusFilterOn, tavix::ADate firstDay,
                      tavix::ADate lastDay, std::uint64_t displayCurrencyId, std::uint8_t status);
    void ShowScheduled(bool statusFilterOn, bool active);
    // Does nothing on a register that is not attached: the rebuild needs the attached data base.
    void ShowList(const std::vector<tavix::TTransaction>& transactions, std::uint64_t displayCurrencyId);

    // ---- Header, columns, printing, add and copy ----
    void LoadColumns();
    void CustomizeColumns();
    static QString GetColumnCaption(int tag);
    // Prints the rows on the page the host has begun; y moves down past the last row.
    void Print(VTUtils::TPrintPage& page, int& y, int unit);
    void BtAddClick();
    void BtMenuAddClick();
    void BtMenuAddTransactionClick();
    // The items of AddMenu: the clicked one becomes the choice, which is then carried out.
    void BtAddTransactionClick(QAction* item);
    void AddByMenuChoice();
    void BtMenuAddSplitClick();
    void BtCopyClick();
    void UpdateButtons();
    QString SelectionTotalText() const;

    // ---- Commands ----
    // The main window's Edit commands: 1 Add, 2 Copy, 3 Edit, 4 Delete; other codes do nothing.
    void ExecuteCommand(int code);
    void BtEditClick();
    void BtApplyClick();
    void BtDeleteClick();
    void ApplyBatchAction(int code);
    // Answers of the list's incremental search: 0 when the row matches the typed text.
    static int CompareSearchText(const VTUtils::VTRow& row, const QString& text);

    // ---- Drag and drop ----
    bool DragAllowed() const;
    // Re-files the selected entries under the row under the pointer (null over empty space).
    void DropOnNode(TVTNode* target);

    // ---- Hints ----
    using HintLine = TRegisterHints::HintLine;
    static constexpr int kHintWidth = TRegisterHints::kHintWidth;
    const TRegisterHints& Hints() const { return *hints_; }
    std::vector<HintLine> HintLines(const TVTNode& node) const { return hints_->HintLines(node); }
    QSize HintSize(const TVTNode& node, int column) const { return hints_->HintSize(node, column); }
    void DrawHint(QPainter& painter, const QRect& rect, const TVTNode& node, int column) const {
        hints_->DrawHint(painter, rect, node, column);
    }

    std::string LayoutSection() const;
    bool IsAttached() const { return isAttached_; }
    WindowHandle Handle();
    TTransactionRows& Rows() { return rows_; }
    const TTransactionRows& Rows() const { return rows_; }
    int ColumnCount() const { return columns_->Count(); }
    std::uint64_t FirstAccountId() const { return firstAccountId_; }
    // The pictures of the command buttons and menus: 0 add a transaction, 1 add a split.
    const ImageList& ButtonIcons() const { return *buttonIcons_; }

    // Controls, by their names.
    QWidget* ButtonsPanel;
    QWidget* Panel1;
    QPushButton* BtAdd;
    QPushButton* BtCopy;
    QPushButton* BtEdit;
    QPushButton* BtDelete;
    QPushButton* BtClose;
    TFrameActions* FrameActions1;
    QWidget* LeftPanel;
    QWidget* FilterPanel;
    TVirtualDrawTree* TransactionsTreeView;
    QMenu* TransactionMenu;
    QAction* BtApply;
    QAction* BtMenuAdd;
    QAction* BtMenuCopy;
    QAction* BtMenuEdit;
    QAction* BtMenuDelete;
    QAction* BtExpandAll;
    QAction* BtCollapseAll;
    QAction* BtCustomizeColumns;
    QAction* BtMenuAddSplit;
    QMenu* AddMenu;
    QAction* BtAddTransaction;
    QAction* BtAddSplit;

private:
    void RebuildTree(const tavix::TTransactionRefs& entries);
    void HeaderClick(int column, Qt::MouseButton button);
    void HeaderDragged();
    void DrawCell(QPainter& painter, TVTNode& node, int column, const QRect& cell, bool selected);
    static int MeasureItem(const TVTNode& node);
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    tavix::ADate NewEntryDate() const;
    // The stored split of the single selected split row or split part; 0 for any other selection.
    std::uint64_t SelectedSplitId() const;
    // The first account, in the accounts list's order, of those the rows show; 0 for none.
    std::uint64_t FirstShownAccount() const;
    bool IsUnder(const TVTNode* node, const TVTNode* section) const;
    // The rights checks of delete, bulk actions and drops: accounts read-only or hidden for the
    // user, or a reference to a read-only category of another owner.
    bool IsEntryLocked(const tavix::TTransaction& entry) const;
    void ApplyActionToTransaction(int code, tavix::TTransaction& entry) const;
    void ApplyActionToSplit(int code, std::uint64_t splitId);
    // Stores the working copy unless it would come out of the store as it went in.
    bool StoreIfChanged(const tavix::TTransaction& stored, tavix::TTransaction& working);
    static bool HasEntryEditor();
    std::uint64_t RunEntryEditor(const TNewEntry& entry);

    std::unique_ptr<TMessageReceiver> receiver_;
    std::unique_ptr<ImageList> transactionIcons_;
    std::unique_ptr<ImageList> buttonIcons_;
    TTransactionRows rows_;
    bool isAttached_ = false;
    WindowHandle owner_;
    TDataBase* db_ = nullptr;
    bool accountsFromFilterBar_ = false;
    std::uint64_t firstAccountId_ = 0;
    std::unique_ptr<TRegisterColumns> columns_;
    std::unique_ptr<TRegisterHints> hints_;
};
