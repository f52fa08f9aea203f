/*
 * Fills the events tree from a list of events and keeps it up to date cheaply. FillTree first lets
 * RefillChangedRows try to rewrite just the changed rows; if that declines, it marks, fills and
 * sweeps the whole tree, then sorts it and calls RememberFill. The short way rests on stamps: one
 * for everything that affects all rows, two per event and one per category or user looked up. A
 * value that becomes visible in a row must therefore enter the matching stamp, or its change will
 * not be shown.
 */
#include "EventRows.h"

#include "DataBase.h"
#include "DatePatterns.h"
#include "Localizationkit.h"
#include "RowRefillCache.h"
#include "Settingsstorage.h"
#include "ShownTags.h"
#include "User.h"

#include <algorithm>

#include <QLocale>
#include <QString>

using namespace VTUtils;

// Index 0 holds January, while QLocale counts months from 1. The names are those of the default
// locale at the time of construction.
TEventTexts::TEventTexts() {
    for (int month = 0; month < 12; ++month)
        months[static_cast<std::size_t>(month)] =
            QLocale().standaloneMonthName(month + 1, QLocale::LongFormat).toStdU16String();
}

std::uint64_t OccurrenceRowKey(std::uint64_t scheduleId, tavix::ADate day) {
    // The whole schedule id and the day, mixed so that no two schedules share the keys of their
    // days (a key made of the id modulo a day's seconds did, for ids equal modulo 86400).
    std::uint64_t key = scheduleId ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(day.count)) *
                                      0x9E3779B97F4A7C15ULL);
    // Each mixing step can be undone (odd multipliers, a xor with the value's own higher bits), so
    // different inputs stay different and two schedules cannot meet on the same day. Across
    // different days a match is merely very unlikely, and AddEventNode copes with it.
    key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ULL;
    key = (key ^ (key >> 27)) * 0x94D049BB133111EBULL;
    return key ^ (key >> 31);
}

namespace {

// Appends a picture to a cell's own pictures: the Date cell may hold the row picture already.
void AddCellIcon(VTRow& row, int tag, const ImageList* images, std::uint32_t index) {
    if (VTColumn* cell = row.CellOf(tag)) {
        // A cell has one image list for all its picture indexes. When the list changes, the old
        // indexes are dropped, as they would select unrelated pictures from the new one.
        if (cell->Images != nullptr && cell->Images != images) cell->Icons.clear();
        cell->Images = images;
        cell->Icons.push_back(index);
    }
}

} // namespace

// A stored event is known by its own id. In the scheduled list a schedule has a single row, so its
// id is enough; elsewhere one schedule can have a row per day, and the day must enter the key.
std::uint64_t TEventRows::RowKey(const tavix::TEvent& event) const {
    if (!event.occurrence) return event.header.id;
    if (ScheduledList) return event.scheduleId;
    return OccurrenceRowKey(event.scheduleId, event.date);
}

const TCellText& TEventRows::DateText(tavix::ADate day) {
    auto found = dateTexts_.find(day.count);
    if (found == dateTexts_.end())
        found = dateTexts_.emplace(day.count, TCellText(GetSettings()->DateToText(day.count))).first;
    return found->second;
}

// There are three results: a stored user gives icon and name, an owner without a user record shows
// the administrator's text, and one reported as unnamed keeps an empty name. The map's keys also
// tell NoteReferences which users the rows depend on.
const TEventRows::TUserLook& TEventRows::User(std::uint64_t id) {
    auto found = users_.find(id);
    if (found == users_.end()) {
        TUserLook look;
        const listrules::TShownOwner owner = listrules::ShownOwner(id, *db_);
        if (owner.user != nullptr) {
            const tavix::TUser& user = *owner.user;
            look = {true, static_cast<std::uint32_t>(user.icon), TCellText(db_->GetText(user.nameTextId))};
        } else if (!owner.unnamed) {
            look.name = TCellText(Texts.administrator);
        }
        found = users_.emplace(id, std::move(look)).first;
    }
    return found->second;
}

