/*
 * Builds the Today panel's own menu items, total label and Actions button into the menu and bars
 * it inherits, and moves the state of those items to and from the settings section. The
 * constructor creates the controls first and then hands some of them to the base class. Reading
 * spreads one set of choices over inherited and own controls, while writing here covers just the
 * day and order choices.
 */
#include "UnitTodayFilters.h"

#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using toolbar::AddButton;
using toolbar::AddItem;
using toolbar::Text;

TTodayFiltersFrame::TTodayFiltersFrame(QWidget* parent)
    : TPanelViewFilters(parent, "TodayFiltersFrame1", "TodayFiltersFrame", true, false) {
    BtAllDays = AddItem(*ViewMenu, "BtAllDays", "view-calendar-day-symbolic", true);
    DateSortMenu = new QMenu(this);
    DateSortMenu->setObjectName(QStringLiteral("DateSortMenu"));
    auto* order = new QActionGroup(DateSortMenu);
    BtAscending = AddItem(*DateSortMenu, "BtAscending", "view-sort-ascending-symbolic", true, order);
    // The group is exclusive, so one order has to be checked from the start: UpdateDateSortIcon
    // and WriteOwnKeys take an unchecked BtAscending to mean descending.
    BtAscending->setChecked(true);
    BtDescending = AddItem(*DateSortMenu, "BtDescending", "view-sort-descending-symbolic", true, order);
    BtDateSort = ViewMenu->addMenu(DateSortMenu);
    BtDateSort->setObjectName(QStringLiteral("BtDateSort"));
    ViewMenu->addSeparator();
    BtCustomizeColumns = AddItem(*ViewMenu, "BtCustomizeColumns", "view-column-symbolic", false);
    connect(BtAllDays, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    ConnectMenu(*DateSortMenu);
    SetCustomizeColumnsItem(BtCustomizeColumns);

    LbTotalAmount = toolbar::NewTotalLabel(*FiltersPanel);
    // Index 0 puts the total ahead of what the layout already holds, and stretch 1 gives it a
    // share of the spare width.
    filtersLayout_->insertWidget(0, LbTotalAmount, 1);
    ActionsToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));
    BtActions = AddButton(*ActionsToolBar, "BtActions", "emblem-system-symbolic");
    BtActions->setCheckable(true);
    BtActions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetActionsButton(BtActions);
    SetTotalLabel(LbTotalAmount);
    UpdateDateSortIcon();
}

void TTodayFiltersFrame::ReadOwnKeys() {
    const TTodayToolBarChoices choices = ReadTodayToolBarChoices(SectionReader());
    CheckGroupMode(choices.groupMode);
    CheckViewMode(choices.viewMode);
    // setChecked does not emit triggered, so restoring the stored choice does not run
    // BtUpdateDataClick.
    BtAllDays->setChecked(choices.allDays);
    (choices.ascending ? BtAscending : BtDescending)->setChecked(true);
    CheckStatusModes(choices.filterMode, choices.eventFilterMode);
}

void TTodayFiltersFrame::WriteOwnKeys() {
    Settings::CSettingsStorage* settings = GetSettings();
    settings->WriteInteger(section_, "AllDays", BtAllDays->isChecked() ? 1 : 0);
    // The stored number is the reverse of the check mark: ascending is 0, descending is 1.
    settings->WriteInteger(section_, "DateSorting", BtAscending->isChecked() ? 0 : 1);
}

void TTodayFiltersFrame::LocalizeOwn() {
    BtAllDays->setText(Text(23040, u"All days"));
    BtDateSort->setText(Text(23041, u"Date sorting"));
    BtAscending->setText(Text(23042, u"Ascending"));
    BtDescending->setText(Text(23043, u"Descending"));
    BtCustomizeColumns->setText(Text(23005, u"Customize columns"));
    BtActions->setToolTip(Text(51, u"Actions"));
}

void TTodayFiltersFrame::UpdateDateSortIcon() {
    BtDateSort->setIcon(BtAscending->isChecked() ? BtAscending->icon() : BtDescending->icon());
}
