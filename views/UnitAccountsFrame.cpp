/*
 * Keeps a tree of the overall balance, the account groups and the accounts in step with the
 * database, and turns the rows the user selects into a set of account ids. Attach supplies the
 * owner, database and icons; Activate or SetBalanceDate then runs Reload, which marks, refills,
 * sweeps, sorts and numbers the rows. What a row shows is held in data_, keyed by its tree node,
 * and drawing, hints, searching and selection read it from there. Selection changes reach the
 * owner as a posted message without the selection in it, which GetSelectedAccounts hands out. That
 * call also stores the selected ids, and the next Reload selects its rows from them.
 */
#include "UnitAccountsFrame.h"

#include "DataBase.h"
#include "ImageList.h"
#include "ListCommandKeys.h"
#include "ListItemDrawing.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// High enough for two lines of text: DrawNode centres them near a quarter and three quarters of
// the height, at 11 and 33 pixels, and a single line at 22.
constexpr int kRowHeight = 44;
// Given to the tree and also used by ContentWidth, so the measured width follows the indent really
// drawn.
constexpr int kIndentation = 12;
constexpr int kHintPadding = 6;

// An account's or a group's row as its entry gives it; the balances are the caller's.
template <class Item> TAccountsFrame::TNodeData RowOf(std::uint8_t kind, const Item& item) {
    // The node and the present mark stay unset here, as PlaceRow fills them in. The balances start
    // at zero: Reload sets an account's, and NumberNodes adds up a group's.
    return {.id = item.header.id,
            .kind = kind,
            .position = item.position,
            .currency = item.currencyId,
            .icon = item.icon,
            .name = item.name,
            .comment = item.comment};
}

QColor BalanceColour(double balance, bool selected) {
    // The selection's blue gradient would swallow the dark red and green, so the sign of a
    // selected balance is told by its text alone.
    if (selected) return Qt::white;
    // Rounding noise just below zero reads as zero.
    return balance < -0.0005 ? QColor::fromRgb(0x800000) : QColor::fromRgb(0x003300);
}

// The baseline that centres one line of text on a horizontal line at y.
int CentredOn(const QFontMetrics& metrics, int y) {
    // With a height of 16, an ascent of 12 and y at 22, the baseline is 22 - 8 + 12 = 26, so the
    // text spans 14 to 30 around the line.
    return y - metrics.height() / 2 + metrics.ascent();
}

} // namespace

