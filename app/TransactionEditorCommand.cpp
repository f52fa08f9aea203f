#include "TransactionEditorCommand.h"

#include "ADate.h"
#include "DataBase.h"
#include "Settingsstorage.h"
#include "UnitTransaction.h"

#include <vector>

std::uint64_t AddTransactionInEditor(QWidget* owner, bool scheduled) {
    // A new entry starts on the day of the last one entered, or today before any was.
    const DayCount last = GetSettings()->LastEntryDate;
    const tavix::ADate day = last != 0 ? tavix::ADate{last} : tavix::ADate::Today();
    // The data base's default account, else the first the user sees, fills the account box.
    TDataBase& db = *GetDataBase();
    std::uint64_t account = db.defaultAccount;
    if (account == 0) {
        std::vector<tavix::TAccount> accounts;
        db.QueryAccounts(accounts, 0, false, tavix::ADate::Today());
        if (!accounts.empty()) account = accounts.front().header.id;
    }
    TFormTransaction form(owner);
    return form.ExecuteNew(scheduled, true, 0, 0, day.ToDateTime(), account);
}
