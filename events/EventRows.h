#pragma once

// The rows of the events list, built without any widget: the "Awaiting approval", "Tasks",
// "Events" and day rows, the reference group rows, the event rows with their cells, the group
// progress, the search, the order and the stored column layout. The list frame owns one and hands
// it its tree; a fill rebuilds the tree in place, so kept rows keep their selection and expansion.

#include "Transactionstreeutils.h"

#include "ADate.h"
#include "Event.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ImageList;
class TDataBase;

// Column tags of the events list.
enum EventColumn : int {
    kEvName = 0,
    kEvComment = 1,
    kEvDate = 2,
    kEvStatus = 3,
    kEvPriority = 4,
    kEvCategory = 5,
    kEvFamilyMember = 6,
    kEvPayee = 7,
    kEvProject = 8,
    kEvTags = 9,
    kEvFiles = 10,
    kEvAccess = 11,
    kEvOwner = 12,
};
inline constexpr int kEventColumnCount = 13;

// Keys of the fixed header rows; day rows are keyed by their day.
enum EventHeaderKey : std::uint64_t { kKeyAwaiting = 0, kKeyTasks = 1, kKeyEvents = 2 };

// Group styles of the header rows (reference groups use the kit's 5 to 8, days its 11).
enum EventHeaderStyle : std::int32_t { kStyleAwaiting = 0, kStyleTasks = 1, kStyleEvents = 2 };

// Pictures of the list's own image list.
enum EventIcon : std::int32_t {
    kIconTask = 0,
    kIconEvent = 1,
    kIconFiles = 2,
    kIconReadOnly = 3,
    kIconHidden = 4,
    kIconOccurrence = 5,
    kIconDay = 6,
    kIconAwaiting = 7,
    kIconHasNext = 8,
    kIconNoNext = 9,
};

// How a fill groups its rows.
struct TEventGrouping {
    bool ByKind = false; // under "Tasks" and "Events"
    bool ByDay = false;  // under one row per day; wins over ByKind
    bool AllDays = false;
    bool DaysAscending = false;
    bool ByCategory = false;
    bool ByFamilyMember = false;
    bool ByPayee = false;
    bool ByProject = false;
};

// The texts the rows show, English until the frame translates them.
struct TEventTexts {
    std::u16string tasks = u"Tasks";
    std::u16string events = u"Events";
    std::u16string administrator = u"Administrator";
    std::u16string awaiting = u"Awaiting approval";
    std::array<std::u16string, 5> priorities{u"Very low", u"Low", u"Medium", u"Hi", u"Very hi"};
    std::array<std::u16string, 3> statuses{u"Failed", u"In progress", u"Completed"};
    std::array<std::u16string, 12> months;
    TEventTexts();
};

class TEventRows {
public:
    // Rebuilds every row of the tree from the list, in the list's order, then sums, prunes, sorts
    // and expands. When the list holds the events of the last fill in the same order and the same
    // places, under the same options, only the rows of the events that changed are filled again.
    void FillTree(TVTNodeTree& tree, TDataBase& db, const std::vector<tavix::TEvent>& events);
    void AddRootGroupNodes(TVTNodeTree& tree);
    void AddEventNode(TVTNodeTree& tree, const tavix::TEvent& event);
    // The order of a header click or a fill: the tree's sort column and direction.
    void SortTree(TVTNodeTree& tree) const;
    // Top-level rows show expand buttons unless they are header rows.
    bool ShowRootButtons() const { return !Grouping.ByDay && !Grouping.ByKind; }

    // The key of an event's row: the event's id, or for an unstored occurrence one made of its
    // schedule and day, so that its row is found again by the next fill.
    std::uint64_t RowKey(const tavix::TEvent& event) const;

    // ---- Options and state, set by the frame ----
    TEventGrouping Grouping;
    bool ScheduledList = false;
    tavix::ADate FirstDay;
    tavix::ADate LastDay;
    tavix::ADate Today;
    std::u16string SearchText; // upper-cased; empty for none
    TEventTexts Texts;
    const ImageList* EventIcons = nullptr;
    const ImageList* PriorityIcons = nullptr;
    const ImageList* StatusIcons = nullptr;
    const ImageList* CategoryIcons = nullptr;

