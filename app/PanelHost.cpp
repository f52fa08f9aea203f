/*
 * Fills a panel's place in the main window and forwards calls to the view installed there, showing
 * a caption while there is none. Attach and SetView may come in either order: whichever is second
 * prepares the view, using the owner and data base kept from Attach. Without a panel the forwarded
 * calls do nothing.
 */
#include "PanelHost.h"

#include <QLabel>
#include <QVBoxLayout>

TPanelHost::TPanelHost(const QString& objectName, std::string settingsSection, QWidget* parent)
    : QWidget(parent), settingsSection_(std::move(settingsSection)) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    emptyCaption_ = new QLabel(this);
    emptyCaption_->setObjectName(QStringLiteral("EmptyCaption"));
    emptyCaption_->setAlignment(Qt::AlignCenter);
    emptyCaption_->setEnabled(false);
    layout->addWidget(emptyCaption_);
}

void TPanelHost::SetView(QWidget* view, IMainPanel* panel) {
    // deleteLater keeps the old view alive until the event loop runs again, so it may be replaced
    // from within one of its own calls.
    if (view_ != nullptr) view_->deleteLater();
    view_ = view;
    panel_ = panel;
    emptyCaption_->setVisible(view_ == nullptr);
    if (view_ != nullptr) {
        view_->setParent(this);
        layout()->addWidget(view_);
        // A view installed after the host was attached still gets its one preparation.
        if (attached_ && panel_ != nullptr) panel_->Attach(owner_, dataBase_, settingsSection_);
    }
}

void TPanelHost::SetEmptyCaption(const QString& caption) {
    emptyCaption_->setText(caption);
}

void TPanelHost::Attach(const WindowHandle& owner, TDataBase* dataBase) {
    // The first owner and data base stay; a later call with others is ignored.
    if (attached_) return;
    attached_ = true;
    owner_ = owner;
    dataBase_ = dataBase;
    if (panel_ != nullptr) panel_->Attach(owner_, dataBase_, settingsSection_);
}

void TPanelHost::Activate() {
    if (panel_ != nullptr) panel_->Activate();
}

void TPanelHost::Localize() {
    if (panel_ != nullptr) panel_->Localize();
}

void TPanelHost::SaveState() {
    if (panel_ != nullptr) panel_->SaveState();
}

void TPanelHost::ExecuteCommand(int code) {
    if (panel_ != nullptr) panel_->ExecuteCommand(code);
}
