#include "UnitColumnsFrame.h"

#include "ImageList.h"
#include "QtStrings.h"
#include "SymbolicIcons.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QToolButton* MakeMoveButton(QWidget* parent, const char* name, const char* icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolicIcon(QString::fromLatin1(icon)));
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

TColumnsFrame::TColumnsFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ColumnsFrame1"));
    UseIconTheme();
    ColumnsList = new QListWidget(this);
    ColumnsList->setObjectName(QStringLiteral("ColumnsList"));
    ColumnsList->setMinimumWidth(225);
    BtColumnTop = MakeMoveButton(this, "BtColumnTop", "go-top-symbolic");
    BtColumnUp = MakeMoveButton(this, "BtColumnUp", "go-up-symbolic");
    BtColumnDown = MakeMoveButton(this, "BtColumnDown", "go-down-symbolic");
    BtColumnBottom = MakeMoveButton(this, "BtColumnBottom", "go-bottom-symbolic");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtColumnTop);
    buttons->addWidget(BtColumnUp);
    buttons->addWidget(BtColumnDown);
    buttons->addWidget(BtColumnBottom);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(ColumnsList, 1);
    layout->addLayout(buttons);

    connect(BtColumnTop, &QToolButton::clicked, this, [this] { ExchangeSelected(0); });
    connect(BtColumnUp, &QToolButton::clicked, this, [this] { ExchangeSelected(SelectedIndex() - 1); });
    connect(BtColumnDown, &QToolButton::clicked, this, [this] { ExchangeSelected(SelectedIndex() + 1); });
    connect(BtColumnBottom, &QToolButton::clicked, this,
            [this] { ExchangeSelected(ColumnsList->count() - 1); });
    connect(ColumnsList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
}

int TColumnsFrame::SelectedIndex() const {
    return ColumnsList->currentRow();
}

void TColumnsFrame::Load(const std::string& section, const std::vector<Settings::TColumn>& columns) {
    section_ = section;
    const QSignalBlocker blocker(ColumnsList);
    ColumnsList->clear();
    columns_ = columns;
    for (const Settings::TColumn& column : columns_) {
        auto* item = new QListWidgetItem(ToQString(column.Caption), ColumnsList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column.Visible ? Qt::Checked : Qt::Unchecked);
    }
    if (ColumnsList->count() > 0) ColumnsList->setCurrentRow(0);
    UpdateButtons();
}

void TColumnsFrame::Save() {
    auto* settings = GetSettings();
    for (int i = 0; i < ColumnsList->count(); ++i) {
        const std::string tag = std::to_string(columns_[static_cast<std::size_t>(i)].Tag);
        settings->WriteInteger(section_, "ColumnsOrder_" + tag, i);
        settings->WriteInteger(section_, "ShowColumns_" + tag,
                               ColumnsList->item(i)->checkState() == Qt::Checked ? 1 : 0);
    }
}

void TColumnsFrame::ExchangeSelected(int index) {
    const int selected = SelectedIndex();
    if (selected < 0 || index < 0 || index >= ColumnsList->count() || index == selected) return;
    QListWidgetItem* from = ColumnsList->item(selected);
    QListWidgetItem* to = ColumnsList->item(index);
    const Qt::CheckState check = from->checkState();
    from->setCheckState(to->checkState());
    to->setCheckState(check);
    const QString caption = from->text();
    from->setText(to->text());
    to->setText(caption);
    std::swap(columns_[static_cast<std::size_t>(selected)], columns_[static_cast<std::size_t>(index)]);
    ColumnsList->setCurrentRow(index);
    UpdateButtons();
}

void TColumnsFrame::UpdateButtons() {
    const int selected = SelectedIndex();
    const int last = ColumnsList->count() - 1;
    const std::pair<QToolButton*, bool> states[] = {{BtColumnTop, selected > 0},
                                                    {BtColumnUp, selected > 0},
                                                    {BtColumnDown, selected >= 0 && selected < last},
                                                    {BtColumnBottom, selected >= 0 && selected < last}};
    // On first, then off: a focused button that turns off hands the keys to the next button that is
    // on, which skipped "Down" about to turn on and landed on OK, so the next Enter closed the window.
    for (const auto& [button, on] : states)
        if (on) button->setEnabled(true);
    for (const auto& [button, on] : states)
        if (!on) button->setEnabled(false);
}