TAccountsFrame::TAccountsFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AccountsFrame"));
    receiver_ = std::make_unique<TMessageReceiver>([this](unsigned message, std::int64_t, std::int64_t) {
        if (message == FrameMessage::AccountTreeSelection) NotifyOwner();
        return std::int64_t{0};
    });
    setMinimumWidth(100);
    resize(228, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 0, 5 + 8);
    AccountsTree = new TVirtualDrawTree(this);
    AccountsTree->setObjectName(QStringLiteral("AccountsTree"));
    layout->addWidget(AccountsTree);

    TVirtualDrawTree& tree = *AccountsTree;
    // One column, as wide as the tree, whose caption says which balance the rows show.
    tree.Nodes().Columns() = {TVTHeaderColumn{0, 24, 24, true, true, true, 0}};
    // The caption is read from the member whenever the header asks for it, so Localize has only to
    // change the member and repaint the header.
    tree.OnHeaderCaption = [this](int) { return clearedCaption_; };
    tree.header()->setSortIndicatorShown(false);
    tree.header()->setSectionsClickable(false);
    tree.header()->setSectionsMovable(false);
    tree.ApplyHeader();
    tree.setFrameShape(QFrame::NoFrame);
    // Qt then takes the first row's height for the whole tree. This holds as long as OnMeasureItem
    // below returns the same height for any node.
    tree.setUniformRowHeights(true);
    tree.setIndentation(kIndentation);
    tree.SetShowRootButtons(true);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setDragDropMode(QAbstractItemView::NoDragDrop);
    tree.setDragEnabled(false);
    tree.setAcceptDrops(false);
    // The frame toggles group rows itself, so an account row's double click only opens the editor.
    tree.setExpandsOnDoubleClick(false);
    tree.setMouseTracking(false);
    QPalette palette = tree.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    // The rows paint their own selection; the indent beside a selected row takes the row's
    // gradient, whether the style fills it with the highlight or leaves it to the tree.
    QLinearGradient selection(0, 0, 0, 1);
    // In object mode the coordinates run from 0 to 1 over whatever is being filled, so one brush
    // fits any row height.
    selection.setCoordinateMode(QGradient::ObjectMode);
    selection.setColorAt(0, QColor::fromRgb(0x62A3E4));
    selection.setColorAt(1, QColor::fromRgb(0x5697D8));
    palette.setBrush(QPalette::Highlight, QBrush(selection));
    tree.setPalette(palette);
    tree.OnDrawIndent = [](QPainter& painter, const QRect& rect, const TVTNode&, bool selected) {
        if (selected) FillGradient(painter, rect, 0x62A3E4, 0x5697D8);
    };
    // The size has to match what OnDrawHint paints: the same font, padding and HintLines. Three
    // lines of a font 16 pixels high need 3 * 16 + 2 * 6 = 60 pixels. A row without lines gives an
    // empty size.
    tree.OnGetHintSize = [this](const TVTNode& node, int) {
        const QStringList lines = HintLines(node);
        if (lines.isEmpty()) return QSize();
        const QFontMetrics metrics(AccountsTree->font());
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return QSize(width + 2 * kHintPadding,
                     static_cast<int>(lines.size()) * metrics.height() + 2 * kHintPadding);
    };
    tree.OnDrawHint = [this](QPainter& painter, const QRect& rect, const TVTNode& node, int) {
        painter.setFont(AccountsTree->font());
        painter.setPen(Qt::black);
        const QFontMetrics metrics(painter.font());
        int y = rect.top() + kHintPadding;
        for (const QString& line : HintLines(node)) {
            painter.drawText(rect.left() + kHintPadding, y + metrics.ascent(), line);
            y += metrics.height();
        }
    };
    tree.OnMeasureItem = [](const TVTNode&) { return kRowHeight; };
    tree.OnDrawCell = [this](QPainter& painter, TVTNode& node, int, const QRect& cell, bool selected) {
        DrawNode(painter, node, cell, selected);
    };
    tree.OnFocusChanged = [this](TVTNode*) { NotifyOwner(); };
    tree.OnDoubleClick = [this](TVTNode* node) { DoubleClicked(node); };
    // The rows carry no text of their own (they are drawn from their entries): typed letters look
    // for an account or group whose name begins with them.
    tree.OnIncrementalSearch = [this](const TVTNode& node, const QString& typed) {
        // Zero means a match, as in a comparison. A node without data counts as no match.
        const TNodeData* data = Data(&node);
        return data != nullptr && ToQString(data->name).startsWith(typed, Qt::CaseInsensitive) ? 0 : 1;
    };
    tree.installEventFilter(this);
    tree.viewport()->installEventFilter(this);
    // These signals also come when a reload expands or collapses rows; StoreExpansion tells the
    // two apart by reloading_.
    connect(&tree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { StoreExpansion(index, true); });
    connect(&tree, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { StoreExpansion(index, false); });

    // The view drops what it keeps of a node first; the frame then forgets the node's data.
    auto viewForget = tree.Nodes().OnNodeFreed;
    // Without the erase, data_ would keep a key to a freed node, and a later node at the same
    // address would find the old row's data.
    tree.Nodes().OnNodeFreed = [this, viewForget](TVTNode* node) {
        if (viewForget) viewForget(node);
        data_.erase(node);
    };
}

TAccountsFrame::~TAccountsFrame() {
    receiver_->Detach();
    // The tree is a child widget, destroyed by the base class after data_ is gone, so a node freed
    // at that point must not call back into the map.
    AccountsTree->Nodes().OnNodeFreed = nullptr;
    // The tree outlives this frame's members while the widget base takes it down, and may still
    // lay out its header or paint.
    AccountsTree->OnHeaderCaption = nullptr;
    AccountsTree->OnDrawCell = nullptr;
    AccountsTree->OnDrawIndent = nullptr;
    AccountsTree->OnGetHintSize = nullptr;
    AccountsTree->OnDrawHint = nullptr;
}

