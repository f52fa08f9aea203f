#pragma once

// The side panel of the Transactions and Calendar panels: the Overall balance of all shown
// accounts, the account groups and the accounts, each with icon, name, comment and balance.
// Selecting rows chooses the accounts the host shows; the host is told by message whenever the
// focused row changes or a key is released in the tree. The rows are rebuilt in place at every
// reload, by id, so selection, focus and expansion survive.

#include "Account.h"
#include "AccountSelection.h"
#include "Messages.h"
#include "VirtualTree.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class ImageList;
class TDataBase;

class TAccountsFrame final : public QWidget, public IAccountSelection {
    Q_OBJECT

public:
    enum : std::uint8_t { kOverallRow = 0, kGroupRow = 1, kAccountRow = 2 };

    struct TNodeData {
        TVTNode* node = nullptr;
        std::uint64_t id = 0; // 0 for Overall balance
        std::uint8_t kind = kOverallRow;
        bool present = false;
        std::uint32_t position = 0;
        std::uint64_t currency = 0;
        std::int32_t icon = 0;
        double balance = 0;     // in the row's currency: cleared and reconciled transactions only
        double fullBalance = 0; // the same with the uncleared transactions up to today, for the hint
        double hiddenTotal = 0; // Overall balance only: the accounts left out as hidden
        std::u16string name;
        std::u16string comment;
    };

    // Opens the account editor on the account (modal); returns the stored id, 0 when cancelled.
    using AccountEditor = std::function<std::uint64_t(QWidget* owner, std::uint64_t accountId)>;

    explicit TAccountsFrame(QWidget* parent = nullptr);
    ~TAccountsFrame() override;
    // Handed in by the host; without an editor a double click on an account does nothing.
    void SetAccountEditor(AccountEditor editor) { accountEditor_ = std::move(editor); }

    void Attach(const WindowHandle& owner) override;
    void Localize() override;
    void Detach() override;
    bool IsAttached() const { return attached_; }

    // The host's panel was shown: rebuild and tell the host.
    void Activate(bool showHidden) override;
    // After the host's own rebuild: rebuild without telling the host.
    void SetBalanceDate(bool showHidden, tavix::ADate date) override;
    // The accounts the selection stands for and the currency to show them in; remembers the
    // selection and makes the focused row the user's default account.
    void GetSelectedAccounts(std::set<std::uint64_t>& accounts, std::uint64_t& currency) override;
    // Only the row of the id (0: Overall balance) selected and focused; none for an unknown id.
    void SelectAccount(std::uint64_t id) override;
    void NotifyOwner();
    void Reload(bool notify);

    WindowHandle Handle() { return receiver_->Handle(); }
    const TNodeData* Data(const TVTNode* node) const;
    // The present row of the id, 0 for Overall balance; null when there is none.
    TVTNode* NodeOf(std::uint64_t id) const;
    bool HiddenPresent() const { return hiddenPresent_; }
    // The width the tree needs to show every name and balance whole, margins included.
    int ContentWidth() const;
    // The lines of a row's hint: its name, then each balance with its caption.
    QStringList HintLines(const TVTNode& node) const;

    TVirtualDrawTree* AccountsTree = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AccountEditor accountEditor_;
    TVTNode* FindOrAddChild(TVTNode* parent, std::uint64_t id);
    TNodeData& DataOf(TVTNode* node);
    // The row of `row.id` below the parent, found or added, now holding `row` and present.
    TNodeData& PlaceRow(TVTNode* parent, TNodeData row);
    void NumberNodes(TVTNode* parent, std::uint32_t& counter);
    void CollectSelected(const TVTNode* parent, std::vector<const TVTNode*>& out) const;
    void DrawNode(QPainter& painter, const TVTNode& node, const QRect& cell, bool selected) const;
    // The left edge of a row as drawn: an account in a group stands further in.
    int RowLeft(const TVTNode& node, int cellLeft) const;
    QFont RowFont() const;
    void DoubleClicked(TVTNode* node);
    void StoreExpansion(const QModelIndex& index, bool expanded);

    std::unique_ptr<TMessageReceiver> receiver_;
    WindowHandle owner_;
    bool attached_ = false;
    bool reloading_ = false;
    TDataBase* db_ = nullptr;
    const ImageList* icons_ = nullptr;
    bool showHidden_ = false;
    bool hiddenPresent_ = false;
    tavix::ADate balanceDate_{};
    std::u16string overallCaption_ = u"Overall balance";
    std::u16string hiddenCaption_ = u"Hidden accounts";
    QString clearedCaption_ = QStringLiteral("Cleared balance");
    QString withUnclearedCaption_ = QStringLiteral("Including uncleared");
    std::vector<tavix::TAccount> accounts_;
    std::vector<tavix::TAccGroup> groups_;
    std::unordered_map<const TVTNode*, TNodeData> data_;
};
