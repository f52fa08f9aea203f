#include "DataBaseAccess.h"

#include "DataBase.h"
#include "DataBaseSettingsOfShell.h"

#include <algorithm>
#include <unordered_map>

TDataBase& CreateTheDataBase() {
    return *CreateDataBaseHolder();
}

void ReleaseTheDataBase() {
    ReleaseDataBaseHolder();
}

TDataBase& TheDataBase() {
    return *GetDataBase();
}

void HandShellSettings(TDataBase& db) {
    db.SetSettings(DataBaseSettingsOfShell());
}

bool IsOpen(const TDataBase& db) {
    return db.IsOpen();
}

std::filesystem::path FileNameOf(const TDataBase& db) {
    return db.FileName();
}

DataBaseResult OpenFile(TDataBase& db, const std::filesystem::path& path) {
    return db.Open(path);
}

DataBaseResult TryOpenFile(const std::filesystem::path& path, TFileReport* report) {
    TDataBase trial;
    HandShellSettings(trial); // a legacy file is converted with the user's code page
    const DataBaseResult code = trial.Open(path);
    if (report != nullptr) *report = trial.LastFileReport();
    (void)trial.Close(true); // the trial copy is never saved
    return code;
}

namespace {

// The import dialog changes where it puts a bank's id while the file stays open: every save and
// merge may join bookings by it, so it reads the choice in force.
void HandBankIdText(TDataBase& db) {
    if (db.Settings().bankIdText == BankIdTextOfShell()) return;
    TDataBaseSettings settings = db.Settings();
    settings.bankIdText = BankIdTextOfShell();
    db.SetSettings(std::move(settings));
}

} // namespace

DataBaseResult SaveFile(TDataBase& db, bool plain) {
    HandBankIdText(db);
    return db.Save(plain);
}

DataBaseResult SaveCopyAs(TDataBase& db, const std::filesystem::path& path) {
    return db.SaveToStream(path);
}

DataBaseResult StartSyncCopy(TDataBase& db, const std::filesystem::path& path) {
    return db.StartSyncCopy(path);
}

DataBaseResult MergeWith(TDataBase& db, const std::filesystem::path& path, const std::u16string& password,
                         bool importOnly) {
    HandBankIdText(db);
    return db.MergeFile(path, password, importOnly);
}

DataBaseResult CloseFile(TDataBase& db, bool noSave) {
    if (!noSave) HandBankIdText(db);
    return db.Close(noSave);
}

DataBaseResult CreateNewFile(TDataBase& db, const std::filesystem::path& path) {
    return db.New(path);
}

DataBaseResult CreateFileFromContent(TDataBase& db, const std::filesystem::path& path,
                                     const tavix::TKeptContent& kept) {
    return db.CreateDefaultContent(path, kept);
}

TFileReport LastFileReport(const TDataBase& db) {
    return db.LastFileReport();
}

bool HasPassword(const TDataBase& db) {
    return !db.GetPassword().empty();
}

bool IsPassword(TDataBase& db, const std::u16string& typed) {
    // Compared with the stored hash; opening a file asks for the administrator's password.
    return db.CheckPassword(0, typed);
}

std::u16string SyncPassword(const TDataBase& db) {
    return db.GetPassword();
}

std::u16string PasswordHint(const TDataBase& db) {
    return db.GetCustomFieldName(4);
}

bool HasUserPassword(TDataBase& db, std::uint64_t userId) {
    if (userId == 0) return HasPassword(db);
    const tavix::TBaseEntry* entry = db.FindEntry(userId, tavix::kTableGeneral);
    return entry != nullptr && entry->header.typeCode == tavix::kTypeUser &&
           !db.GetText(static_cast<const tavix::TUser&>(*entry).passwordTextId).empty();
}

bool IsUserPassword(TDataBase& db, std::uint64_t userId, const std::u16string& typed) {
    return db.CheckPassword(userId, typed);
}

std::vector<TLogInUser> LogInUsers(TDataBase& db) {
    // Listed as the administrator: nobody is logged in yet, and every user is offered.
    const std::uint64_t before = db.currentUser;
    db.currentUser = 0;
    std::vector<tavix::TUser> users;
    db.GetUsers(users, false);
    db.currentUser = before;
    std::vector<TLogInUser> choices;
    if (users.empty()) return choices;
    choices.push_back({0, {}, PasswordHint(db)});
    for (const tavix::TUser& user : users)
        choices.push_back({user.header.id, user.name, user.passwordHint});
    return choices;
}

bool LogIn(TDataBase& db, std::uint64_t userId) {
    return db.SetCurrentUser(userId);
}

