#pragma once
// What the transaction editor needs of the frames it embeds: the basic fields, the recurrence, the
// amount in another currency and the access foot bar. The editor talks to them through these
// interfaces only, so each frame slots in without the editor changing. Until a frame is given, a
// kept-values stand-in fills its place: it shows nothing and hands back what it was loaded with,
// so the editor still stores the entry its caller prepared.

#include "Messages.h"
#include "Recurrence.h"
#include "Transaction.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class TFrameAccessRestrictions;

class ITransactionBasicFields {
public:
    virtual ~ITransactionBasicFields() = default;
    virtual QWidget* Widget() = 0;
    virtual void Initialize(const WindowHandle& owner) = 0;
    // With a type of 0 to 2 the entry shows as that type, a side whose account is 0 left empty
    // for the user to choose; with -1 its accounts tell the type. An entry filled from another
    // (filled) has its amounts made to fit the accounts shown; otherwise each amount shows as it
    // is, for OK to keep what the user leaves alone.
    virtual void ReadTransaction(const tavix::TTransaction& entry, int type, bool filled) = 0;
    virtual void WriteTransaction(tavix::TTransaction& entry) = 0;
    // 0 expense, 1 income, 2 transfer.
    virtual int Type() const = 0;
    // Ends with FrameMessage::AccountChanged to the owner, as every change of the accounts does.
    virtual void SetType(int type) = 0;
    virtual void Relayout() = 0;
    virtual std::uint64_t GetWithdrawAccount() const = 0;
    virtual std::uint64_t GetTargetAccount() const = 0;
    // 0 for a transfer.
    virtual double GetAmount() const = 0;
    virtual void SetAmount(double amount) = 0;
    virtual void SetSearchCategory(std::uint64_t categoryId) = 0;
    // The entry id of the suggestion last chosen in the description's pop-up menu.
    virtual std::uint64_t ChosenSuggestionId() const = 0;
    virtual void SetDateEnabled(bool enabled) = 0;
    virtual bool IsDateEnabled() const = 0;
    virtual void HideDate() = 0;
    virtual bool IsDescriptionEmpty() const = 0;
    virtual void FocusAmount() = 0;
    virtual void FocusDescription() = 0;
    // The first shown amount field whose text is no number (each such field is marked); null
    // when every one reads.
    virtual QWidget* UnreadableAmountField() const = 0;
};

class IScheduleFrame {
public:
    virtual ~IScheduleFrame() = default;
    virtual QWidget* Widget() = 0;
    virtual void Initialize(const WindowHandle& owner) = 0;
    // Both end with FrameMessage::Relayout to the owner, as a change of the kind does.
    virtual void LoadFrom(const tavix::TRecurrence& recurrence) = 0;
    virtual void StoreTo(tavix::TRecurrence& recurrence) const = 0;
    virtual int Kind() const = 0;
    virtual int GetPreferredHeight() const = 0;
    virtual void FitCheckList() = 0;
};

class ICurrencyFrame {
public:
    virtual ~ICurrencyFrame() = default;
    virtual QWidget* Widget() = 0;
    virtual void Initialize(const WindowHandle& owner) = 0;
    virtual double GetAmount() const = 0;
    virtual void SetAmount(double amount) = 0;
    virtual QString GetCaption() const = 0;
    virtual int GetPreferredHeight() const = 0;
    // The shown amount or rate field whose text is no number (it is marked); null when both read.
    // Read as its fallback, such a rate would convert the amount at 1 without a word.
    virtual QWidget* UnreadableAmountField() const { return nullptr; }
};

class IAccessBar {
public:
    virtual ~IAccessBar() = default;
    virtual QWidget* Widget() = 0;
    // OK closes the form with Accepted, Cancel with Rejected.
    virtual void Initialize(const WindowHandle& owner, QWidget* form) = 0;
    virtual void SetState(bool readOnly, bool hidden, std::uint64_t owner) = 0;
    virtual bool ReadOnly() const = 0;
    virtual bool Hidden() const = 0;
    virtual std::uint64_t Owner() const = 0;
    virtual void EnableOk(bool enabled) = 0;
    virtual bool IsOkEnabled() const = 0;
    virtual void Lock() = 0;
    virtual bool IsLocked() const = 0;
};

// The frames one editor embeds; a null member gets the stand-in.
struct TransactionFormFrames {
    std::unique_ptr<ITransactionBasicFields> basicFields;
    std::unique_ptr<IScheduleFrame> schedule;
    std::unique_ptr<ICurrencyFrame> currency;
    std::unique_ptr<IAccessBar> accessBar;
};

