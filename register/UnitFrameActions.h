#pragma once

// The bulk-action panel: the user picks one change for all selected entries of a list, and the
// panel tells its owner which one by posting the Action message with the action code. The owner reads
// the chosen value back from the panel; the panel itself never touches an entry.

#include "ListEntryRules.h"
#include "Messages.h"
#include "RegisterServices.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class TDataBase;
class ImageList;

class TFrameActions final : public QWidget {
    Q_OBJECT

public:
    // The codes the lists' one rule reads.
    enum ActionCode : int {
        kCategory = listrules::kActionCategory,
        kFamilyMember = listrules::kActionFamilyMember,
        kPayee = listrules::kActionPayee,
        kTags = listrules::kActionTags,
        kFavourite = listrules::kActionFavourite,
        kTransactionStatus = listrules::kActionTransactionStatus,
        kRenameDescription = listrules::kActionRenameDescription,
        kRenameComment = listrules::kActionRenameComment,
        kRenameCustom1 = listrules::kActionRenameCustom1,
        kRenameCustom2 = listrules::kActionRenameCustom2,
        kReadOnly = listrules::kActionReadOnly,
        kHidden = listrules::kActionHidden,
        kOwner = listrules::kActionOwner,
        kProject = listrules::kActionProject,
        kPriority = listrules::kActionPriority,
        kEventStatus = listrules::kActionEventStatus,
    };
    static constexpr unsigned kActionMessage = FrameMessage::Action;

    // Asks for a line of text under a caption; the host hands in the program's text input dialog.
    // Without one the Rename items do nothing.
    using TextInput = TRegisterServices::TextInput;
    void SetTextInput(TextInput input) { textInput_ = std::move(input); }

    explicit TFrameActions(QWidget* parent = nullptr);

    // The buttons a host shows; the categorize button offers categories of categoryKind.
    struct TButtons {
        bool categorize = false;
        std::uint64_t categoryKind = 0;
        bool favorites = false;
        bool priority = false;
        bool transactionStatus = false;
        bool eventStatus = false;
        bool rename = false;
        bool access = false;
        bool customFields = false;
    };
    void Attach(const WindowHandle& owner, const TButtons& buttons);
    void Detach();
    void Localize();
    void Refresh();
    int GetPriority() const;
    void PostAction(int code);
    bool IsAttached() const { return isAttached_; }

    // The chosen values, read by the owner when the message arrives.
    std::uint64_t ChosenCategoryId = 0;
    std::uint64_t ChosenFamilyMemberId = 0;
    std::uint64_t ChosenPayeeId = 0;
    std::uint64_t ChosenProjectId = 0;
    std::vector<std::uint64_t> ChosenTagIds;
    std::u16string ChosenText;
    bool ChosenReadOnly = false;
    bool ChosenHidden = false;
    std::uint64_t ChosenOwnerId = 0;
    bool FavouriteChecked() const;
    int TransactionStatus() const;
    int EventStatus() const;
    // Every chosen value at once, as the lists' one rule reads it.
    listrules::TActionValues ChosenValues() const;

    // Buttons and menus, by their names.
    QToolButton* BtShow;
    QToolButton* BtCategorize;
    QToolButton* BtFavorites;
    QToolButton* BtPriority;
    QToolButton* BtTransactionStatus;
    QToolButton* BtEventStatus;
    QToolButton* BtRename;
    QToolButton* BtAccess;
    QToolButton* BtHide;
    QMenu* CategorizeMenu;
    QMenu* CategoriesMenu;
    QMenu* FavoritesMenu;
    QMenu* TransactionStatusMenu;
    QMenu* EventStatusMenu;
    QMenu* PriorityMenu;
    QMenu* RenameMenu;
    QMenu* AccessMenu;
    QMenu* ROMenu;
    QMenu* VisibilityMenu;
    QMenu* OwnerMenu;

private:
    QMenu* AddRadioMenu(const char* name, const std::vector<std::pair<const char*, const char*>>& items,
                        int checked, const std::function<void(int)>& onChoice);
    static int CheckedTag(const QMenu& menu);
    void BuildCategoriesMenu();
    void BuildOwnerMenu();
    void RunRename();
    void PostCategorizeAction();
    void UpdateButtonsVisibility();
    void CategoryChosen(std::uint64_t id);

    TextInput textInput_;
    bool isAttached_ = false;
    bool collapsed_ = false;
    WindowHandle owner_;
    TDataBase* db_ = nullptr;
    const ImageList* categoryIcons_ = nullptr;
    std::uint64_t categoryKind_ = 4;
    bool show_[7] = {};
    std::map<int, std::uint64_t> categoryItemIds_;
    std::map<int, std::uint64_t> ownerItemIds_;
    std::u16string customNames_[3];
};
