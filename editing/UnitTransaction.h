#pragma once
// The modal editor of one transaction or scheduled transaction. It works on two private working
// entries, shows them in its frames, copies the frames back on OK and only then hands a copy to
// the data base, in one undo step.

#include "CategoryMenu.h"
#include "FillFromMenus.h"
#include "Messages.h"
#include "TransactionEditorRules.h"
#include "TransactionFormSlots.h"

#include "ScheduledTransaction.h"
#include "Transaction.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;
class TCollapsiblePanel;
class TDataBase;
class TFrameCategorySelector;
class TFrameFileSelector;

class TFormTransaction final : public QDialog {
    Q_OBJECT

public:
    // Panel tags; no panel has tag 4.
    enum PanelTag {
        TagCategory = 0,
        TagExtraFields = 1,
        TagFiles = 2,
        TagSchedule = 3,
        TagCurrency = 5,
        TagLoan = 6
    };

    explicit TFormTransaction(QWidget* owner = nullptr);
    TFormTransaction(QWidget* owner, TransactionFormFrames frames);
    ~TFormTransaction() override;

    // The entry points; each is called once on a fresh editor. The result is the id of the added
    // or edited entry, or 0 when nothing was stored.
    std::uint64_t ExecuteNew(bool scheduled, bool withdrawSlot, double amount, std::uint64_t loanId,
                             tavix::TDateTime date, std::uint64_t accountId);
    std::uint64_t ExecuteEdit(bool scheduled, std::uint64_t id);
    std::uint64_t ExecuteCopy(bool scheduled, const std::u16string& description, std::uint64_t entryId,
                              tavix::TDateTime date, std::uint64_t withdrawAccount,
                              std::uint64_t targetAccount, std::uint64_t category, std::uint64_t familyMember,
                              std::uint64_t payee, double amount);
    // A new part of a split. With split id 0 the part starts a new split that takes its date,
    // status, texts and access; otherwise it joins that stored split, whose date, status and access
    // it takes. The result is the id of the new split or of the part added to a stored one.
    std::uint64_t ExecuteNewSplit(std::uint64_t splitId, tavix::TDateTime date, std::uint64_t accountId);

    void Initialize();
    void LoadFromEntry();
    void StoreToEntry();
    bool IsEntryLocked() const;

    // Frame messages.
    std::int64_t Dispatch(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void Relayout();
    void AmountChanged();
    void CurrencyAmountChanged();
    void AccountChanged();
    void FillFromQuickExpense();
    void ApplyQuickReference();
    void SetTransactionType(int type);
    void CategoryPanelExpand(int tag);

    // Fill-from and loans menus.
    void BuildFillFromMenu();
    void BtFillFormClick();
    void FillFromTransaction(const tavix::TTransaction& source, bool full);
    void BuildLoansMenu();
    void ShowExtraSettings();
    void BtExSettingsClick();

    // What tests and hosts read.
    const tavix::TTransaction& WorkingTransaction() const { return working_; }
    const tavix::TScheduledTransaction& WorkingSchedule() const { return workingSchedule_; }
    bool ScheduledMode() const { return scheduledMode_; }
    bool RightPanelVisible() const { return rightPanelVisible_; }
    TCollapsiblePanel* Panel(PanelTag tag) const;
    TFrameCategorySelector* CategorySelector() const { return categorySelector_; }
    TFrameFileSelector* FileSelector() const { return fileSelector_; }
    ITransactionBasicFields& BasicFields() const { return *frames_.basicFields; }
    IScheduleFrame& Schedule() const { return *frames_.schedule; }
    IAccessBar& AccessBar() const { return *frames_.accessBar; }
    QAction* TypeButton(int type) const { return typeButtons_[static_cast<std::size_t>(type)]; }
    QMenu* AutoFillMenu() const { return menus_->FillFrom(); }
    QMenu* LoansMenu() const { return menus_->Loans(); }
    QLineEdit* Custom1Edit() const { return edCustom1_; }
    QLineEdit* Custom2Edit() const { return edCustom2_; }
    QCheckBox* CustomCheck() const { return cbCustom1_; }
    WindowHandle Handle() const { return receiver_->Handle(); }

    // OK: refuses, with a message, an entry whose amount cannot be read or that lacks an amount
    // or an account; otherwise closes the dialog as accepted.
    void accept() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildForm();
    void SettleButtons();
    void SetTabOrder();
    void FitToContent();
    bool MayStore();
    void FormShow();
    void FormClose();
    void RefreshOk();
    void RefreshCurrencyCaption();
    bool QueryAnyAccount();
    std::uint64_t StoreNewEntry();
    bool FindTransaction(std::uint64_t id, tavix::TTransaction& out) const;
    bool FindSchedule(std::uint64_t id, tavix::TScheduledTransaction& out) const;
    bool FindSplit(std::uint64_t id, tavix::TSplit& out) const;
    void FillFromStored(std::uint64_t id, bool schedule);

    TransactionFormFrames frames_;
    TMessageReceiver* receiver_ = nullptr;

    bool setUpDone_ = false;
    TDataBase* db_ = nullptr;
    tavix::TTransaction working_;
    tavix::TScheduledTransaction workingSchedule_;
    bool scheduledMode_ = false;
    bool rightPanelVisible_ = false;
    std::unique_ptr<TFillFromMenus> menus_;

    struct Captions {
        QString remainder, none, schedule, notSet, weekly, monthly, regular, files, currency, loan;
    } captions_;

    QToolBar* typeBar_ = nullptr;
    std::array<QAction*, 3> typeButtons_{};
    QActionGroup* typeGroup_ = nullptr;
    QAction* btFillForm_ = nullptr;
    QAction* btExSettings_ = nullptr;
    QSplitter* rightSplitter_ = nullptr;
    QScrollArea* advancedSettings_ = nullptr;
    std::map<int, TCollapsiblePanel*> panels_;
    TFrameCategorySelector* categorySelector_ = nullptr;
    TFrameFileSelector* fileSelector_ = nullptr;
    QCheckBox* cbCustom1_ = nullptr;
    QLabel* lbCustom2_ = nullptr;
    QLabel* lbCustom3_ = nullptr;
    QLineEdit* edCustom1_ = nullptr;
    QLineEdit* edCustom2_ = nullptr;
    QPushButton* btSetCustomFields_ = nullptr;
    QToolButton* btSelectLoan_ = nullptr;
};