bool TAccountsFrame::eventFilter(QObject* watched, QEvent* event) {
    // A key can change the selection while the focused row stays, as Ctrl+Space does, and
    // OnFocusChanged would not report that.
    if (event->type() == QEvent::KeyRelease && watched == AccountsTree) NotifyOwner();
    // The window's Edit, Copy and Delete act on the list beside the tree: typed in the tree they do
    // nothing, as the tree edits, copies and deletes no account, rather than reach a transaction unseen.
    if (watched == AccountsTree && TakeListCommandKey(*event)) return true;
    return QWidget::eventFilter(watched, event);
}

// A second call before Detach is ignored, even with another owner. No rows are built here: they
// come with the first Activate or SetBalanceDate.
void TAccountsFrame::Attach(const WindowHandle& owner) {
    if (attached_) return;
    owner_ = owner;
    db_ = GetDataBase();
    icons_ = static_cast<const ImageList*>(GetSettings()->CategoriesIcons32);
    Localize();
    attached_ = true;
}

void TAccountsFrame::Localize() {
    QFont font = AccountsTree->font();
    // The tree's font is the base for all text sizes here, RowFont adding two points to it. A
    // setting of 4 gives 6 points, one of 30 gives 18.
    font.setPointSize(std::clamp(GetSettings()->FontSize, 6, 18));
    AccountsTree->setFont(font);
    // This caption and the one for hidden accounts are copied into the Overall row by Reload, so a
    // change of language shows there only after the next reload. The other two are read at drawing
    // time.
    overallCaption_ = Translate(1076, u"Overall balance");
    hiddenCaption_ = Translate(23019, u"Hidden accounts");
    clearedCaption_ = ToQString(Translate(23091, u"Cleared balance"));
    withUnclearedCaption_ = ToQString(Translate(23092, u"Including uncleared"));
    AccountsTree->header()->viewport()->update();
}

// The rows and their data stay in the tree, but with db_ null DrawNode, HintLines and Reload
// return at once, and NotifyOwner posts nothing.
void TAccountsFrame::Detach() {
    if (!attached_) return;
    db_ = nullptr;
    icons_ = nullptr;
    owner_.clear();
    attached_ = false;
}

void TAccountsFrame::Activate(bool showHidden) {
    if (!attached_) return;
    showHidden_ = showHidden;
    Reload(true);
}

// The two values are kept even while the frame is detached, when Reload does nothing. Although it
// asks for no message, the reload can still cause one when no row is selected and the default
// account's row is selected instead.
void TAccountsFrame::SetBalanceDate(bool showHidden, tavix::ADate date) {
    showHidden_ = showHidden;
    balanceDate_ = date;
    Reload(false);
}

void TAccountsFrame::NotifyOwner() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::Rebuild, 1, 1);
}

// Null for an unknown node and for a null pointer, so callers can pass the focused node or a
// lookup's result without checking it first.
const TAccountsFrame::TNodeData* TAccountsFrame::Data(const TVTNode* node) const {
    const auto found = data_.find(node);
    return found != data_.end() ? &found->second : nullptr;
}

// Adds an empty entry when the node has none. Such an entry is not present, so Reload's sweep
// would remove the row.
TAccountsFrame::TNodeData& TAccountsFrame::DataOf(TVTNode* node) {
    TNodeData& data = data_[node];
    data.node = node;
    return data;
}

// The whole entry is replaced, which clears the totals of the previous reload. The returned
// reference stays valid while more rows are placed, since an unordered_map does not move its
// elements when it grows; it ends when the node is freed.
TAccountsFrame::TNodeData& TAccountsFrame::PlaceRow(TVTNode* parent, TNodeData row) {
    row.node = FindOrAddChild(parent, row.id);
    row.present = true;
    TNodeData& data = data_[row.node];
    data = std::move(row);
    return data;
}

// The search is below this parent only. An account that has changed group therefore gets a new
// node there, while the old one stays unmarked until Reload sweeps it away.
TVTNode* TAccountsFrame::FindOrAddChild(TVTNode* parent, std::uint64_t id) {
    TVTNodeTree& nodes = AccountsTree->Nodes();
    if (TVTNode* found = nodes.FindChildByKey(parent, id)) return found;
    return nodes.AddChild(parent, id);
}