    // The "Tasks" and "Events" rows of the current fill, or null.
    TVTNode* TasksNode = nullptr;
    TVTNode* EventsNode = nullptr;

private:
    // The row's own values and cells, as a fill makes them.
    void FillEventRow(VTUtils::VTRow& row, const tavix::TEvent& event);

    // ---- Refilling only what changed ----
    // The options, texts, columns, order and formats every row depends on.
    std::uint64_t ContextStamp(const TVTNodeTree& tree) const;
    // Every value of the event that its row shows; and those that choose the row's parent.
    std::uint64_t FillStamp(const tavix::TEvent& event) const;
    std::uint64_t PlacementStamp(const tavix::TEvent& event) const;
    // What the rows show of a category, tag or user: its name, picture and parent.
    std::uint64_t ReferenceStamp(std::uint64_t id) const;
    // False when the rows must all be built again.
    bool RefillChangedRows(TVTNodeTree& tree, const std::vector<tavix::TEvent>& events,
                           std::uint64_t context);
    // Stamps every name the rows show: the looked-up categories, tags and users and the group rows.
    void NoteReferences();
    void RememberFill(const TVTNodeTree& tree, const std::vector<tavix::TEvent>& events,
                      std::uint64_t context);

    struct TShownEvent {
        std::uint64_t key = 0;
        std::uint64_t fill = 0;
        std::uint64_t placement = 0;
        TVTNode* node = nullptr;
    };
    // The events of the last fill in list order, with their rows; empty when the next fill must
    // build every row.
    std::vector<TShownEvent> shown_;
    const TVTNodeTree* shownTree_ = nullptr;
    std::uint64_t shownShape_ = 0;
    std::uint64_t shownContext_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> references_; // id, ReferenceStamp
    // The rows of the current fill, by list index, while it records them.
    std::vector<TVTNode*> filledRows_;
    // The same rows, for a look-up by row.
    std::unordered_set<const TVTNode*> filledNodes_;

    // The day's row, filled once per fill: every entry of the day asks for it.
    TVTNode* DayNode(TVTNodeTree& tree, tavix::ADate day);
    VTUtils::VTRow& HeaderRow(TVTNodeTree& tree, std::uint64_t key, std::int32_t icon,
                              const std::u16string& caption, std::int32_t style);
    TVTNode* EventParent(TVTNodeTree& tree, const tavix::TEvent& event);
    void FillCells(VTUtils::VTRow& row, const tavix::TEvent& event);
    void SetReferenceCell(VTUtils::VTRow& row, int tag, std::uint64_t id);
    const VTUtils::TCellText& DateText(tavix::ADate day);
    // What the Owner cell shows of a user: his icon and name, or "Administrator" for an owner that
    // is no stored user.
    struct TUserLook {
        bool stored = false;
        std::uint32_t icon = 0;
        VTUtils::TCellText name;
    };
    const TUserLook& User(std::uint64_t id);

    TDataBase* db_ = nullptr;
    VTUtils::TCategoryCache categories_;
    std::unordered_map<std::uint64_t, TUserLook> users_;
    std::unordered_map<std::int32_t, VTUtils::TCellText> dateTexts_;
    std::unordered_map<std::int32_t, TVTNode*> dayNodes_;
    TVTNode* awaitingNode_ = nullptr;
    // The reference group rows of the last fill: a group row first seen opens, so that what it
    // holds shows; one seen before keeps what the user made of it.
    std::unordered_set<const TVTNode*> knownGroups_;
};

// The key of the row of a schedule's occurrence on a day, in the lists of a range of days: made of
// the whole schedule id and the day, so that occurrences of two schedules never share a row.
std::uint64_t OccurrenceRowKey(std::uint64_t scheduleId, tavix::ADate day);

// The column layout and sort order kept under the section: the thirteen tags (Name, Date, Status,
// Priority and Category shown by default) and "SortIndex" and "SortOrder" (1 ascending, else
// descending; by default Name, descending). A column whose width was never stored takes at least
// `neededWidth` of its tag, when given.
void LoadEventColumns(std::string_view section, TVTNodeTree& tree,
                      const std::function<int(std::uint32_t tag)>& neededWidth = {});
// The caption of a column tag; "Column #" and the tag for an unknown one.
std::u16string EventColumnCaption(int tag);
