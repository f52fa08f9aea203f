/*
 * Builds the parts the editors share: fonts, kind bar, splitter, panel captions and the column of
 * panels. RestoreWindow sets the column's width from the settings, SetShownResizing toggles the
 * column together with the window's width, and StoreWindow writes the state back. keptWidth_
 * carries the column's width over the time it is hidden. While a window grows to make room,
 * TWidthHold sets the split again on each resize until the size settles or the user drags the
 * handle.
 */
#include "EditorShell.h"

#include "Localizationkit.h"
#include "QtStrings.h"
#include "Recurrence.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "WindowGeometry.h"

#include <QDialog>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

} // namespace

void ApplyEditorFontFamily(QWidget& editor) {
    const std::u16string fontName = GetDefaultFontName();
    if (fontName.empty()) return;
    QFont font = editor.font();
    font.setFamily(ToQString(fontName));
    editor.setFont(font);
}

void ApplyEditorFontSize(QWidget& editor) {
    QFont font = editor.font();
    font.setPointSize(GetSettings()->GetFormFontSize());
    editor.setFont(font);
}

QToolBar* NewEditorKindBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("TransactionType"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(24, 24));
    bar->setContentsMargins(8, 8, 8, 0);
    return bar;
}

QSplitter* NewEditorSplitter(QWidget* parent) {
    auto* splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("RightSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(8);
    splitter->setOpaqueResize(true);
    return splitter;
}

// Until this has run the captions are empty, and Schedule would return just ": ".
void TEditorPanelCaptions::Translate() {
    schedule = Text(2040, u"Schedule");
    notSet = Text(17001, u"Not set");
    weekly = Text(17003, u"Weekly");
    monthly = Text(17004, u"Monthly");
    regular = Text(17002, u"Regular");
    files = Text(2057, u"Files");
}

QString TEditorPanelCaptions::Schedule(int recurrenceKind) const {
    QString kindName;
    switch (recurrenceKind) {
    case tavix::TRecurrence::kEveryNDays:
        kindName = regular;
        break;
    case tavix::TRecurrence::kWeekly:
        kindName = weekly;
        break;
    case tavix::TRecurrence::kMonthly:
        kindName = monthly;
        break;
    default:
        kindName = notSet;
        break;
    }
    return schedule + QStringLiteral(": ") + kindName;
}

QString TEditorPanelCaptions::Files(int count) const {
    return files + QStringLiteral(" (%1)").arg(count);
}

// Keeps the splitter's first side at a width while its window takes the width it was asked for:
// set at once, the sizes would be spread over the old width, and the growth arriving afterwards
// would all go to the first side. A window manager may answer with several sizes (one fitted to
// the screen before it moves the window), so the hold lasts a moment beyond the width asked for,
// and a drag of the handle ends it.
class TEditorPanelColumn::TWidthHold final : public QObject {
public:
    // Being a child of the splitter, the hold is destroyed with it. A first_ of -1 means nothing
    // is held.
    explicit TWidthHold(QSplitter& splitter) : QObject(&splitter), splitter_(splitter) {
        splitter.installEventFilter(this);
        settled_.setSingleShot(true);
        settled_.setInterval(700);
        QObject::connect(&settled_, &QTimer::timeout, this, [this] {
            // If the width has left the expected one meanwhile, the hold stays on, and a resize
            // back to it starts the timer again.
            if (splitter_.width() == expected_) first_ = -1;
        });
        QObject::connect(&splitter, &QSplitter::splitterMoved, this, [this] { first_ = -1; });
    }

    void Hold(int firstWidth, int splitterWidth) {
        first_ = firstWidth;
        expected_ = splitterWidth;
        Apply();
    }

    void Release() { first_ = -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &splitter_ && event->type() == QEvent::Resize && first_ >= 0) Apply();
        return false;
    }

private:
    void Apply() {
        // A splitter 1088 wide with 780 held and a handle of 8 leaves 300 for the column. While it
        // is still too narrow nothing is set, and the next resize tries again.
        const int rest = splitter_.width() - first_ - splitter_.handleWidth();
        if (rest > 0) splitter_.setSizes({first_, rest});
        if (splitter_.width() == expected_) settled_.start();
    }

    QSplitter& splitter_;
    QTimer settled_;
    int first_ = -1;
    int expected_ = 0;
};