TVTNode* TEventRows::DayNode(TVTNodeTree& tree, tavix::ADate day) {
    // This is a reference into the map, so the assignment at the end also records the node for the
    // next event of that day.
    TVTNode*& known = dayNodes_[day.count];
    if (known != nullptr) return known;
    VTRow& row = FindOrAddRow(tree, tree.Root(),
                              static_cast<std::uint64_t>(static_cast<std::int64_t>(day.count)), kRowSection);
    SetRowIcon(row, EventIcons, kIconDay,
               DayMonthCaption(day.Day(), Texts.months[static_cast<std::size_t>(day.Month() % 12)],
                               GetSettings()->FormatSettings));
    row.GroupType = kGroupDate;
    // The day number is kept in the row, where ResolveEventDrop reads it back as the date of a
    // drop.
    row.Order = day.count;
    row.Dimmed = false;
    known = row.Node;
    return known;
}

VTRow& TEventRows::HeaderRow(TVTNodeTree& tree, std::uint64_t key, std::int32_t icon,
                             const std::u16string& caption, std::int32_t style) {
    VTRow& row = FindOrAddRow(tree, tree.Root(), key, kRowSection);
    SetRowIcon(row, EventIcons, icon, caption);
    row.GroupType = style;
    // Day rows carry their day here; 0 keeps a drop on a header from being taken for a date.
    row.Order = 0;
    row.Dimmed = false;
    return row;
}

void TEventRows::AddRootGroupNodes(TVTNodeTree& tree) {
    if (Grouping.ByDay && Grouping.AllDays) {
        // The two bounds may come in either order: 10 and 7 give the rows 7, 8, 9 and 10.
        const tavix::ADate first = FirstDay <= LastDay ? FirstDay : LastDay;
        const tavix::ADate last = FirstDay <= LastDay ? LastDay : FirstDay;
        for (std::int32_t day = first.count; day <= last.count; ++day)
            DayNode(tree, tavix::MakeDate(day));
    }
    TasksNode = EventsNode = nullptr;
    // Grouping by day takes precedence over grouping by kind. Both nodes then stay null, which
    // EventParent reads as "no kind headers".
    if (Grouping.ByDay || !Grouping.ByKind) return;
    TasksNode = HeaderRow(tree, kKeyTasks, kIconTask, Texts.tasks, kStyleTasks).Node;
    EventsNode = HeaderRow(tree, kKeyEvents, kIconEvent, Texts.events, kStyleEvents).Node;
}

TVTNode* TEventRows::EventParent(TVTNodeTree& tree, const tavix::TEvent& event) {
    if (Grouping.ByDay) {
        // An open task whose day has come waits for the user's verdict above the days.
        if (event.task && event.status == tavix::kTaskInProgress && !(event.date > Today)) {
            // The header is made for the first such task, so it does not appear above the days
            // when nothing is waiting.
            if (awaitingNode_ == nullptr)
                awaitingNode_ =
                    HeaderRow(tree, kKeyAwaiting, kIconAwaiting, Texts.awaiting, kStyleAwaiting).Node;
            return awaitingNode_;
        }
        return DayNode(tree, event.date);
    }
    if (TasksNode != nullptr && EventsNode != nullptr) return event.task ? TasksNode : EventsNode;
    return tree.Root();
}

void TEventRows::AddEventNode(TVTNodeTree& tree, const tavix::TEvent& event) {
    TVTNode* parent = EventParent(tree, event);
    const std::pair<bool, std::uint64_t> references[] = {
        {Grouping.ByCategory, event.category},
        {Grouping.ByFamilyMember, event.familyMember},
        {Grouping.ByPayee, event.payee},
        {Grouping.ByProject, event.project},
    };
    // Each group becomes the parent of the next, in the fixed order category, family member,
    // payee, project. A reference of 0 adds no level: with all four groupings on, category 5 and
    // project 9 alone give category 5, then project 9 inside it, then the event.
    for (std::size_t i = 0; i < 4; ++i)
        if (references[i].first && references[i].second != 0)
            parent = AddCategoryGroupNode(tree, parent, db_, references[i].second, CategoryIcons,
                                          kGroupCategory + static_cast<std::int32_t>(i));

    // filledNodes_ holds just the rows of the present fill. A row left from an earlier fill is
    // thus reused for its key, while one already given out in this fill makes the key move on,
    // from 50 to 51 for example.
    std::uint64_t key = RowKey(event);
    // A row this fill gave another entry already is not taken over: a key both share, however
    // unlikely, moves this one to the next free key, so that no entry loses its row.
    for (TVTNode* taken = tree.FindChildByKey(parent, key); taken != nullptr && filledNodes_.contains(taken);
         taken = tree.FindChildByKey(parent, key))
        ++key;
    VTRow& row = FindOrAddRow(tree, parent, key, kRowEntry);
    // Rows are collected in the order of the events, since RememberFill pairs the two lists by
    // index.
    filledRows_.push_back(row.Node);
    filledNodes_.insert(row.Node);
    FillEventRow(row, event);
}

