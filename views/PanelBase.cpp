#include "PanelBase.h"

#include "DataBase.h"
#include "PanelLayout.h"
#include "Settingsstorage.h"
#include "UnitDateFrame.h"
#include "UnitFrameActions.h"
#include "UnitFrameFilters.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TPanelBase::TPanelBase(QWidget* parent, const char* objectName, std::string section)
    : QWidget(parent), section_(std::move(section)) {
    setObjectName(QString::fromLatin1(objectName));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
}

TPanelBase::~TPanelBase() {
    *alive_ = false;
    receiver_->Detach();
}

WindowHandle TPanelBase::Handle() {
    return receiver_->Handle();
}

void TPanelBase::Attach(const WindowHandle& owner, TDataBase*, const std::string& settingsSection) {
    if (attached_) return;
    owner_ = owner;
    if (takeHostSection_ && !settingsSection.empty()) section_ = settingsSection;
    AttachTo(GetDataBase());
}

void TPanelBase::AttachTo(TDataBase* dataBase) {
    if (attached_) return;
    db_ = dataBase;
    AttachChildren();
    attached_ = true;
    Attached();
}

void TPanelBase::CommandsChanged() {
    if (attached_) PostWindowMessage(owner_, FrameMessage::SelectionChanged, 0, 0);
}

std::function<void()> TPanelBase::CommandsChangedHandler() {
    return [this, alive = alive_] {
        if (*alive) CommandsChanged();
    };
}

std::string TPanelBase::LayoutSection() const {
    TDataBase* db = db_ != nullptr ? db_ : GetDataBase();
    return section_ + "_" + std::to_string(db != nullptr ? db->dataBaseHeader.dataBaseId : 0);
}

void TPanelBase::SaveState() {
    if (!attached_) return;
    SavingState();
    DetachChildren();
    attached_ = false;
}

bool TPanelBase::BindToOpenDataBase() {
    if (!attached_) return false;
    const auto attach = [this] {
        AttachChildren();
        Localize();
    };
    if (!panellayout::BindToOpenDataBase(
            db_, [this] { DetachChildren(); }, attach))
        return false;
    // The holder opens another file, or the same one for another user, in the same data-base
    // object: what the children kept of the one before (the quick filter's choices, a report's
    // drill level and legend) may name entries the new user may not see.
    const std::uint64_t baseId = db_->dataBaseHeader.dataBaseId;
    const std::uint64_t user = db_->currentUser;
    if (shownOnce_ && (baseId != shownBaseId_ || user != shownUser_)) {
        DetachChildren();
        attach();
    }
    shownOnce_ = true;
    shownBaseId_ = baseId;
    shownUser_ = user;
    return true;
}

TToolBarBase::TToolBarBase(QWidget* parent, const char* objectName, std::string section)
    : QWidget(parent), section_(std::move(section)) {
    setObjectName(QString::fromLatin1(objectName));
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return HandleMessage(message, wParam, lParam);
        });
}

TToolBarBase::~TToolBarBase() {
    receiver_->Detach();
}

WindowHandle TToolBarBase::Handle() {
    return receiver_->Handle();
}

std::int64_t TToolBarBase::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::ToggleFilters)
        ToggleQuickFilters();
    else if (message == FrameMessage::Rebuild)
        PeriodChanged();
    return 0;
}

void TToolBarBase::BeginAttach(const WindowHandle& owner, const std::string& section) {
    quickFilter_ = false;
    if (filtersButton_ != nullptr) filtersButton_->setChecked(false);
    section_ = section;
    BindOwner(owner);
    if (periodFrame_ != nullptr) AttachPeriod(GetDataBase());
}

ToolBarKeyReader TToolBarBase::SectionReader() const {
    return [this](std::string_view key, int fallback) {
        return GetSettings()->ReadInteger(section_, key, fallback);
    };
}

void TToolBarBase::SetStatusFilter(QToolButton* filters, std::initializer_list<QAction*> items,
                                   const char* key) {
    filtersButton_ = filters;
    statusItems_.assign(items.begin(), items.end());
    statusKey_ = key;
}