// Makes the frames of a new editor; installed by the program once the real frames exist.
using TransactionFormFramesMaker = std::function<TransactionFormFrames(QWidget* form)>;
void SetTransactionFormFramesMaker(TransactionFormFramesMaker maker);
TransactionFormFrames MakeTransactionFormFrames(QWidget* form);

// ---- The stand-ins ----

class TKeptBasicFields final : public ITransactionBasicFields {
public:
    TKeptBasicFields();
    QWidget* Widget() override { return widget_.get(); }
    void Initialize(const WindowHandle& owner) override { owner_ = owner; }
    void ReadTransaction(const tavix::TTransaction& entry, int type, bool filled) override;
    void WriteTransaction(tavix::TTransaction& entry) override;
    int Type() const override { return type_; }
    void SetType(int type) override;
    void Relayout() override {}
    std::uint64_t GetWithdrawAccount() const override;
    std::uint64_t GetTargetAccount() const override;
    double GetAmount() const override;
    void SetAmount(double amount) override;
    void SetSearchCategory(std::uint64_t categoryId) override { searchCategory_ = categoryId; }
    std::uint64_t ChosenSuggestionId() const override { return chosenSuggestion_; }
    void SetDateEnabled(bool enabled) override { dateEnabled_ = enabled; }
    bool IsDateEnabled() const override { return dateEnabled_; }
    void HideDate() override { dateHidden_ = true; }
    bool IsDescriptionEmpty() const override { return kept_.description.empty(); }
    void FocusAmount() override {}
    void FocusDescription() override {}
    QWidget* UnreadableAmountField() const override { return nullptr; }

    std::uint64_t SearchCategory() const { return searchCategory_; }
    bool IsDateHidden() const { return dateHidden_; }
    // What choosing a line of the description's suggestions does: keep its id and tell the owner,
    // QuickExpenseChosen for a stored transaction, QuickReferenceChosen for a category, payee, tag and the
    // like.
    void ChooseSuggestion(std::uint64_t id, bool reference);

private:
    std::unique_ptr<QWidget> widget_;
    WindowHandle owner_;
    tavix::TTransaction kept_;
    std::uint64_t account_ = 0;
    std::uint64_t otherAccount_ = 0;
    int type_ = 0;
    std::uint64_t searchCategory_ = 0;
    std::uint64_t chosenSuggestion_ = 0;
    bool dateEnabled_ = true;
    bool dateHidden_ = false;
};

class TKeptSchedule final : public IScheduleFrame {
public:
    TKeptSchedule();
    QWidget* Widget() override { return widget_.get(); }
    void Initialize(const WindowHandle& owner) override { owner_ = owner; }
    void LoadFrom(const tavix::TRecurrence& recurrence) override;
    void StoreTo(tavix::TRecurrence& recurrence) const override { recurrence = kept_; }
    int Kind() const override { return kept_.kind; }
    int GetPreferredHeight() const override { return 40; }
    void FitCheckList() override {}

private:
    std::unique_ptr<QWidget> widget_;
    WindowHandle owner_;
    tavix::TRecurrence kept_;
};

class TKeptCurrency final : public ICurrencyFrame {
public:
    TKeptCurrency();
    QWidget* Widget() override { return widget_.get(); }
    void Initialize(const WindowHandle& owner) override { owner_ = owner; }
    double GetAmount() const override { return amount_; }
    void SetAmount(double amount) override { amount_ = amount; }
    QString GetCaption() const override { return {}; }
    int GetPreferredHeight() const override { return 40; }

private:
    std::unique_ptr<QWidget> widget_;
    WindowHandle owner_;
    double amount_ = 0;
};

// The access rights bar at the foot of the editor, slotted in as the editor's IAccessBar.
class TAccessBarSlot final : public IAccessBar {
public:
    TAccessBarSlot();
    ~TAccessBarSlot() override;
    QWidget* Widget() override;
    void Initialize(const WindowHandle& owner, QWidget* form) override;
    void SetState(bool readOnly, bool hidden, std::uint64_t owner) override;
    bool ReadOnly() const override;
    bool Hidden() const override;
    std::uint64_t Owner() const override;
    void EnableOk(bool enabled) override;
    bool IsOkEnabled() const override;
    void Lock() override;
    bool IsLocked() const override;

private:
    std::unique_ptr<TFrameAccessRestrictions> frame_;
};
