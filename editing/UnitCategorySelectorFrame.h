#pragma once
// The frame that chooses an entry's category, family member, payee and project and its tags, from
// the category trees of the open data base: split buttons with cached menus, the category picker,
// and a list of tags. Every refresh is posted to the host as FrameMessage::Relayout.

#include "CategoryMenu.h"
#include "CategorySource.h"
#include "Messages.h"

#include "Category.h"
#include "TaggedEntry.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ImageList;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class QPushButton;
class TDataBase;

class TFrameCategorySelector final : public QWidget {
    Q_OBJECT

public:
    enum Part { PartCategory = 0, PartFamily = 1, PartPayee = 2, PartProject = 3 };

    explicit TFrameCategorySelector(QWidget* parent = nullptr);

    void Initialize(const WindowHandle& owner, std::uint64_t kind);
    void SetCategoryKind(std::uint64_t kind);
    void LoadFrom(const tavix::TTaggedEntry& references, const std::vector<std::uint64_t>& tagIds);
    void StoreTo(tavix::TTaggedEntry& references, std::vector<std::uint64_t>& tagIds) const;
    int GetPreferredHeight() const;
    void Update();

    std::uint64_t CategoryKind() const { return kind_; }
    std::uint64_t Reference(Part part) const { return references_[part]; }
    std::size_t TagCount() const { return tags_.size(); }

    // The user's actions, as the buttons and menus run them.
    void PickCategory();
    void PickFamilyMember();
    void BuildMenu(Part part, bool force);
    void BuildTagsMenu(bool force);
    void ShowTagsMenu();
    void BtDelTagClick();
    void TagsListClick();

    QToolButton* Button(Part part) const { return buttons_[part]; }
    QMenu* Menu(Part part) const { return menus_[part]; }
    QMenu* TagsMenu() const { return tagsMenu_; }
    QListWidget* TagsList() const { return tagsList_; }
    QLabel* TagsLabel() const { return lbTags_; }
    QPushButton* DelTagButton() const { return btDelTag_; }

private:
    void MenuItemClick(Part part, QAction& item);
    void TagMenuItemClick(QAction& item);
    std::uint64_t MenuKind(Part part) const;
    const ImageList* Icons() const;

    WindowHandle owner_;
    TDataBase* db_ = nullptr;
    TDataBaseCategorySource source_{nullptr};
    std::uint64_t kind_ = 4;
    std::array<std::uint64_t, 4> references_{};
    std::vector<tavix::TCategory> tags_;
    // Tags hidden from the user: not listed, so he can neither see nor take them off, and
    // written back with the entry.
    std::vector<std::uint64_t> hiddenTags_;
    std::array<CategoryTagMap, 4> maps_;
    CategoryTagMap tagsMap_;

    std::array<QToolButton*, 4> buttons_{};
    std::array<QMenu*, 4> menus_{};
    QMenu* tagsMenu_ = nullptr;
    QLabel* lbTags_ = nullptr;
    QListWidget* tagsList_ = nullptr;
    QPushButton* btAddTag_ = nullptr;
    QPushButton* btDelTag_ = nullptr;

    struct Texts {
        QString selectCategory, selectFamily, selectTags, none, clickToAddTags;
        std::array<QString, 4> partNames;
        QString tags;
    } texts_;
};
