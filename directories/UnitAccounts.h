#pragma once

// The modal accounts manager: every account and account group as one two-level tree in the
// user's own order, with the commands that add, edit, delete, re-order and re-group them. The
// rows are numbered and their numbers stored as the user's positions at every rebuild.

#include "AccountTreeRules.h"

#include <QDialog>
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <unordered_map>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TFormAccounts;

// What every row of the tree carries.
struct AccNodeInfo {
    QTreeWidgetItem* node = nullptr;
    std::uint64_t id = 0;
    std::int8_t kind = accounts::kAccountRow;
    std::uint32_t position = 0;
    std::uint64_t currency = 0;
    std::int32_t icon = 0;
    double amount = 0;
    std::uint8_t shown = 1;
    std::u16string name;
    std::u16string comment;
};

// The tree takes drags of its own account rows only, and drops on group rows or below the rows.
class TAccountsTree final : public QTreeWidget {
    Q_OBJECT
public:
    TAccountsTree(TFormAccounts& form, QWidget* parent);

    QTreeWidgetItem* ItemFromIndex(const QModelIndex& index) const { return itemFromIndex(index); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TFormAccounts& form_;
};

class TFormAccounts final : public QDialog {
    Q_OBJECT
public:
    explicit TFormAccounts(QWidget* owner);

    void Execute();
    // Reads the accounts and groups again, keeping the expanded state and the focused row, and
    // stores every row's number as the user's position.
    void Rebuild();

    void BtAddClick();
    // 0 chooses Account, 1 Group.
    void BtAccountClick(int tag);
    void BtEditClick();
    void BtDelClick();
    void BtUpClick();
    void BtDownClick();
    void AccountsTreeDblClick();
    void UpdateButtons();
    // Whether a drag from `source` may be dropped on `target` (null: below the rows).
    bool AccountsTreeDragOver(const QObject* source, const QTreeWidgetItem* target) const;
    // The focused account row moves into the group row (null: out of any group).
    void AccountsTreeDragDrop(const QTreeWidgetItem* target);

    const AccNodeInfo* Info(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* NodeOf(std::uint64_t id) const;
    int ButtonsPanelWidth() const;

    TAccountsTree* AccountsTree = nullptr;
    QWidget* ButtonsPanel = nullptr;
    QToolButton* BtAdd = nullptr;
    QMenu* AddMenu = nullptr;
    QAction* BtAccount = nullptr;
    QAction* BtGroup = nullptr;
    QPushButton* BtEdit = nullptr;
    QPushButton* BtDel = nullptr;
    QToolButton* BtUp = nullptr;
    QToolButton* BtDown = nullptr;
    QPushButton* BtExit = nullptr;

private:
    void LayOutButtons();
    void SwapWithSibling(int step);
    void StorePosition(const AccNodeInfo& info, std::uint32_t position);
    void AddRow(QTreeWidgetItem* parent, const accounts::AccountRow& row,
                const std::unordered_map<std::uint64_t, bool>& expanded);
    // Runs the editor of the row's kind; true when it stored something.
    bool EditRow(const AccNodeInfo& info);
    QString DeleteQuestion(const AccNodeInfo& info) const;

    std::unordered_map<const QTreeWidgetItem*, AccNodeInfo> infos_;
    QString deleteQuestion_;
    int addTag_ = -1;
};