// Shared by the full fill and the partial refill, so it must depend on nothing but the event, the
// settings covered by ContextStamp and the looked-up names.
void TEventRows::FillEventRow(VTRow& row, const tavix::TEvent& event) {
    row.GroupType = kGroupNone;
    row.OwnerFlag = event.occurrence != 0;
    row.OwnerId = event.occurrence != 0 ? event.scheduleId : 0;
    row.Order = event.date.count;
    // An event counts as one task or none, and as one done task when completed;
    // SumEventGroupCounts adds these up for the rows above.
    row.TaskCount = event.task ? 1 : 0;
    row.DoneCount = event.task && event.status == tavix::kTaskCompleted ? 1 : 0;
    // Under kind headers the header already shows the picture; in all other groupings the row has
    // to show it itself.
    if (!Grouping.ByKind || Grouping.ByDay)
        SetRowIcon(row, EventIcons, event.task ? kIconTask : kIconEvent, u"");
    FillCells(row, event);
    // The search looks at the row's cells, so it must come after FillCells.
    if (!SearchText.empty()) row.Present = RowMatchesText(row, SearchText);
}

void TEventRows::SetReferenceCell(VTRow& row, int tag, std::uint64_t id) {
    if (id == 0 || !row.HasCell(tag)) return;
    const auto& category = GetCachedCategory(db_, id, categories_);
    // An empty name with icon 0 is treated as a reference that could not be resolved, and the cell
    // stays blank.
    if (category.second.empty() && category.first == 0) return;
    row.SetCellText(tag, category.second);
    row.SetCellIcon(tag, CategoryIcons, category.first);
}