void TToolBarBase::SetQuickFilterButton(QToolButton* filters, std::initializer_list<QAction*> items,
                                        const char* key) {
    SetStatusFilter(filters, items, key);
    // The pressed state follows the quick-filter flag only.
    toolbar::ConnectFlagButton(*filters, *this, quickFilter_,
                               [this] { QTimer::singleShot(0, this, [this] { ToggleQuickFilters(); }); });
}

void TToolBarBase::SetGroupItems(QToolButton* group, std::initializer_list<QAction*> items, const char* key) {
    groupButton_ = group;
    groupItems_.assign(items.begin(), items.end());
    groupKey_ = key;
}

void TToolBarBase::CheckStoredChoices(int grouping, int status) {
    groupItems_[static_cast<std::size_t>(grouping)]->setChecked(true);
    statusItems_[static_cast<std::size_t>(status)]->setChecked(true);
}

void TToolBarBase::SetActionsButton(QToolButton* actions) {
    actionsButton_ = actions;
    connect(actions, &QToolButton::clicked, this, [this] { BtActionsClick(); });
}

void TToolBarBase::SetCustomizeColumnsItem(QAction* item) {
    connect(item, &QAction::triggered, this, [this] { BtCustomizeColumnsClick(); });
}

void TToolBarBase::SetCaptionButtons(QWidget* panel, QToolBar* bar,
                                     std::initializer_list<QToolButton*> buttons) {
    captionPanel_ = panel;
    captionBar_ = bar;
    captionButtons_.assign(buttons.begin(), buttons.end());
}

bool TToolBarBase::StatusFilterActive() const {
    // A Filters button without a status menu (the Reports one) filters by no status.
    return !statusItems_.empty() && !filtersButton_->isChecked() && !statusItems_.front()->isChecked();
}

int TToolBarBase::GetStatusFilter() const {
    for (std::size_t i = 1; i < statusItems_.size(); ++i)
        if (statusItems_[i]->isChecked()) return static_cast<int>(i) - 1;
    return static_cast<int>(statusItems_.size()) - 2;
}

void TToolBarBase::ToggleQuickFilters() {
    quickFilter_ = !quickFilter_;
    filtersButton_->setChecked(quickFilter_);
    PostToOwner(FrameMessage::QuickFilterShown, quickFilter_ ? 1 : 0);
    StoreStatusFilter();
}

void TToolBarBase::StoreStatusFilter() {
    if (statusItems_.empty()) return;
    const int mode = toolbar::ShowStatusChoice(*filtersButton_, statusItems_, toolbar::FiltersButtonImage());
    if (mode >= 0 && !restoring_) GetSettings()->WriteInteger(section_, statusKey_, mode);
}

void TToolBarBase::StoreGrouping() {
    const int mode = toolbar::ShowChosenItem(*groupButton_, groupItems_);
    if (mode >= 0 && !restoring_) GetSettings()->WriteInteger(section_, groupKey_, mode);
}

void TToolBarBase::SetTotalText(const QString& text) {
    if (totalLabel_ != nullptr) totalLabel_->setText(text);
}

void TToolBarBase::SetPeriodFrame(TDateFrame* frame, bool alwaysShared) {
    periodFrame_ = frame;
    alwaysShared_ = alwaysShared;
}

TToolBarBase::TPeriodRow TToolBarBase::AddPeriodRow(QHBoxLayout& layout, QToolBar& viewToolBar,
                                                    const char* panelName, bool alwaysShared) {
    TPeriodRow row{};
    layout.addWidget(&viewToolBar);
    layout.addSpacing(24);
    row.dateFrame = new TDateFrame(this);
    SetPeriodFrame(row.dateFrame, alwaysShared);
    layout.addWidget(row.dateFrame);
    layout.addSpacing(24);
    row.panel = new QWidget(this);
    row.panel->setObjectName(QString::fromLatin1(panelName));
    row.panelLayout = new QHBoxLayout(row.panel);
    row.panelLayout->setContentsMargins(0, 0, 0, 0);
    layout.addWidget(row.panel, 1);
    return row;
}

toolbar::TActionsButtons TToolBarBase::AddActionsToolBar(const TPeriodRow& row, const char* filtersName,
                                                         QMenu& statusMenu) {
    const toolbar::TActionsButtons actions = toolbar::NewActionsToolBar(*row.panel, filtersName, statusMenu);
    row.panelLayout->addWidget(actions.toolBar);
    SetActionsButton(actions.actions);
    SetCaptionButtons(row.panel, actions.toolBar, {actions.filters});
    return actions;
}

