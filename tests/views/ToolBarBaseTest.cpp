// What every panel tool bar does alike through its base, driven through each of them: the
// quick-filter toggle by the bar's own message and by its Filters button, the Actions button and
// the Customize columns item telling the owner, and silence before Attach and after Detach.

#include "DataBase.h"
#include "DemoDataBase.h"
#include "GuiTestSupport.h"
#include "Messages.h"
#include "UnitBudgetFiltersFrame.h"
#include "UnitEventsFilters.h"
#include "UnitLoansFilters.h"
#include "UnitReportFilters.h"
#include "UnitSchedulerFilters.h"
#include "UnitTransactionsFilters.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct Posted {
    unsigned message;
    std::int64_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};
using PostedList = std::vector<Posted>;

// One tool bar behind the base, with the widgets the test drives and its own set-up calls.
struct TBar {
    std::unique_ptr<TToolBarBase> widget;
    QToolButton* filters = nullptr;
    QToolButton* actions = nullptr;      // null on a bar without one
    QAction* customizeColumns = nullptr; // likewise
    std::function<void(const WindowHandle&)> attach;
    std::function<void()> detach; // empty on a bar that is never detached
};

template <class Bar> TBar Make(std::function<void(Bar&, const WindowHandle&)> attach) {
    auto bar = std::make_unique<Bar>();
    Bar* raw = bar.get();
    TBar made;
    made.attach = [raw, attach](const WindowHandle& owner) { attach(*raw, owner); };
    // The Loans page keeps its tool bar for its life: that bar has no Detach.
    if constexpr (requires { raw->Detach(); }) made.detach = [raw] { raw->Detach(); };
    made.widget = std::move(bar);
    return made;
}

// A bar with the usual Filters, Actions and Customize columns members.
template <class Bar>
TBar MakeWithButtons(std::function<void(Bar&, const WindowHandle&)> attach,
                     QToolButton* Bar::*filters = &Bar::BtFilters) {
    TBar bar = Make<Bar>(std::move(attach));
    auto& b = static_cast<Bar&>(*bar.widget);
    bar.filters = b.*filters;
    bar.actions = b.BtActions;
    bar.customizeColumns = b.BtCustomizeColumns;
    return bar;
}

TBar Transactions() {
    return MakeWithButtons<TFrameTransactionsFilters>(
        [](TFrameTransactionsFilters& b, const WindowHandle& owner) {
            b.Attach(owner, "BaseTest_Transactions", true);
        });
}

TBar Scheduler() {
    return MakeWithButtons<TSchedulerFiltersFrame>(
        [](TSchedulerFiltersFrame& b, const WindowHandle& owner) { b.Attach(owner, "BaseTest_Scheduler"); });
}

TBar Events() {
    return MakeWithButtons<TEventsFilterFrame>(
        [](TEventsFilterFrame& b, const WindowHandle& owner) { b.Attach(owner, "BaseTest_Events"); },
        &TEventsFilterFrame::BtEventFilters);
}

TBar Budget() {
    return MakeWithButtons<TFrameBudgetFilters>(
        [](TFrameBudgetFilters& b, const WindowHandle& owner) { b.Attach(owner, "BaseTest_Budget"); });
}

TBar Loans() {
    return MakeWithButtons<TFrameLoansFilters>(
        [](TFrameLoansFilters& b, const WindowHandle& owner) { b.Attach(owner); });
}

TBar Reports() {
    TBar bar = Make<TReportFiltersFrame>(
        [](TReportFiltersFrame& b, const WindowHandle& owner) { b.Attach(owner, GetDataBase()); });
    bar.filters = static_cast<TReportFiltersFrame&>(*bar.widget).BtFilters;
    return bar;
}

class ToolBarBase : public GuiTest {
protected:
    ToolBarBase()
        : owner([this](unsigned message, std::int64_t, std::int64_t lParam) {
              posted.push_back({message, lParam});
              return std::int64_t{0};
          }) {
        OpenDemoDataBase();
    }
    ~ToolBarBase() override { ReleaseDataBaseHolder(); }

    PostedList Told() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return std::exchange(posted, {});
    }

    TMessageReceiver owner;
    PostedList posted;
};

TEST_F(ToolBarBase, EveryToolBarTogglesItsQuickFilterAndTellsItsOwner) {
    const std::pair<const char*, TBar (*)()> bars[] = {
        {"transactions", Transactions},
        {"scheduler", Scheduler},
        {"events", Events},
        {"budget", Budget},
        {"loans", Loans},
        {"reports", Reports},
    };
    for (const auto& [name, make] : bars) {
        SCOPED_TRACE(name);
        TBar bar = make();
        TToolBarBase& base = *bar.widget;
        base.resize(900, 46);
        base.show();

        // Before Attach a choice changes the bar but nobody is told.
        QTest::mouseClick(bar.filters, Qt::LeftButton);
        EXPECT_TRUE(Told().empty());
        EXPECT_TRUE(base.QuickFilterShown());
        base.ToggleQuickFilters();
        EXPECT_FALSE(base.QuickFilterShown());

        bar.attach(owner.Handle());
        Told();
        // The bar's own message toggles as its button does; the button's pressed state follows.
        PostWindowMessage(base.Handle(), FrameMessage::ToggleFilters, 0, 0);
        EXPECT_EQ(Told(), (PostedList{{FrameMessage::QuickFilterShown, 1}}));
        EXPECT_TRUE(base.QuickFilterShown());
        EXPECT_TRUE(bar.filters->isChecked());
        QTest::mouseClick(bar.filters, Qt::LeftButton);
        EXPECT_TRUE(bar.filters->isChecked()) << "the click waits for the toggle";
        EXPECT_EQ(Told(), (PostedList{{FrameMessage::QuickFilterShown, 0}}));
        EXPECT_FALSE(base.QuickFilterShown());
        EXPECT_FALSE(bar.filters->isChecked());
        // A bar whose Filters button has no status menu (the Reports one) filters by no status.
        if (bar.actions == nullptr) {
            EXPECT_FALSE(base.StatusFilterActive());
        }

        if (bar.actions != nullptr) {
            ASSERT_TRUE(bar.actions->isChecked());
            QTest::mouseClick(bar.actions, Qt::LeftButton);
            QTest::mouseClick(bar.actions, Qt::LeftButton);
            EXPECT_EQ(Told(), (PostedList{{FrameMessage::ButtonsPanelShown, 0},
                                          {FrameMessage::ButtonsPanelShown, 1}}));
        }
        if (bar.customizeColumns != nullptr) {
            bar.customizeColumns->trigger();
            EXPECT_EQ(Told(), (PostedList{{FrameMessage::CustomizeColumns, 0}}));
        }

        if (!bar.detach) continue;
        // Once detached the bar tells its former owner nothing.
        bar.detach();
        EXPECT_FALSE(base.IsAttached());
        PostWindowMessage(base.Handle(), FrameMessage::ToggleFilters, 0, 0);
        if (bar.actions != nullptr) QTest::mouseClick(bar.actions, Qt::LeftButton);
        if (bar.customizeColumns != nullptr) bar.customizeColumns->trigger();
        EXPECT_TRUE(Told().empty());
    }
}

} // namespace
