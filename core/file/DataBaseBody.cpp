// Taking the body of a data-base file into the store, in any version and whole or not at all: a
// load that fails is emptied by its caller, a merge is checked before it changes anything.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "ByteOrder.h"
#include "CompressedBody.h"
#include "DataBase.h"
#include "ImportRights.h"
#include "MergedAccess.h"
#include "MergedAccounts.h"
#include "MergedBookings.h"
#include "MergedCategories.h"
#include "MergedCurrencies.h"
#include "MergedExRates.h"
#include "MergedLoans.h"
#include "MergedNamesakes.h"
#include "MergedSortOrders.h"
#include "MergedSplits.h"
#include "MergedTagLinks.h"
#include "MergedTexts.h"
#include "MergedUsers.h"

namespace {

// Tag links, budget filters and places in a tree whose entry is gone: one copy deleted the entry
// after the other gave it a tag, a filter or a place the deleting copy never saw, so its deletion
// did not take them along. Only a deleted entry counts as gone: a place may belong to a tree's
// root, which is no entry.
std::vector<uint64_t> ChildrenOfGoneEntries(const tavix::TCoreDB& store,
                                            const std::vector<tavix::TBaseEntry*>& children) {
    // Ids are collected instead of entry pointers, so the caller can delete each one while it
    // walks the result. The parent is looked up in every table except that of the children
    // themselves, because its kind is not known here.
    std::vector<uint64_t> gone;
    for (const tavix::TBaseEntry* child : children) {
        const uint64_t parent = child->GetParentId();
        bool found = false;
        for (int table = 0; table < tavix::kTableCount && !found; ++table)
            found = table != tavix::kTableChildren && store.FindEntry(parent, table) != nullptr;
        // Two conditions must hold: no table has the parent, and the store holds a deletion marker
        // for it. A parent that is merely unknown leaves the child in place.
        if (!found && store.FindDeletionMarker(parent) != nullptr) gone.push_back(child->header.id);
    }
    return gone;
}

// The header is read straight into the struct, so the layout of THeader in memory is the layout in
// the file. Changing its fields, their order or their packing makes existing files unreadable.
constexpr int64_t kRecordHeaderSize = sizeof(tavix::THeader);
// Counted from the start of the file, not from the current position.
constexpr int64_t kTextSlotsOffset = 512;

// Byte ranges of a record stream, [first, second).
using TRanges = std::vector<std::pair<int64_t, int64_t>>;

// Reads every record the way the store's reader does, without taking anything in: entry bodies
// through the kinds' own readers. Collects the ranges of the records that are no deletion
// markers. A marker has no body, whatever its size field says.
// Each record goes to `note` as well, with its entry when it is one. Records that `take` refuses
// are checked but neither noted nor kept.
bool CheckRecords(tavix::TCoreDB& factory, tavix::TByteStream& body, TRanges& kept,
                  const std::function<void(const tavix::THeader&, const tavix::TBaseEntry*)>& note,
                  const std::function<bool(const tavix::THeader&)>& take = {}) {
    // The check works on a stream of its own over the same bytes and leaves the position of the
    // body moved, so whoever reads the body next must set the position first.
    tavix::InputStream in;
    in.Attach(body);
    const int64_t size = body.Size();
    int64_t start = 0;
    while (start < size) {
        tavix::THeader header;
        // Each record is found by the sizes of those before it, not by where the last entry reader
        // stopped. A reader may leave part of a body unread, for instance when it knows fewer
        // fields than were written.
        in.Seek(start);
        // A rest shorter than one header fails the whole body, so a valid stream ends exactly at a
        // record boundary. An empty stream passes.
        if (!tavix::ReadExactly(in, &header, kRecordHeaderSize)) return false;
        int64_t end = start + kRecordHeaderSize;
        if (header.typeCode == tavix::kTypeDeletionMarker) {
            // The marker is noted but its bytes join no range, which is how a copy made from the
            // ranges loses the deletions.
            if (!take || take(header)) note(header, nullptr);
            start = end;
            continue;
        }
        // The size is compared with what is left instead of being added first, so a huge value
        // cannot overflow the sum. With end at 940 and size at 1000, a body of 60 bytes passes and
        // one of 61 fails.
        if (header.bodySize < 0 || header.bodySize > size - end) return false;
        end += header.bodySize;
        const bool taken = !take || take(header);
        if (header.typeCode == tavix::kTypeText) {
            // In a text record this field counts two-byte units: 5 units need a body of at least
            // 10 bytes. The product is formed in 64 bits, as a large count would overflow 32. A
            // body longer than needed is accepted.
            if (header.layoutVersion < 0 || 2 * static_cast<int64_t>(header.layoutVersion) > header.bodySize)
                return false;
            if (taken) note(header, nullptr);
        } else if (auto entry = factory.CreateEntry(header.typeCode)) {
            // A reader may stop before the end of its record but not run past it, since it would
            // then have taken bytes of the next record for its own.
            if (!entry->ReadBody(in, header.layoutVersion) || in.GetPosition() > end) return false;
            // The body does not carry the id and stamp, so they are copied from the record's
            // header. Other header fields, such as owner and hidden, are not copied; a note
            // function that needs them must take them from the header it is given.
            entry->header.id = header.id;
            entry->header.stamp = header.stamp;
            if (taken) note(header, entry.get());
        } else if (taken) {
            // A kind the factory cannot create is no error. It is noted without an entry and its
            // bytes stay in the kept ranges.
            note(header, nullptr);
        }
        // A refused record has passed the same checks as the others, so damage in it still fails
        // the body. Skipping it here leaves a gap between the ranges.
        if (!taken) {
            start = end;
            continue;
        }
        // Neighbouring records grow one range. Records at 0 to 100 and 100 to 250, a marker at 250
        // to 290 and a record at 290 to 400 give the two ranges [0, 250) and [290, 400).
        if (!kept.empty() && kept.back().second == start)
            kept.back().second = end;
        else
            kept.emplace_back(start, end);
        start = end;
    }
    return true;
}

// Copies the ranges in their order, one after the other, through a buffer of 64 KiB: a range of
// 150000 bytes goes over as 65536, 65536 and 18928. On a short read it returns false and the
// target keeps what was appended so far.
bool CopyRanges(tavix::TByteStream& from, const TRanges& ranges, tavix::TInflatedBody& to) {
    std::vector<uint8_t> buffer(1 << 16);
    for (const auto& [first, last] : ranges) {
        from.SetPosition(first);
        for (int64_t left = last - first; left > 0;) {
            const int64_t chunk = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
            if (from.Read(buffer.data(), chunk) != chunk) return false;
            to.Append(buffer.data(), static_cast<size_t>(chunk));
            left -= chunk;
        }
    }
    return true;
}

bool ReadRest(tavix::InputStream& in, std::vector<uint8_t>& out) {
    const int64_t size = in.GetSize() - in.GetPosition();
    // The bound is checked before the buffer is sized, so a wrong or oversized file fails here
    // instead of in a huge allocation. A rest of zero bytes is valid and gives an empty body.
    if (size < 0 || static_cast<uint64_t>(size) > tavix::kMaxBodyBytes) return false;
    out.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < out.size()) {
        // The count of one read is a signed 32-bit number, so a longer body is read in pieces of
        // at most 1 GiB; 2.5 GiB would take three.
        const auto chunk = static_cast<int32_t>(std::min<size_t>(out.size() - done, 1u << 30));
        if (in.Read(out.data() + done, chunk) != chunk) return false;
        done += static_cast<size_t>(chunk);
    }
    return true;
}

} // namespace