// Follows the three levels of the tree: Overall balance, then its direct children, which are
// groups and ungrouped accounts, then the accounts inside each group. The id 0 is answered before
// any search among the children.
TVTNode* TAccountsFrame::NodeOf(std::uint64_t id) const {
    TVTNodeTree& nodes = AccountsTree->Nodes();
    TVTNode* overall = nodes.FindChildByKey(nodes.Root(), 0);
    if (overall == nullptr) return nullptr;
    if (id == 0) return overall;
    if (TVTNode* direct = nodes.FindChildByKey(overall, id)) return direct;
    for (const auto& child : overall->Children) {
        const TNodeData* data = Data(child.get());
        if (data == nullptr || data->kind != kGroupRow) continue;
        if (TVTNode* inGroup = nodes.FindChildByKey(child.get(), id)) return inGroup;
    }
    return nullptr;
}

// Works by mark and sweep: the rows are marked absent, those still wanted are placed again, and
// the rest are deleted. The steps depend on their order, as the sort needs data on each node and
// the numbering adds up group totals from the rows that remain.
void TAccountsFrame::Reload(bool notify) {
    if (!attached_ || db_ == nullptr) return;
    TDataBase& db = *db_;
    TVTNodeTree& nodes = AccountsTree->Nodes();
    // The selection is restored from the ids GetSelectedAccounts stored last, not from the tree's
    // present state. Id 0 stands for the Overall row.
    const std::set<std::uint64_t> remembered = GetSettings()->AccountIds;

    hiddenPresent_ = false;
    accounts_.clear();
    // The kept balances are worked out again only when the store, the user, the day or the date
    // moved: a refresh after nothing changed walks no transaction.
    db.QueryAccounts(accounts_, 1, false, balanceDate_);
    groups_.clear();
    // The domain store offers no group list of its own; the accounts manager's reading of the
    // stored groups gives them in the user's order.
    std::vector<tavix::TBaseEntry*> storedGroups;
    db.ListEntries(tavix::kTypeAccGroup, tavix::kTableGeneral, storedGroups);
    for (const tavix::TBaseEntry* entry : storedGroups) {
        // The cast relies on the type asked for in ListEntries. GetStrings runs on the copy,
        // leaving the database's own entry as it is, and has to come before RowOf reads the name
        // and comment.
        groups_.push_back(static_cast<const tavix::TAccGroup&>(*entry));
        groups_.back().GetStrings(db);
    }

    // Stays set until after EndUpdate, so that rows expanded or collapsed by the reload are not
    // written back as the user's choice.
    reloading_ = true;
    nodes.BeginUpdate();
    for (auto& [node, data] : data_)
        data.present = false;

    // This reference is used throughout the loop over the accounts, while further rows go into
    // data_; PlaceRow's map keeps it valid.
    TNodeData& total = PlaceRow(nodes.Root(), {.id = 0,
                                               .kind = kOverallRow,
                                               .currency = db.defaultCurrency,
                                               .name = overallCaption_,
                                               .comment = {}});
    TVTNode* overall = total.node;
    nodes.SetSelected(overall, remembered.contains(0));

    // Groups come before accounts, because an account looks for its group's row and takes it only
    // if this pass has marked it present.
    for (const tavix::TAccGroup& group : groups_) {
        const TNodeData& data = PlaceRow(overall, RowOf(kGroupRow, group));
        nodes.SetSelected(data.node, remembered.contains(data.id));
    }

    for (const tavix::TAccount& account : accounts_) {
        const double toOverall = static_cast<double>(db.GetExRate(account.currencyId, total.currency));
        // A hidden account gets no row and stays out of both overall balances. One holding 200 at
        // a rate of 0.5 adds 100 to hiddenTotal only. With showHidden_ set it counts like any
        // other account, and hiddenPresent_ stays false.
        if (account.shown == 0 && !showHidden_) {
            total.comment = hiddenCaption_;
            total.hiddenTotal += account.clearedBalance * toOverall;
            hiddenPresent_ = true;
            continue;
        }
        total.balance += account.clearedBalance * toOverall;
        total.fullBalance += account.balance * toOverall;
        TVTNode* parent = overall;
        // An account whose group has no row in this pass is placed directly below Overall balance,
        // so it is not lost from the tree.
        if (account.groupId != 0) {
            TVTNode* group = nodes.FindChildByKey(overall, account.groupId);
            const TNodeData* groupData = group != nullptr ? Data(group) : nullptr;
            if (groupData != nullptr && groupData->kind == kGroupRow && groupData->present) parent = group;
        }
        TNodeData row = RowOf(kAccountRow, account);
        // The row keeps the account's own currency; only the totals are converted.
        row.balance = account.clearedBalance;
        row.fullBalance = account.balance;
        const TNodeData& data = PlaceRow(parent, std::move(row));
        nodes.SetSelected(data.node, remembered.contains(data.id));
    }

    // Empty groups disappear; a row left over from an account's former group does not count.
    for (const auto& child : overall->Children) {
        TNodeData& data = DataOf(child.get());
        if (data.kind != kGroupRow) continue;
        const bool filled =
            std::any_of(child->Children.begin(), child->Children.end(), [this](const auto& row) {
                const TNodeData* rowData = Data(row.get());
                return rowData != nullptr && rowData->present;
            });
        if (!filled) data.present = false;
    }
    // Has to come before the numbering, or a row left in an account's former group would still add
    // its old balance to that group. Freeing a node also erases its data.
    nodes.DeleteWhere([this](const TVTNode& node) {
        const TNodeData* data = Data(&node);
        return data == nullptr || !data->present;
    });

    // The sweep has left only nodes with data, so the pointers are not null here. The positions
    // are unsigned and so are compared, not subtracted: 2 - 5 would wrap to a large number.
    nodes.Sort(
        [this](const TVTNode& left, const TVTNode& right, int) {
            const std::uint32_t a = Data(&left)->position;
            const std::uint32_t b = Data(&right)->position;
            return a < b ? -1 : a > b ? 1 : 0;
        },
        0, true);
    // The positions from the database have served the sort and are now replaced by running numbers
    // from 1.
    std::uint32_t counter = 1;
    NumberNodes(nodes.Root(), counter);
    nodes.SetExpanded(overall, true);
    nodes.EndUpdate();
    reloading_ = false;

    // This happens when nothing was remembered or the remembered rows are gone. If the default
    // account has no row either, the selection stays empty, which GetSelectedAccounts treats as
    // all shown accounts.
    if (nodes.SelectedCount() == 0) {
        TVTNode* before = nodes.Focused();
        SelectAccount(db.defaultAccount);
        // The focus did not move, so no focus change tells the owner of the new selection.
        if (nodes.SelectedCount() > 0 && nodes.Focused() == before) NotifyOwner();
    } else if (notify) {
        NotifyOwner();
    }
}

