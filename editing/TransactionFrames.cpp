#include "TransactionFrames.h"

#include <QPushButton>

#include "AmountEdit.h"
#include "DataBase.h"
#include "FrameAccessRestrictions.h"
#include "FrameCurrencySelector.h"
#include "FrameSchedule.h"
#include "TransactionBasicSettingsFrame.h"
#include "TransactionFormSlots.h"

namespace {

class TScheduleSlot final : public IScheduleFrame {
public:
    QWidget* Widget() override { return frame_.get(); }
    void Initialize(const WindowHandle& owner) override { frame_->Initialize(owner); }
    void LoadFrom(const tavix::TRecurrence& recurrence) override { frame_->LoadFrom(recurrence); }
    void StoreTo(tavix::TRecurrence& recurrence) const override { frame_->StoreTo(recurrence); }
    int Kind() const override { return frame_->Kind(); }
    int GetPreferredHeight() const override { return frame_->GetPreferredHeight(); }
    void FitCheckList() override { frame_->FitCheckList(); }

private:
    std::unique_ptr<TFrameSchedule> frame_ = std::make_unique<TFrameSchedule>();
};

// The base currency follows the editor's account: whenever the editor hands an amount over, the
// frame converts from the currency the amount field is written in.
class TCurrencySlot final : public ICurrencyFrame {
public:
    explicit TCurrencySlot(const TTransactionBasicSettingsFrame* basic) : basic_(basic) {}
    QWidget* Widget() override { return frame_.get(); }
    void Initialize(const WindowHandle& owner) override {
        frame_->Initialize(owner, GetDataBase());
        FollowAmountField();
    }
    double GetAmount() const override { return frame_->GetBaseAmount(); }
    void SetAmount(double amount) override {
        // The currency is set first, so the amount that follows is taken in it. For a hidden
        // account the passed figure is dropped: 250 becomes 0.
        FollowAmountField();
        frame_->SetBaseAmount(basic_->AmountHidden() ? 0 : amount);
    }
    QString GetCaption() const override { return frame_->GetCaption(); }
    int GetPreferredHeight() const override { return frame_->GetPreferredHeight(); }
    QWidget* UnreadableAmountField() const override {
        // isVisibleTo asks whether the field would show if the frame did, so a closed panel does
        // not conceal an unreadable entry. With a hidden account the whole frame is disabled, its
        // fields with it, and the result is null.
        for (TAmountEdit* field : {frame_->AmountField(), frame_->RateField()})
            if (field->isVisibleTo(frame_.get()) && field->isEnabled() && !field->IsReadable()) return field;
        return nullptr;
    }

private:
    // An amount in an account hidden from the user is not his to convert, nor its currency his to
    // read: the frame then names no currency and takes no choice.
    void FollowAmountField() {
        const bool hidden = basic_->AmountHidden();
        // Set on every call, both ways, so the frame is enabled again once the account is no
        // longer hidden.
        frame_->setEnabled(!hidden);
        frame_->SetBaseCurrency(hidden ? 0 : basic_->AmountCurrency());
    }

    // Borrowed, not owned. TransactionFormFrames declares basicFields before currency and destroys
    // its members in reverse, so the pointer stays valid while both remain in that struct.
    const TTransactionBasicSettingsFrame* basic_;
    std::unique_ptr<TFrameCurrencySelector> frame_ = std::make_unique<TFrameCurrencySelector>();
};

class TAccessSlot final : public IAccessBar {
public:
    QWidget* Widget() override { return bar_.get(); }
    void Initialize(const WindowHandle& owner, QWidget*) override { bar_->Initialize(owner, GetDataBase()); }
    void SetState(bool readOnly, bool hidden, std::uint64_t owner) override {
        bar_->SetState(readOnly, hidden, owner);
    }
    bool ReadOnly() const override { return bar_->ReadOnly(); }
    bool Hidden() const override { return bar_->Hidden(); }
    std::uint64_t Owner() const override { return bar_->Owner(); }
    void EnableOk(bool enabled) override { bar_->EnableOk(enabled); }
    // A Qt widget also counts as disabled while a parent is, so this can be false after
    // EnableOk(true).
    bool IsOkEnabled() const override { return bar_->OkButton()->isEnabled(); }
    void Lock() override { bar_->Lock(); }
    bool IsLocked() const override { return bar_->IsLocked(); }

private:
    std::unique_ptr<TFrameAccessRestrictions> bar_ = std::make_unique<TFrameAccessRestrictions>();
};

} // namespace

void InstallTransactionFrames() {
    SetTransactionFormFramesMaker([](QWidget*) {
        TransactionFormFrames frames;
        auto basic = std::make_unique<TTransactionBasicSettingsFrame>(nullptr, GetDataBase());
        // Takes the raw pointer before the next line moves basic away and leaves it null; the
        // frame itself stays at the same address.
        frames.currency = std::make_unique<TCurrencySlot>(basic.get());
        frames.basicFields = std::move(basic);
        frames.schedule = std::make_unique<TScheduleSlot>();
        frames.accessBar = std::make_unique<TAccessSlot>();
        return frames;
    });
}