void TEventRows::FillCells(VTRow& row, const tavix::TEvent& event) {
    row.SetCellText(kEvName, event.title);
    row.SetCellText(kEvComment, event.comment);

    if (ScheduledList) {
        // A schedule without a next date has a day count of 0 or less. Its date text is left out
        // and the "without one" picture tells why.
        if (event.date.count > 0) row.SetCellText(kEvDate, DateText(event.date));
        AddCellIcon(row, kEvDate, EventIcons, event.date.count > 0 ? kIconHasNext : kIconNoNext);
    } else {
        row.SetCellText(kEvDate, DateText(event.date));
        if (event.occurrence) AddCellIcon(row, kEvDate, EventIcons, kIconOccurrence);
    }
    row.SetCellDate(kEvDate, event.date.count);

    row.Excluded = false;
    // Plain events may carry a priority and a status too, but the list shows them for tasks alone.
    if (event.task) {
        if (event.priority < Texts.priorities.size())
            row.SetCellText(kEvPriority, Texts.priorities[event.priority]);
        AddCellIcon(row, kEvPriority, PriorityIcons, event.priority);
        row.SetCellDate(kEvPriority, event.priority);
        if (event.status < Texts.statuses.size()) row.SetCellText(kEvStatus, Texts.statuses[event.status]);
        AddCellIcon(row, kEvStatus, StatusIcons, event.status);
        row.SetCellDate(kEvStatus, event.status);
        // A task no longer in progress, whether failed or completed, is excluded, and outside the
        // scheduled list that also dims its row.
        row.Excluded = event.status != tavix::kTaskInProgress;
    }
    // Outside the scheduled list a row dated after Today is dimmed as well: with Today at 100, day
    // 100 stays normal and day 101 is dim.
    row.Dimmed =
        ScheduledList ? event.isVirtual != 0 : (event.occurrence != 0 || row.Excluded || event.date > Today);

    if (!event.attachedFiles.empty()) AddCellIcon(row, kEvFiles, EventIcons, kIconFiles);
    SetReferenceCell(row, kEvCategory, event.category);
    SetReferenceCell(row, kEvFamilyMember, event.familyMember);
    SetReferenceCell(row, kEvPayee, event.payee);
    SetReferenceCell(row, kEvProject, event.project);

    if (row.HasCell(kEvTags) && !event.tags.empty()) {
        // A tag hidden from the user is not his to see, here no more than in the tag lists.
        const std::vector<std::uint64_t> shown = listrules::ShownTags(event.tags, *db_);
        TIconList icons;
        // A tag's name is written when it is the single one shown; with two or more the cell has
        // pictures only. The count includes tags that cannot be resolved, so one good tag beside
        // an unresolved one still gets no name.
        for (std::uint64_t tag : shown) {
            const auto& cached = GetCachedCategory(db_, tag, categories_);
            if (cached.second.empty() && cached.first == 0) continue;
            icons.push_back(cached.first);
            if (shown.size() == 1) row.SetCellText(kEvTags, cached.second);
        }
        row.SetCellValues(kEvTags, CategoryIcons, icons);
    }
    // Asking for the cell first saves the user lookup when the column is absent.
    if (row.HasCell(kEvOwner)) {
        const TUserLook& user = User(event.header.owner);
        row.SetCellText(kEvOwner, user.name);
        if (user.stored) row.SetCellIcon(kEvOwner, CategoryIcons, user.icon);
    }
    if (row.HasCell(kEvAccess)) {
        if (event.header.hidden) AddCellIcon(row, kEvAccess, EventIcons, kIconHidden);
        if (event.header.readOnly) AddCellIcon(row, kEvAccess, EventIcons, kIconReadOnly);
    }
}

// RefillChangedRows sorts with the same comparison. The two must stay alike, or a partial refill
// would order rows differently from a full one.
void TEventRows::SortTree(TVTNodeTree& tree) const {
    const bool daysAscending = Grouping.DaysAscending;
    tree.Sort(
        [daysAscending, ascending = tree.SortAscending()](const TVTNode& left, const TVTNode& right,
                                                          int column) {
            return CompareRows(&left.Row, &right.Row, column, ascending, daysAscending);
        },
        tree.SortColumn(), tree.SortAscending());
}

void TEventRows::FillTree(TVTNodeTree& tree, TDataBase& db, const std::vector<tavix::TEvent>& events) {
    // Compared before db_ is overwritten: what was remembered for another data base must not be
    // used.
    const bool sameDataBase = db_ == &db;
    db_ = &db;
    // Taken after db_ is set, because the stamp reads the data base and its current user.
    const std::uint64_t context = ContextStamp(tree);
    if (sameDataBase && RefillChangedRows(tree, events, context)) return;
    // What a fill looks up may have changed since the last one; within one fill it stays.
    categories_.clear();
    users_.clear();
    dateTexts_.clear();
    dayNodes_.clear();
    awaitingNode_ = nullptr;
    filledRows_.clear();
    filledRows_.reserve(events.size());
    filledNodes_.clear();
    tree.BeginUpdate();
    // Old rows are unmarked, not deleted, so those found again keep their nodes and with them what
    // the user had opened. What is still unmarked after the fill is removed below.
    ClearRowMarks(tree, tree.Root());
    AddRootGroupNodes(tree);
    for (const tavix::TEvent& event : events)
        AddEventNode(tree, event);
    SumEventGroupCounts(tree, tree.Root());
    DeleteUnmarkedRows(tree, tree.Root());
    // Looked up again because the sweep may have removed a header, which would leave the stored
    // pointer dangling.
    TasksNode = tree.FindChildByKey(tree.Root(), kKeyTasks);
    EventsNode = tree.FindChildByKey(tree.Root(), kKeyEvents);
    SortTree(tree);
    std::unordered_set<const TVTNode*> groups;
    std::vector<TVTNode*> pending{tree.Root()};
    while (!pending.empty()) {
        TVTNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            if (child->Children.empty()) continue;
            pending.push_back(child.get());
            if (child->Row.Kind != kRowGroup) continue;
            // A group seen for the first time is opened; one known from the last fill stays as the
            // user left it.
            if (!knownGroups_.contains(child.get())) tree.SetExpanded(child.get(), true);
            groups.insert(child.get());
        }
    }
    // Replacing the whole set also drops the nodes deleted in this fill. NoteReferences reads
    // through these pointers, so it must not run before this line.
    knownGroups_ = std::move(groups);
    if (Grouping.ByDay || Grouping.ByKind) {
        for (const auto& child : tree.Root()->Children) {
            // With all days shown, a day without events still has a row, dimmed to set it apart.
            if (Grouping.ByDay && child->Children.empty()) child->Row.Dimmed = true;
            tree.SetExpanded(child.get(), true);
        }
    }
    // Stripes depend on the final order and so come after the sort.
    SetStripeFlags(tree, tree.Root(), true);
    tree.EndUpdate();
    // Comes last, because it records the tree's shape version and later changes to the shape would
    // make the memory useless.
    RememberFill(tree, events, context);
}