// Children are numbered before their parent. For a group with accounts a and b, followed by an
// ungrouped account c, the numbers are a 1, b 2, the group 3, c 4 and Overall 5. StoreExpansion
// later saves a group's number along with its expanded state.
void TAccountsFrame::NumberNodes(TVTNode* parent, std::uint32_t& counter) {
    for (const auto& child : parent->Children) {
        TVTNode* node = child.get();
        NumberNodes(node, counter);
        TNodeData& data = DataOf(node);
        data.position = counter++;
        if (data.kind == kGroupRow) {
            const tavix::TBaseEntry* entry = db_->FindEntry(data.id, tavix::kTableGeneral);
            // The type is checked before the cast. A group that cannot be found in the database,
            // or an entry of another type under its id, leaves the row collapsed.
            if (entry != nullptr && entry->header.typeCode == tavix::kTypeAccGroup) {
                tavix::TAccGroup group = static_cast<const tavix::TAccGroup&>(*entry);
                group.GetStrings(*db_);
                AccountsTree->Nodes().SetExpanded(node, group.expanded);
            } else {
                AccountsTree->Nodes().SetExpanded(node, false);
            }
        }
        // A parent without a parent of its own is the tree's hidden root, for which DataOf would
        // create an entry. Only groups gather balances here, as Reload has already summed Overall
        // and a second sum would count accounts twice. An account of 100 at a rate of 0.9 adds 90
        // to its group.
        if (parent->Parent != nullptr) {
            TNodeData& up = DataOf(parent);
            if (up.kind == kGroupRow) {
                const double rate = static_cast<double>(db_->GetExRate(data.currency, up.currency));
                up.balance += data.balance * rate;
                up.fullBalance += data.fullBalance * rate;
            }
        }
    }
}

