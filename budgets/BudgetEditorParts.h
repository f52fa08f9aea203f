#pragma once

// What the budget editor's form and its filter lists share: the kinds' category trees, their
// order in the kind menus, their icons and the height of a list row.

#include "BudgetRules.h"
#include "ImageList.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "TavixDB.h"

#include <QIcon>
#include <QString>

#include <cstdint>

namespace budgeteditor {

inline constexpr int kFilterItemHeight = 28;
// A filter list's row that stands indented below its group: the indent is drawn, not typed into
// the text, as type-ahead matches the text from its first character.
inline constexpr int kFilterRowIndentedRole = Qt::UserRole + 1;
// The category tree each filter kind picks from; accounts have none.
inline constexpr std::uint64_t kKindRoots[budgets::kFilterKindCount] = {0,
                                                                        tavix::kRootTransactions,
                                                                        tavix::kRootFamilyMembers,
                                                                        tavix::kRootPayees,
                                                                        tavix::kRootTags,
                                                                        tavix::kRootProjects};
// The kind menus list the kinds in group order: Account, Category, Family member, Payee, Project, Tags.
inline constexpr std::uint8_t kMenuKinds[budgets::kFilterKindCount] = {0, 1, 2, 3, 5, 4};

inline const ImageList* CategoryIcons() {
    return static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
}

inline QIcon KindIcon(std::uint8_t kind) {
    static constexpr const char* kIcons[budgets::kFilterKindCount] = {
        "user-home-symbolic",      "folder-symbolic",       "system-users-symbolic",
        "avatar-default-symbolic", "bookmark-new-symbolic", "applications-engineering-symbolic"};
    return SymbolicIcon(QString::fromLatin1(kIcons[kind < budgets::kFilterKindCount ? kind : 0]));
}

} // namespace budgeteditor