std::uint64_t CurrentUser(const TDataBase& db) {
    return db.currentUser;
}

bool LoggedInUserGone(const TDataBase& db) {
    return db.LoggedInUserGone();
}

std::u16string CurrentUserName(TDataBase& db) {
    if (db.currentUser == 0) return {};
    const tavix::TBaseEntry* entry = db.FindEntry(db.currentUser, tavix::kTableGeneral);
    if (entry == nullptr || entry->header.typeCode != tavix::kTypeUser) return {};
    tavix::TUser user(static_cast<const tavix::TUser&>(*entry));
    user.GetStrings(db);
    return user.name;
}

std::uint64_t DataBaseId(const TDataBase& db) {
    return db.dataBaseHeader.dataBaseId;
}

int FirstDayOfWeek(const TDataBase& db) {
    return db.dataBaseHeader.firstDayOfWeek;
}

void ChangeFirstDayOfWeek(TDataBase& db, int day) {
    db.SetFirstDayOfWeek(static_cast<std::uint8_t>(day));
}

void SetShownPeriod(TDataBase& db, std::int32_t first, std::int32_t last) {
    db.periodStart = tavix::MakeDate(first);
    db.periodEnd = tavix::MakeDate(last);
}

std::pair<std::int32_t, std::int32_t> ShownPeriod(const TDataBase& db) {
    return {db.periodStart.count, db.periodEnd.count};
}

std::int32_t UndoKind(TDataBase& db) {
    return db.GetUndoKind();
}

std::int32_t RedoKind(TDataBase& db) {
    return db.GetRedoKind();
}

// The rate cache is built from the stored rate entries; a step that brings rates back or takes
// them away leaves it stale unless it is rebuilt.
void UndoStep(TDataBase& db) {
    db.Undo();
    db.RebuildExRateCache();
}

void RedoStep(TDataBase& db) {
    db.Redo();
    db.RebuildExRateCache();
}

std::uint32_t UndoStepNumber(const TDataBase& db) {
    return db.CurrentUndoStep();
}

namespace {

// The entries a step touched that a plain user's count must look past: the parents of children
// (tag links, budget filters, places in a tree) and the parts of splits, as they stand now or,
// where the step took them away, as it saved them.
class TStepEntries {
public:
    TStepEntries(const TDataBase& db, const tavix::TCoreDB::TUndoHistoryItem& step) : db_(db) {
        if (db.currentUser == 0) return; // the administrator sees every entry
        for (const auto& saved : step.SavedEntries)
            saved_.emplace(saved->header.id, saved.get());
        bool splits = false;
        for (const auto& [table, id] : step.AddedEntries)
            if (const tavix::TBaseEntry* entry = db.FindEntry(id, table))
                splits = splits || entry->header.typeCode == tavix::kTypeSplit;
        for (const auto& saved : step.SavedEntries)
            splits = splits || saved->header.typeCode == tavix::kTypeSplit;
        if (!splits) return;
        // Parts hidden by their own marks are left out here: he sees none of them anyway.
        db.ForEachListedEntry(
            tavix::kTypeTransaction, tavix::kTableTransactions, [this](const tavix::TBaseEntry& entry) {
                if (const uint64_t split = static_cast<const tavix::TTransaction&>(entry).splitId; split != 0)
                    parts_.emplace(split, &entry);
            });
        for (const auto& saved : step.SavedEntries)
            if (const auto* part = dynamic_cast<const tavix::TTransaction*>(saved.get());
                part != nullptr && part->splitId != 0)
                parts_.emplace(part->splitId, part);
    }

    const tavix::TBaseEntry* Parent(const tavix::TBaseEntry& child) const {
        const uint64_t id = child.GetParentId();
        for (int table = 0; table < tavix::kTableCount; ++table)
            if (table != tavix::kTableChildren)
                if (const tavix::TBaseEntry* entry = db_.FindEntry(id, table)) return entry;
        const auto saved = saved_.find(id);
        return saved != saved_.end() ? saved->second : nullptr;
    }

