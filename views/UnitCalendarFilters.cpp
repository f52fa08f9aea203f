/*
 * Adds the calendar's own items to the shared filter panel: switches for two strips and a choice
 * of cell height. ReadOwnKeys, WriteOwnKeys and LocalizeOwn load those choices, store them and set
 * the captions. The cell height travels as a position, 0 to 3, in the list BtCell100, BtCell200,
 * BtCell300, BtCell500, so that order has to stay the same wherever the list is written out.
 */
#include "UnitCalendarFilters.h"

#include "Settingsstorage.h"
#include "ToolBarParts.h"
#include "ToolBarSettings.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>

using toolbar::AddItem;
using toolbar::Text;

TCalendarFiltersFrame::TCalendarFiltersFrame(QWidget* parent)
    : TPanelViewFilters(parent, "CalendarFiltersFrame1", "CalendarFilterFrame", false, true) {
    BtCashFlow = AddItem(*ViewMenu, "BtCashFlow", "media-playlist-shuffle-symbolic", true);
    BtCashFlow->setChecked(true);
    BtBalance = AddItem(*ViewMenu, "BtBalance", "accessories-calculator-symbolic", true);
    BtBalance->setChecked(true);
    ViewMenu->addSeparator();
    CellHeightMenu = new QMenu(this);
    CellHeightMenu->setObjectName(QStringLiteral("CellHeightMenu"));
    // A QActionGroup is exclusive by default, which is why ReadOwnKeys checks one height and
    // leaves the others alone.
    auto* heights = new QActionGroup(CellHeightMenu);
    BtCell100 = AddItem(*CellHeightMenu, "BtCell100", nullptr, true, heights);
    BtCell100->setChecked(true);
    BtCell200 = AddItem(*CellHeightMenu, "BtCell200", nullptr, true, heights);
    BtCell300 = AddItem(*CellHeightMenu, "BtCell300", nullptr, true, heights);
    BtCell500 = AddItem(*CellHeightMenu, "BtCell500", nullptr, true, heights);
    // Pixel counts, the same in every language.
    BtCell100->setText(QStringLiteral("80"));
    BtCell200->setText(QStringLiteral("200"));
    BtCell300->setText(QStringLiteral("300"));
    BtCell500->setText(QStringLiteral("500"));
    BtCellHeight = ViewMenu->addMenu(CellHeightMenu);
    BtCellHeight->setObjectName(QStringLiteral("BtCellHeight"));
    // The triggered signal comes from the user's choice and not from setChecked, so restoring the
    // items in ReadOwnKeys does not start an update.
    for (QAction* item : {BtCashFlow, BtBalance})
        connect(item, &QAction::triggered, this, [this] { BtUpdateDataClick(); });
    ConnectMenu(*CellHeightMenu);
    // No total label: the Filters buttons keep to the right.
    filtersLayout_->insertStretch(0, 1);
}

void TCalendarFiltersFrame::ExecuteCommand(int code) {
    TPanelViewFilters::ExecuteCommand(code);
    // The toggle waits until control is back in the event loop, and is dropped if this frame is
    // destroyed first.
    if (code == static_cast<int>(PanelCommand::Search))
        QTimer::singleShot(0, this, [this] { ToggleQuickFilters(0); });
}

int TCalendarFiltersFrame::GetCellHeight() const {
    return CellHeightPixels(toolbar::CheckedIndex({BtCell100, BtCell200, BtCell300, BtCell500}));
}

void TCalendarFiltersFrame::ReadOwnKeys() {
    const TCalendarToolBarChoices choices = ReadCalendarToolBarChoices(SectionReader());
    CheckGroupMode(choices.groupMode);
    CheckViewMode(choices.viewMode);
    BtCashFlow->setChecked(choices.showCashFlow);
    BtBalance->setChecked(choices.showBalance);
    // cellHeight indexes this array, so it has to be 0 to 3; 2, for example, checks BtCell300.
    QAction* const heights[] = {BtCell100, BtCell200, BtCell300, BtCell500};
    heights[choices.cellHeight]->setChecked(true);
    CheckStatusModes(choices.filterMode, choices.eventFilterMode);
}

void TCalendarFiltersFrame::WriteOwnKeys() {
    Settings::CSettingsStorage* settings = GetSettings();
    settings->WriteInteger(section_, "ShowCashFlow", BtCashFlow->isChecked() ? 1 : 0);
    settings->WriteInteger(section_, "ShowBalance", BtBalance->isChecked() ? 1 : 0);
    // The position is stored, not the pixels: 200 pixels is written as 1. A negative position is
    // stored as 0, the 80-pixel item.
    settings->WriteInteger(section_, "CellHeight",
                           std::max(0, toolbar::CheckedIndex({BtCell100, BtCell200, BtCell300, BtCell500})));
}

void TCalendarFiltersFrame::LocalizeOwn() {
    BtCashFlow->setText(Text(23045, u"Cash flow"));
    BtBalance->setText(Text(23046, u"Running balance"));
    BtCellHeight->setText(Text(23044, u"Cell height"));
}
