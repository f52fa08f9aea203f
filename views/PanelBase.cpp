#include "PanelBase.h"

#include "DataBase.h"
#include "PanelLayout.h"
#include "UnitFrameFilters.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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
    receiver_->Detach();
}

WindowHandle TPanelBase::Handle() {
    return receiver_->Handle();
}

void TPanelBase::Attach(const WindowHandle&, TDataBase*, const std::string& settingsSection) {
    if (attached_) return;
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
    return panellayout::BindToOpenDataBase(
        db_, [this] { DetachChildren(); },
        [this] {
            AttachChildren();
            Localize();
        });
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

std::int64_t TToolBarBase::HandleMessage(unsigned, std::int64_t, std::int64_t) {
    return 0;
}

void TToolBarBase::SetStatusFilter(QToolButton* filters, std::initializer_list<QAction*> items) {
    filtersButton_ = filters;
    statusItems_.assign(items.begin(), items.end());
}

bool TToolBarBase::StatusFilterActive() const {
    return !filtersButton_->isChecked() && !statusItems_.front()->isChecked();
}

int TToolBarBase::GetStatusFilter() const {
    for (std::size_t i = 1; i < statusItems_.size(); ++i)
        if (statusItems_[i]->isChecked()) return static_cast<int>(i) - 1;
    return static_cast<int>(statusItems_.size()) - 2;
}

void TToolBarBase::SetTotalText(const QString& text) {
    if (totalLabel_ != nullptr) totalLabel_->setText(text);
}

void TToolBarBase::NotifyOwner() {
    PostToOwner(FrameMessage::Rebuild, 0);
}

void TToolBarBase::PostToOwner(unsigned message, std::int64_t lParam) {
    if (attached_) PostWindowMessage(owner_, message, 0, lParam);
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
