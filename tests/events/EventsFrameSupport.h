#pragma once

// The events list in a window of its own over the small events data base, with the owner's
// messages recorded, and the ways the tests select and find its rows.

#include "EventsFixture.h"
#include "GuiTestSupport.h"
#include "Messages.h"
#include "TreeRows.h"
#include "UnitEventsFrame.h"

#include <QCoreApplication>
#include <QItemSelectionModel>

#include <vector>

namespace eventstest {

using VTUtils::kRowEntry;
using VTUtils::kRowGroup;
using VTUtils::kRowSection;

class EventsFrameTest : public GuiTest, protected EventsData {
protected:
    EventsFrameTest()
        : owner([this](unsigned message, std::int64_t, std::int64_t) {
              posted.push_back(message);
              return std::int64_t{0};
          }) {
        frame.resize(900, 500);
        frame.Initialize(owner.Handle(), "EventsFrameTest", {});
        frame.Localize();
        frame.show();
    }
    ~EventsFrameTest() override { frame.Detach(); }

    // Fills the list with the fortnight around today and forgets what that posted.
    void Show(bool byKind, bool byDay, bool byCategory = false) {
        frame.SetKindGrouping(byKind, byDay);
        frame.SetDayNodeOptions(false, false);
        frame.SetGroupBy({.byCategory = byCategory});
        frame.ShowEvents(false, 0, Day(-7), Day(7));
        QCoreApplication::processEvents();
        posted.clear();
    }
    TVTNode* Find(int kind, std::uint64_t key, TVTNode* from = nullptr) {
        return FindRowBelow(from != nullptr ? from : frame.EventsTree->Nodes().Root(), kind, key);
    }
    // The occurrence rows of a scheduled event, in the order shown.
    std::vector<TVTNode*> Occurrences(std::uint64_t scheduleId, TVTNode* from = nullptr) {
        std::vector<TVTNode*> found;
        TVTNode* start = from != nullptr ? from : frame.EventsTree->Nodes().Root();
        for (const auto& child : start->Children) {
            if (child->Row.Kind == kRowEntry && child->Row.OwnerFlag && child->Row.OwnerId == scheduleId)
                found.push_back(child.get());
            for (TVTNode* below : Occurrences(scheduleId, child.get()))
                found.push_back(below);
        }
        return found;
    }
    void Select(const std::vector<TVTNode*>& nodes) { SelectOnlyRows(*frame.EventsTree, nodes); }
    void SelectEvents(const std::vector<std::uint64_t>& ids) {
        std::vector<TVTNode*> nodes;
        for (std::uint64_t id : ids)
            nodes.push_back(Find(kRowEntry, id));
        Select(nodes);
    }
    void PostAction(int code) {
        PostWindowMessage(frame.Handle(), FrameMessage::Action, code, code);
        QCoreApplication::processEvents();
    }
    std::vector<unsigned> Messages() {
        // A message the list handles may post another to the owner: two rounds deliver both.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        std::vector<unsigned> result;
        result.swap(posted);
        return result;
    }
    // Events and scheduled events whose earlier versions the current undo step keeps.
    std::size_t SavedEvents() {
        const auto* step = db->FindUndoStep(db->CurrentUndoStep());
        if (step == nullptr) return 0;
        std::size_t count = 0;
        for (const auto& saved : step->SavedEntries)
            if (saved->header.typeCode == tavix::kTypeEvent ||
                saved->header.typeCode == tavix::kTypeScheduledEvent)
                ++count;
        return count;
    }

    TMessageReceiver owner;
    std::vector<unsigned> posted;
    TEventsFrame frame;
};

} // namespace eventstest