// ---- Refilling only what changed ----

std::uint64_t TEventRows::ContextStamp(const TVTNodeTree& tree) const {
    // Covers what affects every row at once: data base, user, grouping, days, search, texts, image
    // lists and columns. Any difference forces a full fill.
    TRowStamp stamp(reinterpret_cast<std::uintptr_t>(db_));
    // What a row shows depends on who is logged in (tags hidden from him are left out).
    stamp.AddWord(db_ != nullptr ? db_->currentUser : 0);
    for (const bool flag :
         {Grouping.ByKind, Grouping.ByDay, Grouping.AllDays, Grouping.DaysAscending, Grouping.ByCategory,
          Grouping.ByFamilyMember, Grouping.ByPayee, Grouping.ByProject, ScheduledList, tree.SortAscending()})
        stamp.AddWord(flag ? 1 : 0);
    for (const tavix::ADate day : {FirstDay, LastDay, Today})
        stamp.AddWord(static_cast<std::uint32_t>(day.count));
    stamp.AddText(SearchText);
    for (const std::u16string* text : {&Texts.tasks, &Texts.events, &Texts.administrator, &Texts.awaiting})
        stamp.AddText(*text);
    for (const std::u16string& text : Texts.priorities)
        stamp.AddText(text);
    for (const std::u16string& text : Texts.statuses)
        stamp.AddText(text);
    for (const std::u16string& text : Texts.months)
        stamp.AddText(text);
    for (const ImageList* images : {EventIcons, PriorityIcons, StatusIcons, CategoryIcons})
        stamp.AddWord(reinterpret_cast<std::uintptr_t>(images));
    stamp.AddWord(static_cast<std::uint32_t>(tree.SortColumn()));
    stamp.AddWord(tree.Columns().size());
    for (const TVTHeaderColumn& column : tree.Columns()) {
        stamp.AddWord(static_cast<std::uint32_t>(column.Tag));
        // The two flags share one word in separate bits, so a visible, right-aligned column gives
        // 3 and a hidden, left-aligned one 0.
        stamp.AddWord((column.Visible ? 2u : 0u) | (column.RightAligned ? 1u : 0u));
    }
    // The user's date format, as the Date cells show it.
    stamp.AddText(GetSettings()->DateToText(37256));
    return stamp.Value();
}

// Covers what FillEventRow reads from the event. For attached files it is enough to know whether
// there are any, since the row shows just a picture; editing the list of files from one to two
// changes nothing here.
std::uint64_t TEventRows::FillStamp(const tavix::TEvent& event) const {
    TRowStamp stamp(RowKey(event));
    for (const std::uint64_t word :
         {static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.date.count)),
          static_cast<std::uint64_t>(event.occurrence), event.scheduleId,
          static_cast<std::uint64_t>(event.isVirtual), static_cast<std::uint64_t>(event.task),
          static_cast<std::uint64_t>(event.status), static_cast<std::uint64_t>(event.priority),
          static_cast<std::uint64_t>(event.attachedFiles.empty()), event.category, event.familyMember,
          event.payee, event.project, event.header.owner, static_cast<std::uint64_t>(event.header.hidden),
          static_cast<std::uint64_t>(event.header.readOnly), event.tags.size()})
        stamp.AddWord(word);
    for (const std::uint64_t tag : event.tags)
        stamp.AddWord(tag);
    stamp.AddText(event.title);
    stamp.AddText(event.comment);
    return stamp.Value();
}