// A node is listed before its children, so a selected Overall row comes first. GetSelectedAccounts
// counts on that when it stops there.
void TAccountsFrame::CollectSelected(const TVTNode* parent, std::vector<const TVTNode*>& out) const {
    for (const auto& child : parent->Children) {
        if (child->Selected) out.push_back(child.get());
        CollectSelected(child.get(), out);
    }
}

void TAccountsFrame::GetSelectedAccounts(std::set<std::uint64_t>& accounts, std::uint64_t& currency) {
    accounts.clear();
    // Set before the check below, so the caller gets a currency and an empty set even while the
    // frame is detached.
    currency = GetDataBase()->defaultCurrency;
    if (!attached_ || db_ == nullptr) return;
    std::vector<const TVTNode*> selected;
    CollectSelected(AccountsTree->Nodes().Root(), selected);
    std::set<std::uint64_t> ids;
    std::set<std::uint64_t> currencies;
    for (const TVTNode* node : selected) {
        const TNodeData* data = Data(node);
        if (data == nullptr) continue;
        ids.insert(data->id);
        // Overall stands for all shown accounts: leaving the set empty makes the fallback below
        // fill it. As this row comes first, only id 0 is remembered and the default currency
        // stays.
        if (data->kind == kOverallRow) {
            accounts.clear();
            break;
        }
        if (data->kind == kGroupRow) {
            currencies.insert(data->currency);
            // The group's accounts come from the loaded list, with the same rule for hidden ones
            // as in Reload. Selecting a group together with one of its accounts adds that account
            // once, as the result is a set.
            for (const tavix::TAccount& account : accounts_)
                if (account.groupId == data->id && (account.shown != 0 || showHidden_))
                    accounts.insert(account.header.id);
        } else {
            accounts.insert(data->id);
            currencies.insert(data->currency);
        }
    }
    GetSettings()->AccountIds = ids;
    if (accounts.empty())
        for (const tavix::TAccount& account : accounts_)
            if (account.shown != 0 || showHidden_) accounts.insert(account.header.id);
    // Two rows in the same currency give that currency; rows in different ones leave the default.
    // A selected group counts with its own currency, whatever its accounts use.
    if (currencies.size() == 1) currency = *currencies.begin();
    // The focused row may also be a group or Overall, id 0. Reload passes the value back to
    // SelectAccount, and NodeOf finds those rows too.
    if (const TNodeData* focused = Data(AccountsTree->Nodes().Focused())) db_->defaultAccount = focused->id;
}

void TAccountsFrame::SelectAccount(std::uint64_t id) {
    TVTNodeTree& nodes = AccountsTree->Nodes();
    TVTNode* node = NodeOf(id);
    if (node == nullptr) {
        // Selection is held both by Qt's selection model and by the nodes' own flags, so both are
        // cleared.
        AccountsTree->selectionModel()->clear();
        nodes.ClearSelection();
        nodes.SetFocused(nullptr);
        return;
    }
    AccountsTree->FocusNode(node);
}

// Acts on the focused row; the clicked node only has to exist.
void TAccountsFrame::DoubleClicked(TVTNode* node) {
    TVTNode* focused = AccountsTree->Nodes().Focused();
    const TNodeData* data = Data(focused);
    if (node == nullptr || data == nullptr) return;
    if (data->kind != kAccountRow) {
        if (!focused->Children.empty()) {
            const QModelIndex index = AccountsTree->IndexOf(focused, 0);
            // Toggling through the view emits expanded or collapsed, and so StoreExpansion saves
            // the new state of a group.
            AccountsTree->setExpanded(index, !AccountsTree->isExpanded(index));
        }
        return;
    }
    // The data is not used after the editor returns, because a reload during the modal dialog may
    // have freed the row.
    if (accountEditor_ && accountEditor_(this, data->id) != 0) Reload(true);
}

void TAccountsFrame::StoreExpansion(const QModelIndex& index, bool expanded) {
    if (reloading_ || db_ == nullptr) return;
    // Overall can be collapsed too, but that is not stored, and the next reload opens it again.
    const TNodeData* data = Data(AccountsTree->NodeAt(index));
    if (data != nullptr && data->kind == kGroupRow) db_->SetSortOrder(data->id, data->position, expanded);
}

QFont TAccountsFrame::RowFont() const {
    QFont font = AccountsTree->font();
    font.setPointSize(font.pointSize() + 2);
    font.setBold(false);
    return font;
}

