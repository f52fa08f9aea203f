#pragma once
// The editor of one entry of a category kind: name, comment, icon, access and, for a top-level
// category of transactions, whether it serves income, expenses or both.

#include "Category.h"

#include <QDialog>

#include <cstdint>

class ImageList;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QAction;
class QLabel;
class TDataBase;
class TFrameAccessRestrictions;

class TFormEditType final : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditType(QWidget* owner);

    // With id 0 a new entry below `parent`, else that entry. The id it was stored under, or 0 when
    // the user cancelled or the store refused it.
    std::uint64_t Execute(std::uint64_t id, std::uint64_t parent);

    const tavix::TCategory& EditedCategory() const { return EditedCategory_; }
    bool IsLocked() const { return locked_; }

    QToolButton* BtIcon;
    QLabel* LbName;
    QLineEdit* EdName;
    QAction* TypeButton;
    QLabel* LbComment;
    QPlainTextEdit* EdComment;
    TFrameAccessRestrictions* FrameAccessRestrictions1;
    QPushButton* BtOk;
    QPushButton* BtCancel;
    QMenu* TypeMenu;
    QAction* BtAll;
    QAction* BtIncome;
    QAction* BtExpenses;

    void BtIconClick();
    void SetType(std::uint64_t parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateTypeButton();
    void ShowIcon();

    TDataBase* db_ = nullptr;
    ImageList* CategoryIcons = nullptr;
    tavix::TCategory EditedCategory_;
    bool locked_ = false;
};