// Covers what decides the row's parent and the counts of the rows above. Completing a task
// therefore leads to a full fill, which sums the groups again; a new title does not. Each value
// here must also be in FillStamp, because this stamp is compared only after that one has differed.
std::uint64_t TEventRows::PlacementStamp(const tavix::TEvent& event) const {
    TRowStamp stamp(RowKey(event));
    for (const std::uint64_t word :
         {static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.date.count)),
          static_cast<std::uint64_t>(event.occurrence), static_cast<std::uint64_t>(event.task),
          static_cast<std::uint64_t>(event.status), event.category, event.familyMember, event.payee,
          event.project})
        stamp.AddWord(word);
    return stamp.Value();
}

std::uint64_t TEventRows::ReferenceStamp(std::uint64_t id) const {
    TRowStamp stamp(id);
    const tavix::TBaseEntry* entry = id != 0 ? db_->FindEntry(id, tavix::kTableGeneral) : nullptr;
    // A missing entry is stamped by its id alone, so deleting it, or its appearing later, counts
    // as a change.
    if (entry == nullptr) return stamp.Value();
    stamp.AddWord(static_cast<std::uint64_t>(entry->header.typeCode));
    if (entry->header.typeCode == tavix::kTypeCategory) {
        const auto& category = static_cast<const tavix::TCategory&>(*entry);
        stamp.AddWord(category.parentId);
        stamp.AddWord(static_cast<std::uint64_t>(category.icon));
        stamp.AddText(db_->GetText(category.nameTextId));
    } else if (entry->header.typeCode == tavix::kTypeUser) {
        const auto& user = static_cast<const tavix::TUser&>(*entry);
        stamp.AddWord(static_cast<std::uint64_t>(user.icon));
        stamp.AddText(db_->GetText(user.nameTextId));
    }
    return stamp.Value();
}

// Gathers the entries whose names or icons the tree may show: those looked up for cells and those
// behind group rows, whose key is used as the id. The set stamps an entry once however often it is
// used.
void TEventRows::NoteReferences() {
    std::unordered_set<std::uint64_t> ids;
    for (const auto& [id, look] : categories_)
        ids.insert(id);
    for (const auto& [id, look] : users_)
        ids.insert(id);
    for (const TVTNode* group : knownGroups_)
        ids.insert(group->Row.Key);
    references_.clear();
    for (const std::uint64_t id : ids)
        references_.emplace_back(id, ReferenceStamp(id));
}

void TEventRows::RememberFill(const TVTNodeTree& tree, const std::vector<tavix::TEvent>& events,
                              std::uint64_t context) {
    shown_.clear();
    references_.clear();
    // Null means that nothing is remembered. It is set again only after the checks have passed, so
    // leaving early makes the next call fill the whole tree.
    shownTree_ = nullptr;
    // A search leaves rows out of the tree; two events on one row would both refill it.
    if (!SearchText.empty() || filledRows_.size() != events.size()) return;
    std::unordered_set<const TVTNode*> rows(filledRows_.begin(), filledRows_.end());
    if (rows.size() != filledRows_.size()) return;
    shown_.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        shown_.push_back(
            {RowKey(events[i]), FillStamp(events[i]), PlacementStamp(events[i]), filledRows_[i]});
    NoteReferences();
    shownTree_ = &tree;
    shownShape_ = tree.ShapeVersion();
    shownContext_ = context;
    filledRows_.clear();
}

