#pragma once

// Shared by the panel and window tests: the demo data base, a panel shown as the main window shows
// it, letting posted messages arrive, the register's entry rows, a stand-in events list that
// records what its host asked of it, and the screenshot folder.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "EventsList.h"
#include "GuiTestSupport.h"
#include "NamedChild.h"
#include "PanelBase.h"
#include "ScreenshotFolder.h"
#include "Transactionstreeutils.h"
#include "UnitTransactionsFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

// The panel over `db` as the main window shows it, localised, active and settled.
inline void ShowPanel(TPanelBase& panel, TDataBase* db, const std::string& section, int width, int height) {
    panel.resize(width, height);
    panel.Attach({}, db, section);
    panel.Localize();
    panel.show();
    panel.Activate();
    Settle();
}

// The descriptions of the register's entry rows that are shown, in tree order.
inline void CollectEntries(const TVTNode& node, std::vector<std::u16string>& out) {
    for (const auto& child : node.Children) {
        if (child->Row.Kind == VTUtils::kRowEntry && child->Row.Present)
            out.push_back(child->Row.MatchText.str());
        CollectEntries(*child, out);
    }
}

inline int EntryCount(TTransactionsFrame& list) {
    std::vector<std::u16string> entries;
    CollectEntries(*list.Tree().Nodes().Root(), entries);
    return static_cast<int>(entries.size());
}

// Records every call of its host; the last call of each kind is kept.
class RecordingEventsList final : public IEventsList {
public:
    void Initialize(const WindowHandle& host, const std::string& listSection,
                    TEventsListShape shape) override {
        owner = host;
        section = listSection;
        scheduledEvents = shape.scheduledEvents;
    }
    void Localize() override {}
    void Detach() override { owner.clear(); }
    void SetKindGrouping(bool groups, bool dayRows) override {
        kindGroups = groups;
        days = dayRows;
    }
    void SetGroupBy(TGroupBy chosen) override {
        groupBy = {chosen.byCategory, chosen.byFamilyMember, chosen.byPayee, chosen.byProject};
    }
    void ShowEvents(bool statusOn, int wanted, tavix::ADate first, tavix::ADate last) override {
        ++fills;
        statusFilterOn = statusOn;
        status = wanted;
        firstDay = first;
        lastDay = last;
    }
    void ShowScheduledEvents(bool statusOn, bool active) override {
        ++scheduledFills;
        statusFilterOn = statusOn;
        activeWanted = active;
    }
    void SetDayNodeOptions(bool allDays, bool ascending) override { dayOptions = {allDays, ascending}; }
    void ShowEventList(const std::vector<tavix::TEvent>& events) override {
        ++listFills;
        shownIds.clear();
        for (const tavix::TEvent& event : events)
            shownIds.push_back(event.header.id);
    }
    void ShowFilterPanel(bool shown) override { filterPanel = shown; }
    void ShowButtonsPanel(bool shown) override { buttonsPanel = shown; }
    void CustomizeColumns() override { ++columnChoosers; }
    void ExecuteCommand(int code) override { commands.push_back(code); }
    bool CommandAvailable(int) const override { return true; }

    WindowHandle owner;
    std::string section;
    bool scheduledEvents = false;
    bool kindGroups = false;
    bool days = true;
    std::vector<bool> groupBy;
    int fills = 0;
    int scheduledFills = 0;
    std::vector<bool> dayOptions;
    int listFills = 0;
    std::vector<std::uint64_t> shownIds;
    bool statusFilterOn = false;
    int status = -1;
    bool activeWanted = false;
    tavix::ADate firstDay;
    tavix::ADate lastDay;
    bool filterPanel = false;
    bool buttonsPanel = false;
    int columnChoosers = 0;
    std::vector<int> commands;
};
