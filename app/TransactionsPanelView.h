#pragma once

// What fills the Transactions panel for now: the register over all accounts, from the first
// transaction to today, with income, expenses and transfers in sections, grouped by category.
// The panel's tool bar, filter bar and account tree come later and replace these fixed choices.

#include "PanelHost.h"

#include <QWidget>

#include <memory>
#include <string>

class TTransactionsFrame;

class TTransactionsPanelView final : public QWidget, public IMainPanel {
    Q_OBJECT

public:
    explicit TTransactionsPanelView(QWidget* parent = nullptr);
    ~TTransactionsPanelView() override;

    void Attach(const WindowHandle& owner, TDataBase* dataBase, const std::string& settingsSection) override;
    void Activate() override;
    void Localize() override;
    void SaveState() override;
    void ExecuteCommand(int code) override;

    TTransactionsFrame* Register() const { return register_; }

private:
    void AttachRegister();

    std::unique_ptr<TMessageReceiver> receiver_;
    TTransactionsFrame* register_ = nullptr;
    std::string section_;
    TDataBase* attachedTo_ = nullptr;
};

// Installs the dialogs of the main window that the register's panels open.
void InstallRegisterDialogs();