// Returns true when the tree is up to date and false when a full fill is needed. All checks are
// made before the first row is touched, so a false leaves the tree as it was.
bool TEventRows::RefillChangedRows(TVTNodeTree& tree, const std::vector<tavix::TEvent>& events,
                                   std::uint64_t context) {
    if (shownTree_ != &tree || shownShape_ != tree.ShapeVersion() || shownContext_ != context ||
        shown_.size() != events.size())
        return false;
    // A renamed category can affect many rows and the sort order, so it is left to the full fill.
    for (const auto& [id, stamp] : references_)
        if (ReferenceStamp(id) != stamp) return false;
    std::vector<std::pair<std::size_t, std::uint64_t>> changed; // list index, new fill stamp
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TShownEvent& shown = shown_[i];
        // Events are compared by position: one inserted, or two that swapped places, end the
        // attempt.
        if (RowKey(events[i]) != shown.key) return false;
        const std::uint64_t fill = FillStamp(events[i]);
        if (fill == shown.fill) continue;
        // The fill holds every value of the placement: only a changed row can have moved.
        if (PlacementStamp(events[i]) != shown.placement) return false;
        changed.emplace_back(i, fill);
    }
    if (changed.empty()) return true;
    tree.BeginUpdate();
    std::vector<TVTNode*> parents;
    for (const auto& [index, fill] : changed) {
        TVTNode* node = shown_[index].node;
        RefillRow(tree, node->Row, kRowEntry);
        FillEventRow(node->Row, events[index]);
        shown_[index].fill = fill;
        parents.push_back(node->Parent);
    }
    // Rows under the same parent need one sort between them: ten changed events of one day leave a
    // single entry. The order of the pointers has no meaning.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    const bool daysAscending = Grouping.DaysAscending;
    const TVTCompare compare = [daysAscending, ascending = tree.SortAscending()](
                                   const TVTNode& left, const TVTNode& right, int column) {
        return CompareRows(&left.Row, &right.Row, column, ascending, daysAscending);
    };
    // A changed title can move a row among its siblings but not to another parent, so sorting the
    // children of these parents is enough.
    for (TVTNode* parent : parents)
        if (tree.SortChildren(parent, compare, tree.SortColumn(), tree.SortAscending()))
            SetStripeFlags(tree, parent, parent == tree.Root() ? true : parent->Row.Stripe);
    tree.EndUpdate();
    // Takes over the version after the sort; with the old one the next call would see a changed
    // shape and fill everything again.
    shownShape_ = tree.ShapeVersion();
    // The changed rows may show names the last fill did not look up.
    NoteReferences();
    return true;
}

void LoadEventColumns(std::string_view section, TVTNodeTree& tree,
                      const std::function<int(std::uint32_t tag)>& neededWidth) {
    Settings::CSettingsStorage* settings = GetSettings();
    std::vector<Settings::TColumn> columns;
    settings->LoadColumns(section, columns, kEventColumnCount);
    // An empty function skips the widening and leaves the loaded widths as they are.
    if (neededWidth) WidenDefaultWidths(columns, *settings, section, neededWidth);
    // Only the low byte is kept as the column tag: a stored 258 gives 2.
    const std::int32_t sortTag = settings->ReadInteger(section, "SortIndex", 0) & 0xFF;
    SetupHeaderColumns(tree, columns, sortTag);
    // A missing setting reads as 0 and so sorts in descending order.
    tree.SetSortAscending(settings->ReadInteger(section, "SortOrder", 0) == 1);
}

std::u16string EventColumnCaption(int tag) {
    struct Caption {
        std::uint32_t id;
        std::u16string_view text;
    };
    // The position in the table is the column tag, so the entries must stay in the order of the
    // tags.
    static const Caption captions[kEventColumnCount] = {
        {401, u"Name"},     {405, u"Comment"},       {400, u"Date"},    {414, u"Status"},  {428, u"Priority"},
        {406, u"Category"}, {407, u"Family member"}, {33107, u"Payee"}, {427, u"Project"}, {408, u"Tags"},
        {2057, u"Files"},   {25, u"Access rights"},  {33, u"Owner"},
    };
    // A tag outside the table gets a made-up caption instead of reading past the array: -1 gives
    // "Column #-1".
    if (tag >= 0 && tag < kEventColumnCount) return Translate(captions[tag].id, captions[tag].text);
    return u"Column #" + QString::number(tag).toStdU16String();
}
