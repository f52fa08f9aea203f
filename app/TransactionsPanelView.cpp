#include "TransactionsPanelView.h"

#include "DataBase.h"
#include "Settingsstorage.h"
#include "UnitColumns.h"
#include "UnitFrameActions.h"
#include "UnitTextInput.h"
#include "UnitTransaction.h"
#include "UnitTransactionsFrame.h"

#include <QVBoxLayout>

TTransactionsPanelView::TTransactionsPanelView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TransactionsPanelView"));
    receiver_ = std::make_unique<TMessageReceiver>([this](unsigned message, std::int64_t, std::int64_t) {
        // The register changed something or its layout: fill it again.
        if (message == TTransactionsFrame::kChangedMessage) Activate();
        return std::int64_t{0};
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 0, 0);
    register_ = new TTransactionsFrame(this);
    register_->setObjectName(QStringLiteral("TransactionsFrame1"));
    layout->addWidget(register_);
}

TTransactionsPanelView::~TTransactionsPanelView() {
    receiver_->Detach();
    register_->Detach();
}

void TTransactionsPanelView::Attach(const WindowHandle&, TDataBase*, const std::string& settingsSection) {
    section_ = settingsSection;
    AttachRegister();
}

void TTransactionsPanelView::AttachRegister() {
    register_->Detach();
    attachedTo_ = GetDataBase();
    register_->Attach(receiver_->Handle(), section_, false, false, false, false);
    register_->SetContentFlags(false, true, true, false, true, false);
    register_->SetViewOptions(false, false, false, false, false, false);
    register_->SetGrouping(true, false, false, false, false, false);
    register_->Localize();
}

void TTransactionsPanelView::Activate() {
    TDataBase* db = GetDataBase();
    if (db == nullptr || !db->IsOpen()) return;
    // Another data base object behind the holder: bind the register to it.
    if (db != attachedTo_) AttachRegister();
    // Until the panel has its column chooser defaults, it shows the running balance.
    const std::string layout = register_->LayoutSection();
    auto* settings = GetSettings();
    if (settings->ReadInteger(layout, "ShowColumns_13", -1) == -1)
        settings->WriteInteger(layout, "ShowColumns_13", 1);
    register_->ShowAccounts({}, false, db->GetFirstTransactionDate(), tavix::ADate::Today(),
                            db->defaultCurrency, 0);
}

void TTransactionsPanelView::Localize() {
    register_->Localize();
}

void TTransactionsPanelView::SaveState() {}

void TTransactionsPanelView::ExecuteCommand(int code) {
    register_->ExecuteCommand(code);
}

void InstallRegisterDialogs() {
    TFrameActions::SetTextInput([](QWidget* owner, const QString& caption, QString& text) {
        TFormTextInput dialog(owner);
        return dialog.Execute(caption, text);
    });
    TTransactionsFrame::SetEntryEditor([](QWidget* owner, const TTransactionsFrame::TNewEntry& entry) {
        TFormTransaction form(owner);
        if (entry.edit) return form.ExecuteEdit(entry.scheduled, entry.sourceId);
        if (entry.copy)
            return form.ExecuteCopy(entry.scheduled, u"", entry.sourceId, entry.date.ToDateTime(),
                                    entry.withdrawAccount, entry.targetAccount, entry.category,
                                    entry.familyMember, entry.payee, 0);
        return form.ExecuteNew(entry.scheduled, entry.expense, 0, 0, entry.date.ToDateTime(),
                               entry.withdrawAccount);
    });
    TTransactionsFrame::SetColumnChooser(
        [](QWidget* owner, const std::string& section, const std::vector<Settings::TColumn>& columns) {
            TFormColumns dialog(owner);
            return dialog.Execute(section, columns);
        });
}