    std::vector<const tavix::TBaseEntry*> Parts(uint64_t split) const {
        std::vector<const tavix::TBaseEntry*> parts;
        for (auto [part, end] = parts_.equal_range(split); part != end; ++part)
            parts.push_back(part->second);
        return parts;
    }

private:
    const TDataBase& db_;
    std::unordered_map<uint64_t, const tavix::TBaseEntry*> saved_;
    std::unordered_multimap<uint64_t, const tavix::TBaseEntry*> parts_;
};

// Whether the user logged in sees the entry anywhere: by its own marks, its account, the
// account's group, a reference, its parent category, or a loan's account.
bool SeenByCurrentUser(const TDataBase& db, const tavix::TBaseEntry& entry) {
    if (db.currentUser == 0) return true;
    if (db.IsHiddenForCurrentUser(entry.header)) return false;
    if (const auto* tagged = dynamic_cast<const tavix::TTaggedEntry*>(&entry);
        tagged && db.IsEntryHidden(*tagged))
        return false;
    if (const auto* transaction = dynamic_cast<const tavix::TTransaction*>(&entry))
        return !db.IsAccountHidden(transaction->sourceAccount) &&
               !db.IsAccountHidden(transaction->targetAccount);
    if (const auto* account = dynamic_cast<const tavix::TAccount*>(&entry))
        return !db.IsAccountGroupHidden(*account);
    if (const auto* category = dynamic_cast<const tavix::TCategory*>(&entry))
        return !db.IsCategoryEntryHidden(*category);
    // The loans list hides a loan with its account.
    if (const auto* loan = dynamic_cast<const tavix::TLoan*>(&entry))
        return !db.IsAccountHidden(loan->accountId);
    return true;
}

// The same for any entry a step touched: a child is seen only with its parent, a place in a tree
// only by the user it belongs to, a split only through a part he sees.
bool SeenInStep(const TDataBase& db, const TStepEntries& step, const tavix::TBaseEntry& entry) {
    if (db.currentUser == 0) return true;
    if (!SeenByCurrentUser(db, entry)) return false;
    if (const auto* order = dynamic_cast<const tavix::TSortOrder*>(&entry);
        order && order->userId != db.currentUser)
        return false;
    if (entry.GetTable() == tavix::kTableChildren) {
        const tavix::TBaseEntry* parent = step.Parent(entry);
        return parent == nullptr || SeenByCurrentUser(db, *parent);
    }
    if (entry.header.typeCode == tavix::kTypeSplit) {
        const std::vector<const tavix::TBaseEntry*> parts = step.Parts(entry.header.id);
        return std::any_of(parts.begin(), parts.end(),
                           [&db](const tavix::TBaseEntry* part) { return SeenByCurrentUser(db, *part); });
    }
    return true;
}

} // namespace

// A plain user is told only of what he sees: the news of a synchronisation must not count
// entries hidden from him. A change counts where he saw the entry before it or sees it now.
TMergeCounts SeenChanges(const TDataBase& db, const tavix::TCoreDB::TUndoHistoryItem* step) {
    TMergeCounts counts;
    if (step == nullptr) return counts;
    const TStepEntries touched(db, *step);
    for (const auto& [table, id] : step->AddedEntries)
        if (const tavix::TBaseEntry* entry = db.FindEntry(id, table);
            entry && SeenInStep(db, touched, *entry))
            ++counts.added;
    for (const auto& saved : step->SavedEntries) {
        const tavix::TBaseEntry* now = db.FindEntry(saved->header.id, saved->GetTable());
        if (SeenInStep(db, touched, *saved) || (now != nullptr && SeenInStep(db, touched, *now)))
            ++counts.changed;
    }
    return counts;
}

TMergeCounts MergedSince(const TDataBase& db, std::uint32_t stepBefore) {
    if (db.CurrentUndoStep() == stepBefore) return {}; // nothing came: no step was opened
    const auto* step = db.FindUndoStep(db.CurrentUndoStep());
    if (step == nullptr || step->Kind != tavix::kUndoImport) return {};
    return SeenChanges(db, step);
}

TMergeCounts TakeSavedOverCounts(TDataBase& db) {
    const std::unique_ptr<tavix::TCoreDB::TUndoHistoryItem> takenIn = db.TakeLastTakenIn();
    TMergeCounts counts = SeenChanges(db, takenIn.get());
    counts.any = takenIn != nullptr;
    return counts;
}

TJoinedCounts TakeJoinedCounts(TDataBase& db) {
    const TDataBase::TMergeNews news = db.TakeMergeNews();
    return {news.bookingsJoined, news.namesakesJoined, news.bookingsKeptAsSplit};
}

TConflictNames TakeConflictNames(TDataBase& db) {
    const TDataBase::TConflictNews news = db.TakeConflictNews();
    const auto names = [](const std::vector<std::filesystem::path>& paths) {
        std::vector<std::u16string> out;
        for (const std::filesystem::path& path : paths)
            out.push_back(path.filename().u16string());
        return out;
    };
    TConflictNames taken;
    taken.merged = names(news.merged);
    taken.moved = names(news.moved);
    taken.refused = names(news.refused);
    taken.notMoved = names(news.notMoved);
    taken.newer = names(news.newer);
    taken.moveError = news.moveError;
    return taken;
}