// The fields' widget must already be in the splitter: the column has to become index 1 for the
// stretch factors here and for the size pairs and widget(0) used below.
TEditorPanelColumn::TEditorPanelColumn(const char* section, QSplitter& splitter,
                                       std::initializer_list<PanelMade> panels)
    : section_(section), splitter_(splitter) {
    area_ = new QScrollArea(&splitter);
    area_->setObjectName(QStringLiteral("AdvancedSettingsPanel"));
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setFrameShape(QFrame::NoFrame);
    // Tab goes through the panels' headers and fields; the scrolling area is no stop of its own.
    area_->setFocusPolicy(Qt::NoFocus);
    auto* group = new QWidget(area_);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 8, 8, 0);
    groupLayout->setSpacing(2);
    area_->setWidget(group);
    splitter.addWidget(area_);
    splitter.setStretchFactor(0, 1);
    splitter.setStretchFactor(1, 0);

    for (const PanelMade& made : panels) {
        auto* panel = new TCollapsiblePanel(QString::fromLatin1(made.name), made.tag, group);
        panel->SetHeaderIcon(SymbolicIcon(QString::fromLatin1(made.icon)));
        // Tags must differ: a repeated one would replace the earlier panel here, leaving it in the
        // layout but out of reach of Panel and OpenOnly.
        panels_[made.tag] = panel;
        groupLayout->addWidget(panel);
    }
    groupLayout->addStretch(1);
    hold_ = new TWidthHold(splitter);
}

TCollapsiblePanel* TEditorPanelColumn::Panel(int tag) const {
    const auto found = panels_.find(tag);
    return found != panels_.end() ? found->second : nullptr;
}

// SetCollapsed sends no Expanded, so a handler of that signal can call this without looping. A tag
// that no panel has closes them all.
void TEditorPanelColumn::OpenOnly(int tag) {
    for (const auto& [panelTag, panel] : panels_)
        panel->SetCollapsed(panelTag != tag);
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value());
}

void TEditorPanelColumn::SetShown(bool shown) {
    // Read before hiding, and only from a column not yet hidden, so hiding twice keeps the first
    // width.
    if (!shown && !area_->isHidden()) keptWidth_ = area_->width();
    area_->setVisible(shown);
}

void TEditorPanelColumn::SetShownResizing(QDialog& dialog, bool shown, const std::function<void()>& fit) {
    const bool wasShown = !area_->isHidden();
    const int fieldsWidth = splitter_.widget(0)->width();
    const int before = dialog.width();
    const int splitterBefore = splitter_.width();
    // A hold from an earlier call would answer the resizes this change causes and put its old
    // widths back.
    hold_->Release();
    SetShown(shown);
    // The window's layout keeps the splitter's minimum from before the column showed or hid
    // until told, and the window's new minimum would then be that of the other state.
    splitter_.updateGeometry();
    if (QLayout* layout = dialog.layout()) layout->invalidate();
    // With no change, before the window shows, or while it is maximized or full screen, the window
    // keeps its width and the column shares it with the fields.
    if (shown == wasShown || !dialog.isVisible() ||
        (dialog.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        return;
    if (fit) fit();
    const int handle = splitter_.handleWidth();
    const int columnWidth = std::max(keptWidth_, area_->minimumWidth());
    const QSize available = AvailableClientSize(dialog);
    const int room = available.isValid() ? available.width() : dialog.width();
    // For a window of 800, a column of 300 and a handle of 8, showing asks for 1108, and hiding
    // from 1108 goes back to 800.
    const int wanted = shown ? before + columnWidth + handle : before - columnWidth - handle;
    // std::clamp needs an upper bound not below the lower one, hence the max for a screen narrower
    // than the window's minimum.
    const int width = std::clamp(wanted, dialog.minimumWidth(), std::max(dialog.minimumWidth(), room));
    dialog.resize(width, dialog.height());
    // The splitter should gain what the window gains: 780 before, with the window going from 800
    // to 1108, gives 1088.
    if (shown) hold_->Hold(fieldsWidth, splitterBefore + width - before);
}

bool TEditorPanelColumn::ShownAtOpen(bool scheduled) const {
    return scheduled || GetSettings()->ReadInteger(section_, "RightPanelVisible", 0) == 1;
}

void TEditorPanelColumn::RestoreWindow(QDialog& dialog, QSize designed) const {
    Settings::CSettingsStorage* settings = GetSettings();
    const char* section = section_;
    RestoreWindowSettings(
        dialog,
        [settings, section](std::string_view key, int fallback) {
            return settings->ReadInteger(section, key, fallback);
        },
        designed);
    const int width = settings->ReadInteger(section, "RightPanelWidth", 300);
    keptWidth_ = width;
    // Uses the dialog's restored width, so it must follow RestoreWindowSettings: 900 wide with 300
    // kept gives 592 and 300.
    splitter_.setSizes({std::max(0, dialog.width() - width - splitter_.handleWidth()), width});
}

void TEditorPanelColumn::StoreWindow(const QDialog& dialog, bool shown) const {
    Settings::CSettingsStorage* settings = GetSettings();
    const char* section = section_;
    StoreWindowSettings(dialog, [settings, section](std::string_view key, int value) {
        settings->WriteInteger(section, key, value);
    });
    // A hidden column is stored with the width noted when it was hidden or restored.
    settings->WriteInteger(section, "RightPanelWidth", area_->isHidden() ? keptWidth_ : area_->width());
    settings->WriteInteger(section, "RightPanelVisible", shown ? 1 : 0);
}