void TToolBarBase::LocalizePeriodBar(QToolButton& view, QToolButton& group) {
    toolbar::LocalizeViewButtons(view, group);
    toolbar::LocalizeFiltersButton(*filtersButton_);
    actionsButton_->setToolTip(toolbar::Text(51, u"Actions"));
    periodFrame_->Localize();
    FiltersPanelResize();
}

void TToolBarBase::AttachPeriod(TDataBase* dataBase) {
    periodFrame_->Attach(Handle(), true);
    db_ = dataBase;
}

void TToolBarBase::DetachPeriod() {
    periodFrame_->Detach();
    db_ = nullptr;
}

void TToolBarBase::ShowSharedPeriod() {
    sharedMode_ = true;
    if (attached_ && db_ != nullptr) periodFrame_->SetPeriod(db_->periodStart, db_->periodEnd);
}

void TToolBarBase::ShowOwnPeriod(tavix::ADate firstDay, tavix::ADate lastDay) {
    sharedMode_ = false;
    if (attached_) periodFrame_->SetPeriod(firstDay, lastDay);
}

void TToolBarBase::PeriodChanged() {
    if ((sharedMode_ || alwaysShared_) && db_ != nullptr && periodFrame_ != nullptr) {
        db_->periodStart = periodFrame_->FirstDay();
        db_->periodEnd = periodFrame_->LastDay();
    }
    NotifyOwner();
}

void TToolBarBase::NotifyOwner() {
    PostToOwner(FrameMessage::Rebuild, 0);
}

void TToolBarBase::PostToOwner(unsigned message, std::int64_t lParam, std::int64_t wParam) {
    if (attached_) PostWindowMessage(owner_, message, wParam, lParam);
}

void TToolBarBase::BtCustomizeColumnsClick() {
    PostToOwner(FrameMessage::CustomizeColumns, 0);
}

void TToolBarBase::BtActionsClick() {
    PostToOwner(FrameMessage::ButtonsPanelShown, actionsButton_->isChecked() ? 1 : 0);
}

TFilterSide NewFilterSide(QWidget* owner, const QMargins& margins, int spacing) {
    TFilterSide side{};
    side.leftPanel = new QWidget(owner);
    side.leftPanel->setObjectName(QStringLiteral("LeftPanel"));
    side.layout = new QVBoxLayout(side.leftPanel);
    side.layout->setContentsMargins(margins);
    side.layout->setSpacing(spacing);
    side.filterPanel = new QWidget(side.leftPanel);
    side.filterPanel->setObjectName(QStringLiteral("FilterPanel"));
    side.filterPanel->setFixedHeight(40);
    auto* filterLayout = new QHBoxLayout(side.filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    side.filters = new TFrameFilters(side.filterPanel);
    filterLayout->addWidget(side.filters);
    side.filterPanel->hide();
    side.layout->addWidget(side.filterPanel);
    return side;
}

void AttachCategoryListSides(const WindowHandle& owner, const std::string& section, std::uint64_t rootKind,
                             TFrameFilters& filters, TFrameActions& actions) {
    filters.Attach(owner, section + "_Filters", rootKind,
                   {.loanStatus = true, .search = true, .dictionaries = true});
    actions.Attach(owner, {.categorize = true, .categoryKind = rootKind, .rename = true, .access = true});
}

void LocalizeCategoryListSides(TFrameFilters& filters, TFrameActions& actions, QWidget& buttonsPanel) {
    filters.Localize();
    actions.Localize();
    // The actions panel sizes its own buttons once attached; the column must not cut them.
    if (actions.IsAttached())
        buttonsPanel.setFixedWidth(std::max(buttonsPanel.minimumWidth(), actions.BtCategorize->width() + 8));
}

void TToolBarBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FiltersPanelResize();
}

void TToolBarBase::FiltersPanelResize() {
    if (captionPanel_ == nullptr) return;
    captionRule_.Apply(*captionPanel_, *captionBar_, captionButtons_);
}