int TAccountsFrame::RowLeft(const TVTNode& node, int cellLeft) const {
    const TNodeData* data = Data(&node);
    const TNodeData* parentData = node.Parent != nullptr ? Data(node.Parent) : nullptr;
    const bool inGroup = data != nullptr && data->kind == kAccountRow && parentData != nullptr &&
                         parentData->kind == kGroupRow;
    // The 8 pixels are added to the tree's own indentation. ContentWidth uses this method as well,
    // so its measure includes the step.
    return cellLeft + (inGroup ? 8 : 0);
}

// Repeats DrawNode's horizontal layout, so a change to the gaps there has to be made here too.
// With a 32-pixel icon, a name of 100 and a balance of 60, a row needs 44 + 100 + 10 + 60 + 5 =
// 219 pixels plus its indent. Comments are not measured, as DrawNode shortens them.
int TAccountsFrame::ContentWidth() const {
    if (db_ == nullptr) return 0;
    const QFontMetrics metrics(RowFont());
    const int iconWidth = icons_ != nullptr ? icons_->Width() : 32;
    int widest = 0;
    std::vector<const TVTNode*> pending{AccountsTree->Nodes().Root()};
    while (!pending.empty()) {
        const TVTNode* parent = pending.back();
        pending.pop_back();
        for (const auto& child : parent->Children) {
            pending.push_back(child.get());
            const TNodeData* data = Data(child.get());
            if (data == nullptr) continue;
            const int balance =
                metrics.horizontalAdvance(ToQString(db_->FormatAmount(data->balance, data->currency, true)));
            // Each level stands one indent further in, below the root's expand marks.
            const int indent = (child->Level() + 1) * kIndentation + RowLeft(*child, 0);
            const int textLeft = data->kind == kOverallRow ? 6 : iconWidth + 12;
            widest = std::max(widest, indent + textLeft + metrics.horizontalAdvance(ToQString(data->name)) +
                                          10 + balance + 5);
        }
    }
    const QMargins margins = layout()->contentsMargins();
    // Room for the scroll bar is included whether or not it is showing, so its appearance does not
    // cut into the rows.
    return widest + margins.left() + margins.right() + AccountsTree->verticalScrollBar()->sizeHint().width();
}

QStringList TAccountsFrame::HintLines(const TVTNode& node) const {
    const TNodeData* data = Data(&node);
    if (data == nullptr || db_ == nullptr) return {};
    const auto amount = [this, data](double value) {
        return ToQString(db_->FormatAmount(value, data->currency, true));
    };
    QStringList lines{ToQString(data->name), clearedCaption_ + QStringLiteral(": ") + amount(data->balance),
                      withUnclearedCaption_ + QStringLiteral(": ") + amount(data->fullBalance)};
    // In the Overall row the comment holds the caption for hidden accounts, which Reload sets
    // together with hiddenPresent_.
    if (data->kind == kOverallRow && hiddenPresent_)
        lines << ToQString(data->comment) + QStringLiteral(": ") + amount(data->hiddenTotal);
    return lines;
}

