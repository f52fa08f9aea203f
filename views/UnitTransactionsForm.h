#pragma once

// The stand-alone Transactions window, shown modally with the Transactions tool bar above the
// register. Three uses: the transactions of given accounts in a period (the calendar grid's day),
// a given list from the budget page and a given list from the reports page; each use keeps its
// window size and its list's options in a settings section of its own.

#include "ADate.h"
#include "Messages.h"
#include "RegisterServices.h"
#include "Transaction.h"

#include <QDialog>
#include <QPrinter>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class TFrameFilters;
class TFrameTransactionsFilters;
class TTransactionsFrame;

class TFormTransactions final : public QDialog {
    Q_OBJECT

public:
    enum Use : int { kAccountsAndPeriod = 0, kExternalData = 1, kReportData = 2 };
    static constexpr int kMinimumWidth = 700;
    static constexpr int kMinimumHeight = 470;

    // `services` open the editor and the columns chooser from the window's list.
    explicit TFormTransactions(QWidget* owner = nullptr, const TRegisterServices& services = {});
    ~TFormTransactions() override;

    // The accounts' transactions from `firstDay` to `lastDay`, in the display currency; the period
    // moves in the window only, never in the data base's shared period.
    int ShowAccounts(tavix::ADate firstDay, tavix::ADate lastDay, const std::set<std::uint64_t>& accounts,
                     std::uint64_t displayCurrencyId);
    // A budget period's transactions, without tool bar.
    int ShowExternalData(const std::vector<tavix::TTransaction>& transactions,
                         std::uint64_t displayCurrencyId);
    // A report slice's transactions, grouped like the report: 0 none (income and expenses),
    // 1 categories, 2 family members, 3 payee, 4 projects, 5 accounts, 6 description.
    void ShowReportData(const std::vector<tavix::TTransaction>& transactions, int reportGrouping,
                        std::uint64_t displayCurrencyId);

    // Gives the rows of what the list stands for anew after a change made in the list, as the
    // caller's query finds them now: the rows it returns replace the handed ones of the same id (an
    // occurrence: of the same schedule and day); a handed row it leaves out leaves the list, and a
    // row it returns that was not handed (added or copied in the list) joins it.
    using Refresher = std::function<std::vector<tavix::TTransaction>()>;
    void SetRefresher(Refresher refresher) { refresher_ = std::move(refresher); }

    void Reload();
    void ActionPrintExecute();
    WindowHandle Handle();
    int CurrentUse() const { return use_; }
    const std::string& Section() const { return section_; }
    // The printer the print dialog sets up; tests point it at a file.
    QPrinter& Printer() { return printer_; }

    // Controls, by their names.
    TFrameTransactionsFilters* FrameTransactionsFilters1;
    TTransactionsFrame* TransactionsFrame1;
    TFrameFilters* FrameFilters1;
    QAction* ActionAdd;
    QAction* ActionCopy;
    QAction* ActionEdit;
    QAction* ActionDelete;
    QAction* ActionNext;
    QAction* ActionPrev;
    QAction* ActionSearch;
    QAction* ActionPrint;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);
    void RestoreWindow();
    void FormClose();
    void ShowListOnly();
    void ToolBarCommand(int code);

    std::unique_ptr<TMessageReceiver> receiver_;
    int use_ = kAccountsAndPeriod;
    int reportGrouping_ = 0;
    std::vector<tavix::TTransaction> transactions_;
    Refresher refresher_;
    // The handed rows are as fresh as the caller made them until the list changes something.
    bool handedFresh_ = true;
    std::set<std::uint64_t> accounts_;
    std::uint64_t displayCurrency_ = 0;
    std::string section_ = "TransactionsForm";
    QPrinter printer_;
    bool closed_ = false;
};
