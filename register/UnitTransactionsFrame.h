#pragma once

// The transaction register: a frame that shows transactions or scheduled transactions in an
// owner-drawn tree with section, date, group and entry rows, totals and running balances. A page
// embeds it, attaches it, sets its content flags, view options and grouping, and fills it through
// one of its three queries. It answers its own changes with the Rebuild message to the owner.
// The frame keeps the layout, the queries and the wiring; behind it TRegisterColumns keeps the
// header and prints, TRegisterHints draws the hint card, TRegisterCommands carries out the commands
// with the user's rights and TRegisterDragDrop re-files dropped rows. The editor and the column
// chooser come from the host (SetServices).

#include "Messages.h"
#include "RegisterColumns.h"
#include "RegisterHints.h"
#include "RegisterServices.h"
#include "RowSelection.h"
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
class TRegisterCommands;
class TRegisterDragDrop;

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

    using TNewEntry = TRegisterNewEntry;
    using EntryEditor = TRegisterServices::EntryEditor;
    using ColumnChooser = TRegisterServices::ColumnChooser;
    // The host's quick-filter choices, laid over the query of ShowAccounts (search text upper-cased).
    std::function<void(tavix::TTransactionQuery& query, std::u16string& searchText)> QuickFilters;

    explicit TTransactionsFrame(QWidget* parent = nullptr);
    ~TTransactionsFrame() override;

    // The editor and chooser of the program; until set, their commands stay off.
    void SetServices(TRegisterServices services);
    const TRegisterServices& Services() const { return services_; }

    void Attach(const WindowHandle& owner, const std::string& section, const TRegisterHost& host = {});
    void Detach();
    void Localize();
    void SetContentFlags(const TRegisterContent& content);
    void SetViewOptions(const TRegisterView& view);
    void SetGrouping(const TRegisterGrouping& grouping);
    void ShowFilterPanel(bool shown);
    void ShowButtonsPanel(bool shown);
    bool FilterPanelShown() const;
    // Where the host places its quick-filter bar; shown by ShowFilterPanel.
    QWidget& FilterPanelPlace();
    // The register lines up with the page around it instead of keeping a window's margins.
    void SetNoMargins();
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
    // Whether that Edit command (PanelCommand) can be carried out on the selection now.
    bool CommandAvailable(int code) const;
    // Answers of the list's incremental search: 0 when the row matches the typed text.
    static int CompareSearchText(const VTUtils::VTRow& row, const QString& text, bool wholeText = false);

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
    // The list a host gives the focus to or reads the rows of.
    TVirtualDrawTree& Tree() const { return *TransactionsTreeView; }
    WindowHandle Handle();
    TTransactionRows& Rows() { return rows_; }
    const TTransactionRows& Rows() const { return rows_; }
    int ColumnCount() const { return columns_->Count(); }
    std::uint64_t FirstAccountId() const { return firstAccountId_; }
    // The pictures of the command buttons and menus: 0 add a transaction, 1 add a split.
    const ImageList& ButtonIcons() const { return *buttonIcons_; }

Q_SIGNALS:
    // The Close button, shown for a register in a window of its own.
    void CloseClicked();

private:
    // Controls, by their names (tests find them by these object names).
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

    // `idsDistinct`: the entries are the data base query's own rows, whose ids never repeat.
    void RebuildTree(const tavix::TTransactionRefs& entries, bool idsDistinct = false);
    // After a rebuild: the rows of the entry an editor stored, or else of what an Undo or Redo touched.
    void SelectChangedRows();
    void HeaderClick(int column, Qt::MouseButton button);
    void HeaderDragged();
    static int MeasureItem(const TVTNode& node);
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    // The commands' states for the selection, without telling the owner.
    void EnableCommands();
    struct TEditCommand;
    static const TEditCommand kEditCommands[4];
    // The first account, in the accounts list's order, of those the rows show; 0 for none.
    std::uint64_t FirstShownAccount() const;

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
    TRegisterServices services_;
    std::uint64_t pendingSelection_ = 0;
    TRevertWatch revertWatch_;
    std::unique_ptr<TRegisterCommands> commands_;
    std::unique_ptr<TRegisterDragDrop> dragDrop_;
};
