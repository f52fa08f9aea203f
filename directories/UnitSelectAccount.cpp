/*
 * Lets the user mark accounts in a modal list and returns their ids as a set. Execute queries the
 * accounts into accounts_, adds one list item for each, marks those already in the set, and after
 * OK rebuilds the set from the selected rows. The item delegate draws from accounts_ by row
 * number, so the vector and the list must keep the same order and length while the window is open.
 */
#include "UnitSelectAccount.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "ImageList.h"
#include "ListItemDrawing.h"
#include "SymbolicIcons.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr char kSection[] = "SelectAccountWindow";
constexpr int kItemHeight = 29;

// Draws an account row with the shared list drawing. It holds a reference to the form, and belongs
// to the form's list widget, so it goes away with it.
class AccountItemDelegate final : public QStyledItemDelegate {
public:
    AccountItemDelegate(const TFormSelectAccount& form, QObject* parent)
        : QStyledItemDelegate(parent), form_(form) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height is fixed whatever the font, while the width follows the standard hint.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        // Guards the lookup below: a list row with no account behind it is skipped.
        if (row < 0 || static_cast<std::size_t>(row) >= form_.Accounts().size()) return;
        const tavix::TAccount& account = form_.Accounts()[static_cast<std::size_t>(row)];
        ListItemState state;
        state.selected = (option.state & QStyle::State_Selected) != 0;
        state.palette = option.palette;
        painter->save();
        painter->setFont(option.font);
        DrawListItem(*painter, row, option.rect, state,
                     AccountListItem{ToQString(account.name), account.icon, {}},
                     static_cast<const ImageList*>(GetSettings()->CategoriesIcons24), false);
        painter->restore();
    }

private:
    const TFormSelectAccount& form_;
};

} // namespace

TFormSelectAccount::TFormSelectAccount(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormSelectAccount"));
    ApplyFormFontName(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(217, 275);
    resize(257, 337);

    LBAccounts = new QListWidget(this);
    LBAccounts->setObjectName(QStringLiteral("LBAccounts"));
    // A plain click replaces the selection, while Ctrl and Shift extend it.
    LBAccounts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBAccounts->setUniformItemSizes(true);
    LBAccounts->setItemDelegate(new AccountItemDelegate(*this, LBAccounts));
    BtOK = new QPushButton(SymbolicIcon(QStringLiteral("object-select-symbolic")), QString(), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setDefault(true);
    BtCancel = new QPushButton(SymbolicIcon(QStringLiteral("window-close-symbolic")), QString(), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // The list fills the window above the two buttons, which keep to the bottom right corner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(14);
    layout->addWidget(LBAccounts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    // The same minimum size for both keeps the pair even; the captions are set later, in Execute.
    for (QPushButton* button : {BtOK, BtCancel}) {
        button->setMinimumSize(100, 25);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBAccounts, &QListWidget::itemDoubleClicked, this, [this] { LBAccountsDblClick(); });
}

// The first press of a plain double click has already reduced the selection to the clicked row, so
// the result is normally that one account.
void TFormSelectAccount::LBAccountsDblClick() {
    accept();
}

bool TFormSelectAccount::Execute(std::set<std::uint64_t>& ids) {
    ApplyFormFontSizeOf(*this);
    RestoreDialogGeometry(*this, kSection, QSize(950, 500));

    setWindowTitle(DirText(21021, u"Select accounts..."));
    BtOK->setText(DirText(1, u"OK"));
    BtCancel->setText(DirText(2, u"Cancel"));

    // The accounts are queried anew on each call, before the list is filled from them.
    GetDataBase()->QueryAccounts(accounts_, 0, false, tavix::ADate::Today());
    // Leaves before the modal run, so the caller's set is untouched.
    if (accounts_.empty()) return false;
    LBAccounts->clear();
    for (const tavix::TAccount& account : accounts_) {
        auto* item = new QListWidgetItem(ToQString(account.name), LBAccounts);
        // The item was created inside the list, which setSelected needs: on an item without a list
        // it has no effect.
        item->setSelected(ids.contains(account.header.id));
    }

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;

    // The set is rebuilt from nothing, so an id with no row in the list is dropped. With 3, 8 and
    // 20 passed in, rows for 3, 8 and 12, and 12 added by Ctrl-click, the result is 3, 8 and 12.
    ids.clear();
    // The smaller of the two lengths bounds the loop, so neither the vector nor the list is read
    // past its end.
    const std::size_t count = std::min(accounts_.size(), static_cast<std::size_t>(LBAccounts->count()));
    for (std::size_t i = 0; i < count; ++i)
        if (LBAccounts->item(static_cast<int>(i))->isSelected()) ids.insert(accounts_[i].header.id);

    // Reached after OK alone, as Cancel has returned above.
    StoreDialogGeometry(*this, kSection);
    return true;
}