DataBaseResult TDataBase::ReadBody(tavix::InputStream& in, uint32_t version, TBodyMode mode,
                                   std::unique_ptr<tavix::TByteStream>* keep) {
    if (version >= kFirstCompressedVersion)
        return ReadCompressedBody(in, mode, keep) ? DataBaseResult::Done : DataBaseResult::NotDataBase;
    // The plain body is held in memory as a whole because TakeRecords goes over it more than once,
    // first to check and then to read.
    std::vector<uint8_t> bytes;
    if (!ReadRest(in, bytes)) return DataBaseResult::NotDataBase;
    auto body = std::make_unique<tavix::TMemoryStream>(std::move(bytes));
    if (!TakeRecords(*body, mode)) return DataBaseResult::NotDataBase;
    // The stream is handed over only after success, so on failure the caller's pointer stays as it
    // was.
    if (keep != nullptr) *keep = std::move(body);
    return DataBaseResult::Done;
}

// A load goes straight to ReadRecords. A merge has three stages: the helpers note what this copy
// holds and what the body brings, while CheckRecords proves the body readable; then entries that
// an incoming deletion would take although they are still used are dealt with; then the records
// are read and the contradictions between both copies are cleared up. The local notes must come
// first, since after the reading the two sides can no longer be told apart.
bool TDataBase::TakeRecords(tavix::TByteStream& body, TBodyMode mode) {
    tavix::TByteStream* records = &body;
    tavix::TInflatedBody withoutDeletions;
    tavix::TSplitPartsOfMerge splits;
    tavix::TTagLinksOfMerge tagLinks;
    tavix::TExRatesOfMerge rates;
    tavix::TSortOrdersOfMerge places;
    tavix::TLoansOfMerge loans;
    tavix::TAccountsOfMerge accounts;
    tavix::TCategoriesOfMerge categories;
    tavix::TCurrenciesOfMerge currencies;
    // An imported file is another data base's: what it added is no second addition of the same.
    const bool joinAdditions = mode == TBodyMode::Merge;
    tavix::TBookingsOfMerge bookings(joinAdditions ? settings_.bankIdText
                                                   : TDataBaseSettings::TBankIdText::None);
    tavix::TNamesakesOfMerge namesakes;
    std::vector<uint64_t> keptAccounts;
    std::vector<uint64_t> usersBefore;
    tavix::TRemovedUsersOfMerge removedUsers;
    tavix::TClearedTextsOfMerge clearedTexts;
    tavix::TAccessOfMergeWithoutBase access;
    if (mode != TBodyMode::Load) {
        for (const tavix::TBaseEntry* user : ListAllEntries(tavix::kTypeUser, tavix::kTableGeneral))
            usersBefore.push_back(user->header.id);
        // These ids are listed before the merge brings in further users, so that
        // JoinUsersAddedUnderOneName can later tell old users from added ones.
        std::sort(usersBefore.begin(), usersBefore.end());
        std::vector<tavix::TBaseEntry*> transactions =
            ListAllEntries(tavix::kTypeTransaction, tavix::kTableTransactions);
        // This list of pointers is used again by several steps below, so it must be listed anew
        // whenever a step replaces transactions.
        splits.NoteLocal(transactions);
        loans.NoteLocal(ListAllEntries(tavix::kTypeLoan, tavix::kTableGeneral),
                        ListAllEntries(tavix::kTypeExRate, tavix::kTableExRates));
        bookings.NoteLocal(transactions, ListAllEntries(tavix::kTypeSplit, tavix::kTableGeneral));
        const std::vector<tavix::TBaseEntry*> localCategories =
            ListAllEntries(tavix::kTypeCategory, tavix::kTableGeneral);
        categories.NoteLocal(localCategories);
        if (joinAdditions) namesakes.NoteLocal(localCategories);
        // A plain user's import leaves out what he may not see or change.
        std::optional<tavix::TImportRightsOfUser> rights;
        // User 0 is the administrator, for whom no rights are worked out and nothing is left out.
        if (mode == TBodyMode::MergeWithoutDeletions && currentUser != 0) {
            rights.emplace();
            rights->NoteLocal(*this, ListEveryEntry());
            TRanges unused;
            // A pass of its own over the body, because the decision on one record may depend on a
            // later one. All records are noted first, then Decide settles them, and only the
            // second check asks Takes. The ranges of this pass are not used.
            if (!CheckRecords(*this, body, unused,
                              [&](const tavix::THeader& header, const tavix::TBaseEntry* entry) {
                                  rights->NoteIncoming(header, entry);
                              }))
                return false;
            rights->Decide(*this);
        }
        // Left empty, it makes CheckRecords take every record, which is the case for a merge and
        // for an administrator's import.
        std::function<bool(const tavix::THeader&)> take;
        if (rights) take = [&rights](const tavix::THeader& header) { return rights->Takes(header); };
        TRanges kept;
        // One pass feeds all helpers, each picking out the kinds it deals with. Refused records do
        // not get here, so no helper decides on the strength of something the import leaves out.
        const auto note = [&](const tavix::THeader& header, const tavix::TBaseEntry* entry) {
            splits.NoteIncoming(header, entry, *this);
            tagLinks.NoteIncoming(header, entry, *this);
            rates.NoteIncoming(header, entry);
            places.NoteIncoming(header, entry);
            loans.NoteIncoming(header, entry, *this);
            accounts.NoteIncoming(header, entry, *this);
            categories.NoteIncoming(header, entry);
            currencies.NoteIncoming(header, entry);
            bookings.NoteIncoming(header, entry, *this);
            if (joinAdditions) namesakes.NoteIncoming(header, entry, *this);
            // These three follow deletions, cleared texts and access rights of another copy of the
            // same data base, which mean nothing for an import. Without notes they stay empty and
            // their later steps find nothing to do.
            if (mode == TBodyMode::Merge) {
                removedUsers.NoteIncoming(header, *this);
                clearedTexts.NoteIncoming(header, entry, *this);
                access.NoteIncoming(header, entry, *this);
            }
        };
        // Up to this point the store has only been read, so a damaged body can be refused by
        // simply returning, with nothing to take back.
        if (!CheckRecords(*this, body, kept, note, take)) return false;
        // Parts stored anew replace the entries listed above.
        if (splits.KeepSplitsChangedAfterDeletion(*this, mode == TBodyMode::Merge))
            transactions = ListAllEntries(tavix::kTypeTransaction, tavix::kTableTransactions);
        // An import applies no deletions of the other copy's, and keeps this copy's.
        if (mode == TBodyMode::Merge) keptAccounts = accounts.KeepUsedAccounts(*this, transactions);
        // Must run before the records are read, as the deletion markers among them would otherwise
        // act on currencies that entries here still name. The list of those entries is built on
        // the spot by calling the lambda.
        currencies.KeepCurrenciesInUse(
            *this,
            [&] {
                std::vector<tavix::TBaseEntry*> users = transactions;
                for (const int32_t typeCode : {tavix::kTypeAccount, tavix::kTypeAccGroup, tavix::kTypeLoan,
                                               tavix::kTypeBudget, tavix::kTypeScheduledTransaction})
                    for (tavix::TBaseEntry* user : ListAllEntries(typeCode, tavix::kTableGeneral))
                        users.push_back(user);
                return users;
            }(),
            mode == TBodyMode::Merge);
        // Here the lambda itself is passed, not its result, so the long list is built only when
        // the callee asks for it.
        categories.KeepCategoriesInUse(
            *this,
            [&] {
                std::vector<tavix::TBaseEntry*> users = transactions;
                for (const int32_t typeCode : tavix::kCategoryUserKinds) {
                    // The transactions are already in the list it starts from; adding them again
                    // would list each one twice.
                    if (typeCode == tavix::kTypeTransaction) continue;
                    // The entry is created only to ask which table its kind lives in.
                    const std::unique_ptr<tavix::TBaseEntry> kind = CreateEntry(typeCode);
                    for (tavix::TBaseEntry* user : ListAllEntries(typeCode, kind->GetTable()))
                        users.push_back(user);
                }
                return users;
            },
            mode == TBodyMode::Merge);
        if (mode == TBodyMode::MergeWithoutDeletions) {
            // The copy holds just the kept ranges, so both the deletion markers and the records
            // refused for the user's rights are missing from what is read below.
            if (!CopyRanges(body, kept, withoutDeletions)) return false;
            records = &withoutDeletions;
        }
    }
    // The check, or the copying, left the position elsewhere.
    records->SetPosition(0);
    tavix::InputStream in;
    in.Attach(*records);
    const TReadResult read = ReadRecords(in, mode == TBodyMode::Load);
    if (read.complete) {
        // Only remembered here. For a load the ids are raised later, by the opening.
        largestIdRead_ = read.largestId;
        // A merge is taken in whole at this point; a load only once the opening accepts the file.
        if (mode != TBodyMode::Load) {
            // Comes before all clearing up, since entries stored by those steps need new ids: with
            // 5000 as the largest id read, the next one must lie above 5000 or it would collide
            // with an entry just taken in.
            tavix::RaiseLastEntryId(read.largestId);
            if (mode == TBodyMode::Merge) {
                (void)clearedTexts.KeepTextsWrittenAfterClearing(*this);
                (void)access.KeepClosed(*this);
            }
            // Before the loans, whose payouts follow the rates the merge leaves.
            for (const auto& drop :
                 rates.RatesToDrop(ListAllEntries(tavix::kTypeExRate, tavix::kTableExRates),
                                   mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableExRates, drop.id, drop.mark);
            // From here on the lists are fetched from the store again for each step, because each
            // deletion or replacement can make pointers of an earlier list stale.
            for (const auto& drop : splits.PartsToDrop(*this, mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableTransactions, drop.id, drop.mark);
            for (const auto& drop : tagLinks.LinksToDrop(*this, mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableChildren, drop.id, drop.mark);
            (void)loans.KeepPayoutsNamed(*this, mode == TBodyMode::MergeWithoutDeletions);
            for (const auto& drop : loans.PayoutsToDrop(*this, mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableTransactions, drop.id, drop.mark);
            (void)loans.FollowKeptLoans(*this, mode == TBodyMode::MergeWithoutDeletions);
            (void)splits.KeepPartsOnTheirSplitsDay(*this, mode == TBodyMode::MergeWithoutDeletions);
            // Filled only by a merge, so an import skips this block. It stands after the drops
            // above so that a booking or payout just removed no longer counts as a use of an
            // account.
            if (!keptAccounts.empty()) {
                // Collected anew from the merged store: the accounts were kept for entries that
                // named them before the merge, and the other copy may have changed or deleted
                // those.
                std::vector<tavix::TBaseEntry*> namers;
                for (const int32_t typeCode :
                     {tavix::kTypeTransaction, tavix::kTypeScheduledTransaction, tavix::kTypeLoan}) {
                    const std::unique_ptr<tavix::TBaseEntry> kind = CreateEntry(typeCode);
                    const std::vector<tavix::TBaseEntry*> entries =
                        ListAllEntries(typeCode, kind->GetTable());
                    namers.insert(namers.end(), entries.begin(), entries.end());
                }
                tavix::TAccountsOfMerge::LetGoKeptAccountsLeftUnused(*this, keptAccounts, namers);
            }
            // Two harmless moves can form a loop together: one copy puts category A below B, the
            // other puts B below A, and the merged store then holds both.
            categories.BreakLoops(*this, ListAllEntries(tavix::kTypeCategory, tavix::kTableGeneral));
            for (const auto& drop :
                 tagLinks.LinksToMissingTags(*this, ListAllEntries(tavix::kTypeTag, tavix::kTableChildren),
                                             mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableChildren, drop.id, drop.mark);
            // Runs after the deletions above, so children of entries dropped there are found as
            // well. The ids are complete before the first deletion, so deleting does not disturb
            // the loop.
            for (const int32_t typeCode : {tavix::kTypeTag, tavix::kTypeBudgetFilter, tavix::kTypeSortOrder})
                for (const uint64_t id :
                     ChildrenOfGoneEntries(*this, ListAllEntries(typeCode, tavix::kTableChildren)))
                    (void)DeleteEntryOfMerge(tavix::kTableChildren, id, mode == TBodyMode::Merge);
            for (const auto& drop :
                 places.OrdersToDrop(ListAllEntries(tavix::kTypeSortOrder, tavix::kTableChildren),
                                     mode == TBodyMode::MergeWithoutDeletions))
                (void)DeleteEntryOfMerge(tavix::kTableChildren, drop.id, drop.mark);
            tavix::TAccountsOfMerge::UngroupAccountsOfGoneGroups(
                *this, ListAllEntries(tavix::kTypeAccount, tavix::kTableGeneral));
            // The order of the user steps matters: removed users are settled first, then namesakes
            // are joined, which may take away further users, and only then are the entries of all
            // users who are gone handed over.
            removedUsers.KeepRemoved(*this);
            if (joinAdditions) (void)tavix::JoinUsersAddedUnderOneName(*this, usersBefore, ListEveryEntry());
            tavix::HandOverEntriesOfRemovedUsers(*this, ListEveryEntry());
            // Joined into another user of his name, the user logged in here goes on as that one.
            (void)FollowGoneLoggedInUser({});
            if (joinAdditions) {
                // Added to the count, not stored over it, since one save or open may merge several
                // files before the news is taken.
                mergeNews_.namesakesJoined += namesakes.Join(
                    *this, [this](int32_t typeCode, int table) { return ListAllEntries(typeCode, table); });
                // Tells whether the logged-in user may not touch a booking, by its own flags, by
                // what it belongs to or by its accounts. It asks about the current user, so it may
                // be used only after FollowGoneLoggedInUser has settled who that is.
                const auto closed = [this](const tavix::TTransaction& t) {
                    return IsHiddenForCurrentUser(t.header) || IsReadOnlyForCurrentUser(t.header) ||
                           IsEntryHidden(t) || IsEntryReadOnly(t) || !MayEnterInAccounts(t);
                };
                for (const auto& drop : bookings.BookingsToDrop(
                         *this, ListAllEntries(tavix::kTypeTransaction, tavix::kTableTransactions), closed)) {
                    bool gone = false;
                    // The call stands before the "or" so that it runs for every entry; the other
                    // way round, the first success would end the deleting and leave the rest of
                    // the booking behind.
                    for (const auto& [table, id] : drop.entries)
                        gone = DeleteEntryOfMerge(table, id, true) || gone;
                    // Counts bookings, not entries: a split booking removed with three entries
                    // adds one, and one whose entries were all gone already adds none.
                    if (gone)
                        ++(drop.splitDiffered ? mergeNews_.bookingsKeptAsSplit : mergeNews_.bookingsJoined);
                }
            }
        }
        return true;
    }
    // Not expected after the check; should the reader still stop, the merge is taken back.
    if (mode != TBodyMode::Load) RevertMerge();
    return false;
}

// The list is grouped by kind in the order given here. A new kind of entry must be added to it, or
// the steps that hand over, join or check the rights of entries will pass it by.
std::vector<tavix::TBaseEntry*> TDataBase::ListEveryEntry() {
    std::vector<tavix::TBaseEntry*> all;
    for (const int32_t typeCode :
         {tavix::kTypeCurrency, tavix::kTypeAccount, tavix::kTypeAccGroup, tavix::kTypeCategory,
          tavix::kTypeExRate, tavix::kTypeBudget, tavix::kTypeBudgetFilter, tavix::kTypeLoan,
          tavix::kTypeEvent, tavix::kTypeTag, tavix::kTypeUser, tavix::kTypeSortOrder,
          tavix::kTypeTransaction, tavix::kTypeScheduledTransaction, tavix::kTypeSplit,
          tavix::kTypeScheduledEvent}) {
        const std::unique_ptr<tavix::TBaseEntry> kind = CreateEntry(typeCode);
        // A kind the factory cannot create is left out instead of failing the list.
        if (!kind) continue;
        const std::vector<tavix::TBaseEntry*> entries = ListAllEntries(typeCode, kind->GetTable());
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all;
}

// Runs the records through CheckRecords with the store serving only as the factory of entries, so
// nothing is taken in and the open data base stays as it is.
bool TDataBase::CollectBaseVersions(tavix::TByteStream& body, tavix::TMergeBase& base) {
    TRanges kept;
    const auto note = [&base](const tavix::THeader& header, const tavix::TBaseEntry* entry) {
        // Deletion markers, texts and unknown kinds come without an entry and get no version in
        // the base.
        if (entry == nullptr) return;
        tavix::TBaseVersion version = tavix::VersionOf(*entry);
        // Taken from the record's header because CheckRecords gives the entry only its id and
        // stamp; the entry's own fields would not show what the file says.
        version.owner = header.owner;
        version.hidden = header.hidden;
        version.readOnly = header.readOnly;
        base.Add(header.id, version);
        // Hashes of single fields are added only for the kinds that have them; the others are
        // known by their version as a whole.
        if (tavix::TFieldHashes fields; tavix::FieldHashesOf(*entry, fields))
            base.AddFields(header.id, fields);
    };
    if (!CheckRecords(*this, body, kept, note)) {
        // Versions noted before the damaged record are thrown away, as a partial base would make
        // the entries behind it look as if they had never been there.
        base.Clear();
        return false;
    }
    base.Finish();
    return true;
}

void TDataBase::RevertMerge() {
    // The merge recorded every change, in its own step or as changes taken in; taking them back
    // reaches entries hidden from the user and leaves nothing to redo.
    TakeBackRecording();
}

bool TDataBase::ReadTextSlots(tavix::InputStream& in, uint32_t version, TTextSlots& slots) {
    // From version 440 a slot takes 16 bytes, the text id and then its stamp; before that it takes
    // 8 bytes with the id alone. Slot 3 thus starts at byte 48 of the block in the newer layout
    // and at byte 24 in the older one.
    const bool stamped = version >= kFirstStampedSlotsVersion;
    const int32_t size = stamped ? 16 * kTextSlotCount : 8 * kTextSlotCount;
    // Sized for the larger layout; an older file fills only the first half.
    uint8_t bytes[16 * kTextSlotCount];
    if (!in.Seek(kTextSlotsOffset) || !tavix::ReadExactly(in, bytes, size)) return false;
    for (int i = 0; i < kTextSlotCount; ++i) {
        if (stamped) {
            slots[i].textId = tavix::le::Get<uint64_t>(bytes + 16 * i);
            slots[i].stamp = tavix::le::Get<uint64_t>(bytes + 16 * i + 8);
        } else {
            slots[i].textId = tavix::le::Get<uint64_t>(bytes + 8 * i);
            // Older files stored no stamp, and zero ranks such a slot below every one that carries
            // a stamp.
            slots[i].stamp = 0;
        }
    }
    return true;
}