void TAccountsFrame::DrawNode(QPainter& painter, const TVTNode& node, const QRect& cell,
                              bool selected) const {
    const TNodeData* data = Data(&node);
    if (data == nullptr || db_ == nullptr) return;
    const QFont font = RowFont();
    const int treeSize = AccountsTree->font().pointSize();
    painter.setFont(font);

    const int left = RowLeft(node, cell.left());
    const int top = cell.top();
    // Right and bottom lie one past the last pixel, which is why the border lines are drawn at
    // right - 1 and bottom - 1. QRect's own right() would already be one less.
    const int right = cell.left() + cell.width();
    const int bottom = cell.top() + cell.height();
    const int h = bottom - top;
    const QRect row(left, top, right - left, h);

    unsigned border = 0;
    if (selected) {
        // The whole width is the selection's, the step of an account in a group included.
        FillGradient(painter, QRect(cell.left(), top, right - cell.left(), h), 0x62A3E4, 0x5697D8);
        border = 0x6090E5;
    } else if (data->kind == kOverallRow) {
        FillGradient(painter, row, 0xF0F0F0, 0xE0E0E0);
        border = 0xBEBEBE;
    } else if (data->kind == kGroupRow) {
        FillGradient(painter, row, 0xDCEBFC, 0xC1DBFC);
        border = 0x7DA2CE;
    } else {
        painter.fillRect(row, node.Index() % 2 == 0 ? QColor::fromRgb(0xFFFFFF) : QColor::fromRgb(0xF7F7F7));
        border = 0xE0E0E0;
    }
    painter.setPen(QColor::fromRgb(border));
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(left, top, left, bottom - 1);
    painter.drawLine(right - 1, top, right - 1, bottom - 1);
    // Only the first row draws a top line; the others sit under the bottom line of the row above.
    if (data->kind == kOverallRow) painter.drawLine(left, top, right - 1, top);

    const QColor textColour = selected ? QColor(Qt::white) : QColor(Qt::black);
    const QColor commentColour = selected ? QColor(Qt::white) : QColor::fromRgb(0x444444);
    const QFontMetrics metrics(font);
    const int iconWidth = icons_ != nullptr ? icons_->Width() : 32;
    const int textLeft = data->kind == kOverallRow ? left + 6 : left + iconWidth + 12;
    // The balance is shown whole or as the no-room mark; the name gives way to it.
    const QString balance = FitFigure(
        metrics, ToQString(db_->FormatAmount(data->balance, data->currency, true)), right - 5 - textLeft);
    const int balanceWidth = metrics.horizontalAdvance(balance);
    // With right at 220, the text starting at 50 and a balance of 60, the name has 220 - 60 - 10 -
    // 50 = 100 pixels. In a very narrow tree the result would be negative, hence the lower bound
    // of 0.
    const int nameRoom = std::max(0, right - balanceWidth - 10 - textLeft);
    const QString name = metrics.elidedText(ToQString(data->name), Qt::ElideRight, nameRoom);

    if (data->kind == kOverallRow) {
        // The line moves up to a quarter of the height only when the hidden total needs the lower
        // half.
        const int line = hiddenPresent_ ? top + h / 4 : top + h / 2;
        painter.setPen(textColour);
        painter.drawText(textLeft, CentredOn(metrics, line), name);
        painter.setPen(BalanceColour(data->balance, selected));
        painter.drawText(right - balanceWidth - 5, CentredOn(metrics, line), balance);
        if (hiddenPresent_) {
            QFont small = font;
            small.setPointSize(treeSize);
            painter.setFont(small);
            const QFontMetrics smallMetrics(small);
            const QString hidden =
                FitFigure(smallMetrics, ToQString(db_->FormatAmount(data->hiddenTotal, data->currency, true)),
                          right - 5 - textLeft);
            const int hiddenWidth = smallMetrics.horizontalAdvance(hidden);
            painter.setPen(commentColour);
            painter.drawText(textLeft, CentredOn(smallMetrics, top + 3 * h / 4 - 2),
                             smallMetrics.elidedText(ToQString(data->comment), Qt::ElideRight,
                                                     std::max(0, right - hiddenWidth - 10 - textLeft)));
            painter.drawText(right - hiddenWidth - 5, CentredOn(smallMetrics, top + 3 * h / 4), hidden);
        }
        return;
    }

    if (icons_ != nullptr)
        painter.drawPixmap(left + 6, top + (h - icons_->Height()) / 2, icons_->Pixmap(data->icon));
    // Only the name moves up to make room for a comment; the balance stays centred on the full
    // height.
    const int nameLine = data->comment.empty() ? top + h / 2 : top + h / 4;
    painter.setPen(textColour);
    painter.drawText(textLeft, CentredOn(metrics, nameLine), name);
    painter.setPen(BalanceColour(data->balance, selected));
    painter.drawText(right - balanceWidth - 5, CentredOn(metrics, top + h / 2), balance);
    if (!data->comment.empty()) {
        QFont small = font;
        small.setPointSize(treeSize);
        painter.setFont(small);
        const QFontMetrics smallMetrics(small);
        painter.setPen(commentColour);
        // The comment is held to the name's width, because the centred balance reaches towards
        // both lines on the right.
        painter.drawText(textLeft, CentredOn(smallMetrics, top + 3 * h / 4 - 2),
                         smallMetrics.elidedText(ToQString(data->comment), Qt::ElideRight, nameRoom));
    }
}
