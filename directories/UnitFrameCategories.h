#pragma once
// The tree of one category kind with its search box and command buttons, embedded in the
// dictionaries window (manage mode) and in the category picker (pick mode, one or many).

#include "CategoryRows.h"
#include "Messages.h"

#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <vector>

class ImageList;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDataBase;
class TFrameCategories;

// The message a picker's frame posts to its owner when a row was chosen by double click.
inline constexpr unsigned kCategoryChosenMessage = FrameMessage::ItemChosen;

// The tree control: drags carry the selected rows within this tree only, and the frame decides
// where they may land.
class TCategoriesTree final : public QTreeWidget {
    Q_OBJECT

public:
    explicit TCategoriesTree(TFrameCategories& frame);
    void keyboardSearch(const QString& search) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TFrameCategories& frame_;
    QString typed_;
    qint64 lastKeyTime_ = 0;
};

// A row of the tree with its record.
class TCategoryItem final : public QTreeWidgetItem {
public:
    explicit TCategoryItem(const CatNodeInfo& info) : info(info) {}
    CatNodeInfo info;
};

class TFrameCategories final : public QWidget {
    Q_OBJECT

public:
    explicit TFrameCategories(QWidget* parent = nullptr);
    ~TFrameCategories() override;

    void Initialize(const WindowHandle& owner);
    void Setup(bool pickMode, std::uint64_t currentId, std::uint64_t kind);
    void SetupMany(const std::vector<std::uint64_t>& ids, std::uint64_t kind);
    std::uint64_t GetSelectedId() const;
    void GetSelectedIds(std::vector<std::uint64_t>& ids) const;
    void Finalize();

    void Reload();
    void UpdateButtons();
    void SelectById(std::uint64_t id);

    // The commands.
    void BtAddClick();
    void BtAddSubClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtUpClick();
    void BtDownClick();
    void BtSortClick();
    void BtExpandAllClick();
    void BtCollapseAllClick();
    void BtMoveToRootClick();
    void CategoriesTreeDblClick();

    // Drag and drop: whether rows may be dragged, whether they may land on `target` (null: the
    // empty part of the tree), and the drop itself.
    bool CategoriesTreeDragAllowed() const;
    bool CategoriesTreeDragOver(const QTreeWidgetItem* target) const;
    void CategoriesTreeDragDrop(const QTreeWidgetItem* target);

    std::uint64_t Kind() const { return Kind_; }
    bool PickMode() const { return PickMode_; }
    bool IsInitialized() const { return initialized_; }
    const ImageList* Icons() const { return CategoryIcons; }
    // The row of an id, or null.
    TCategoryItem* ItemOf(std::uint64_t id) const;

    TCategoriesTree* CategoriesTree;
    QLineEdit* EdSearch;
    QWidget* ButtonPanel;
    QPushButton* BtAdd;
    QPushButton* BtAddSub;
    QPushButton* BtEdit;
    QPushButton* BtDelete;
    QToolButton* BtUp;
    QToolButton* BtDown;
    QToolButton* BtSort;
    QPushButton* BtOK;
    QPushButton* BtCancel;
    QMenu* TypesMenu;
    QAction* Add1;
    QAction* AddSub1;
    QAction* Edit1;
    QAction* Delete1;
    // Enter in the tree of the dictionaries window; the picker's Enter is its OK.
    QAction* EditKey;
    QAction* BtExpandAll;
    QAction* BtCollapseAll;
    QAction* BtMoveToRoot;
    QAction* SearchClear;

    // Widens the Name column to its longest name, as far as the Comment column keeps some room.
    void FitNameColumn();

private:
    // The width the Name column needs for the name of an item at the depth (0 at the top).
    int NameWidth(const QTreeWidgetItem& item, int depth) const;
    void AddEntry(std::uint64_t parentId);
    void Fill();
    void FillRows(QTreeWidgetItem* parent, const std::vector<CatRow>& rows);
    void StorePosition(const CatNodeInfo& info);
    void MoveSibling(int step);
    // Files the selected entries under newParent; an entry the user may not change stays.
    void MoveSelectedUnder(std::uint64_t newParent);
    void ExpandedChanged(QTreeWidgetItem* item, bool expanded);
    TCategoryItem* FocusedItem() const;
    std::vector<TCategoryItem*> CollectSelectedNodes() const;
    CatRow* FindRow(std::uint64_t id);
    std::vector<CatRow>* SiblingsOf(std::uint64_t id);
    void ButtonCancelClick();
    void ButtonOkClick();

    TDataBase* db_ = nullptr;
    std::vector<CatRow> rows_;
    ImageList* CategoryIcons = nullptr;
    bool PickMode_ = false;
    std::uint64_t Kind_ = 0;
    bool initialized_ = false;
    bool filling_ = false;
    WindowHandle OwnerWindow;
    QString NoneCaption;
};
