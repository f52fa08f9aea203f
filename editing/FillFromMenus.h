#pragma once

// The editor's menus of entries it can take values from: "Fill from" lists the latest transactions
// of the accounts shown (and the schedules' templates in a sub-menu), the loans menu the loans in
// progress. They hold only the ids behind their items; the editor does the filling.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QWidget;
class TDataBase;

class TFillFromMenus {
public:
    // An item of "Fill from" was chosen: a stored transaction, or the schedule of a template.
    using EntryChosen = std::function<void(std::uint64_t id, bool schedule)>;
    using LoanChosen = std::function<void(std::uint64_t loanId)>;

    TFillFromMenus(QWidget& owner, EntryChosen entryChosen, LoanChosen loanChosen);

    // Refilled every time it opens, for the accounts of the moment.
    void BuildFillFrom(TDataBase& db, std::uint64_t withdrawAccount, std::uint64_t targetAccount,
                       const QString& noneCaption);
    // Filled once; the first item, "none", takes the entry off its loan.
    void BuildLoans(TDataBase& db, const QString& noneCaption);

    QMenu* FillFrom() const { return fillFrom_; }
    QMenu* Loans() const { return loans_; }

private:
    QMenu* fillFrom_;
    QMenu* loans_;
    EntryChosen entryChosen_;
    LoanChosen loanChosen_;
    std::map<int, std::uint64_t> fillFromIds_;
    std::map<int, std::uint64_t> loanIds_;
};
