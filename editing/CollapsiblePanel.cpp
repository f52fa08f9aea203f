/*
 * Stacks a header button over a client area and folds the client away by fixing the whole widget's
 * height. The state is in collapsed_ and clientHeight_: their setters store a value and call
 * Apply, which brings the widgets into line with both. A click on the header goes through the same
 * setter and then reports an opening by signal.
 */
#include "CollapsiblePanel.h"

#include <QFont>
#include <QToolButton>
#include <QVBoxLayout>

TCollapsiblePanel::TCollapsiblePanel(const QString& objectName, int tag, QWidget* parent)
    : QWidget(parent), tag_(tag) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new QToolButton(this);
    header_->setObjectName(objectName + QStringLiteral("Header"));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setFixedHeight(kHeaderHeight);
    header_->setAutoRaise(true);
    header_->setIconSize(QSize(20, 20));
    QFont font = header_->font();
    font.setPixelSize(13);
    font.setBold(true);
    header_->setFont(font);
    client_ = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client_);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header_);
    layout->addWidget(client_);
    connect(header_, &QToolButton::clicked, this, [this] {
        SetCollapsed(!collapsed_);
        // Sent once the panel is open, so a handler already finds it expanded; a click that closes
        // it sends nothing.
        if (!collapsed_) Q_EMIT Expanded(tag_);
    });
    Apply();
}

void TCollapsiblePanel::SetContent(QWidget* content) {
    content_ = content;
    content->setParent(client_);
    client_->layout()->addWidget(content);
}

void TCollapsiblePanel::SetCaption(const QString& caption) {
    header_->setText(caption);
}

QString TCollapsiblePanel::Caption() const {
    return header_->text();
}

void TCollapsiblePanel::SetHeaderIcon(const QIcon& icon) {
    header_->setIcon(icon);
}

void TCollapsiblePanel::SetCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    Apply();
}

void TCollapsiblePanel::SetClientHeight(int height) {
    // SetPanelHeight can pass a negative value: a panel height of 20 gives 20 - 28 = -8, which
    // becomes 0.
    clientHeight_ = std::max(0, height);
    Apply();
}

void TCollapsiblePanel::Apply() {
    client_->setVisible(!collapsed_);
    client_->setFixedHeight(clientHeight_);
    // With the default client height of 120 this is 148 open and 28 collapsed.
    setFixedHeight(collapsed_ ? kHeaderHeight : kHeaderHeight + clientHeight_);
}
