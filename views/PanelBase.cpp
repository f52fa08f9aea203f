#include "PanelBase.h"

#include "DataBase.h"
#include "PanelLayout.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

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

void TPanelBase::Attach(const WindowHandle&, TDataBase*, const std::string&) {
    if (attached_) return;
    db_ = GetDataBase();
    AttachChildren();
    attached_ = true;
    Attached();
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
