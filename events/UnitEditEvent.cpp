/*
 * Builds and runs the dialog that edits one event or task, working on event_ and schedule_ rather
 * than on stored data. The constructor creates the controls without texts; Localize then takes the
 * data base, fills in the texts and gives each embedded frame the form's handle. LoadFromEvent
 * copies the working data into the fields and StoreToEvent copies it back. A Relayout message
 * leads to UpdateLayout, which refits panels, captions, the OK button and the minimum size. The
 * first show sets which panels are open, and done saves the window's layout before it closes.
 */
#include "UnitEditEvent.h"

#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "DateField.h"
#include "EditorShell.h"
#include "EventIcons.h"
#include "FrameAccessRestrictions.h"
#include "FrameSchedule.h"
#include "ImageList.h"
#include "Localizationkit.h"
#include "LongestDateWidth.h"
#include "QtStrings.h"
#include "StoredPlainText.h"
#include "SymbolicIcons.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These two are the floor under the minimum that FitWidthToFields computes from the layout, so the
// window keeps at least this size even when its fields ask for less.
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 340;
// Each side of the splitter gets this minimum. The two together take 500 of the 600 pixels above,
// so both fit at the smallest window width.
constexpr int kSplitterMinimum = 250;
constexpr const char* kSection = "EventForm";
// The category kind of events.
constexpr std::uint64_t kEventCategoryKind = 10;

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// The count is in days from 1 January 1970: 0 gives that day, 31 gives 1 February 1970, and a
// negative count gives an earlier date.
QDate ToQDate(tavix::ADate date) {
    return QDate(1970, 1, 1).addDays(date.count);
}

// The inverse of ToQDate. Qt answers 0 days for an invalid date, so such a date would come out as
// 1 January 1970.
tavix::ADate FromQDate(const QDate& date) {
    return tavix::ADate{static_cast<std::int32_t>(QDate(1970, 1, 1).daysTo(date))};
}

// A grid of labels right-aligned in the left 40 % and fields in the right 60 %.
QGridLayout* NewFieldGrid(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    return grid;
}

QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The items get icons but empty texts; Localize sets the texts later by index. The count given
// here must therefore match the text arrays there, and the index of an item is the value stored in
// the event.
QComboBox* NewIconList(QWidget* parent, const char* name, const ImageList& icons, int count, int current) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (int index = 0; index < count; ++index)
        list->addItem(icons.Icon(index), QString());
    list->setCurrentIndex(current);
    return list;
}

} // namespace

// After construction the form has its controls but no texts and no data base. Localize has to run
// before the form is of use.
TFormEditEvent::TFormEditEvent(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditEvent"));
    receiver_ = SetUpEditorWindow(*this, &TFormEditEvent::HandleMessage);
    BuildForm();
}

TFormEditEvent::~TFormEditEvent() {
    // The receiver calls back into this form, so it is detached before the form's members are
    // destroyed.
    receiver_->Detach();
}

WindowHandle TFormEditEvent::Handle() const {
    return receiver_->Handle();
}

void TFormEditEvent::BuildForm() {
    setWindowTitle(QStringLiteral("Event"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(876, 561);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TransactionType = NewEditorKindBar(this);
    auto* kinds = new QActionGroup(this);
    // Checking one kind unchecks the other, which is why StoreToEvent can decide the kind from
    // BtTask alone.
    kinds->setExclusive(true);
    BtTask = TransactionType->addAction(SymbolicIcon(QStringLiteral("object-select-symbolic")), QString());
    BtTask->setObjectName(QStringLiteral("BtTask"));
    BtTask->setCheckable(true);
    kinds->addAction(BtTask);
    BtEvent =
        TransactionType->addAction(SymbolicIcon(QStringLiteral("x-office-calendar-symbolic")), QString());
    BtEvent->setObjectName(QStringLiteral("BtEvent"));
    BtEvent->setCheckable(true);
    kinds->addAction(BtEvent);
    auto* spacer = new QWidget(TransactionType);
    spacer->setObjectName(QStringLiteral("BtSeparator"));
    // The empty expanding widget takes the free width of the bar and so pushes BtExSettings to its
    // far end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TransactionType->addWidget(spacer);
    BtExSettings = TransactionType->addAction(SymbolicIcon(QStringLiteral("view-dual-symbolic")), QString());
    BtExSettings->setObjectName(QStringLiteral("BtExSettings"));
    BtExSettings->setCheckable(true);
    // Tool bar buttons take no focus by default: without Tab a keyboard user could not reach the
    // kind or the schedule.
    for (QAction* action : {BtTask, BtEvent, BtExSettings})
        if (QWidget* button = TransactionType->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
    // The triggered signal comes from the user's action and not from setChecked. Code that sets a
    // button itself must therefore also update what depends on it, as LoadFromEvent does for
    // StatusPanel.
    connect(BtTask, &QAction::triggered, this, &TFormEditEvent::BtTaskClick);
    connect(BtEvent, &QAction::triggered, this, &TFormEditEvent::BtEventClick);
    connect(BtExSettings, &QAction::triggered, this, &TFormEditEvent::BtExSettingsClick);
    layout->addWidget(TransactionType);

    RightSplitter = NewEditorSplitter(this);

    LeftPanel = new QWidget(RightSplitter);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setMinimumWidth(kSplitterMinimum);
    auto* left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 8, 0, 0);
    left->setSpacing(0);

    IntervalPanel = new QWidget(LeftPanel);
    IntervalPanel->setObjectName(QStringLiteral("IntervalPanel"));
    QGridLayout* interval = NewFieldGrid(IntervalPanel);
    LbName = NewLabel(IntervalPanel, "LbName");
    EdName = new QLineEdit(IntervalPanel);
    EdName->setObjectName(QStringLiteral("EdName"));
    LbDate = NewLabel(IntervalPanel, "LbDate");
    EdDate = new TDateField(IntervalPanel);
    EdDate->setObjectName(QStringLiteral("EdDate"));
    EdDate->setCalendarPopup(true);
    EdDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    interval->addWidget(LbName, 0, 0);
    interval->addWidget(EdName, 0, 1);
    interval->addWidget(LbDate, 1, 0);
    interval->addWidget(EdDate, 1, 1);
    left->addWidget(IntervalPanel);

    StatusPanel = new QWidget(LeftPanel);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    QGridLayout* status = NewFieldGrid(StatusPanel);
    LbStatus = NewLabel(StatusPanel, "LbStatus");
    LbPriority = NewLabel(StatusPanel, "LbPriority");
    // Both image lists live only until the end of this method. That is enough, because each combo
    // box item keeps its own icon.
    const std::unique_ptr<ImageList> statusIcons = MakeStatusIcons();
    const std::unique_ptr<ImageList> priorityIcons = MakePriorityIcons();
    CBStatus = NewIconList(StatusPanel, "CBStatus", *statusIcons, 3, tavix::kTaskInProgress);
    CBPriority = NewIconList(StatusPanel, "CBPriority", *priorityIcons, 5, tavix::kDefaultTaskPriority);
    status->addWidget(LbStatus, 0, 0);
    status->addWidget(CBStatus, 0, 1);
    status->addWidget(LbPriority, 1, 0);
    status->addWidget(CBPriority, 1, 1);
    left->addWidget(StatusPanel);

    auto* commentPanel = new QWidget(LeftPanel);
    commentPanel->setObjectName(QStringLiteral("GridPanel2"));
    QGridLayout* comment = NewFieldGrid(commentPanel);
    LbComment = NewLabel(commentPanel, "LbComment");
    // The comment field grows with the window; a vertically centred label would drift away from
    // its first line.
    LbComment->setAlignment(Qt::AlignRight | Qt::AlignTop);
    EdComment = new QPlainTextEdit(commentPanel);
    EdComment->setObjectName(QStringLiteral("EdComment"));
    EdComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the comment.
    EdComment->setTabChangesFocus(true);
    comment->addWidget(LbComment, 0, 0);
    comment->addWidget(EdComment, 0, 1);
    // The stretch factor gives the spare height of the left side to the comment, while the panels
    // above stay at the height they need.
    left->addWidget(commentPanel, 1);
    RightSplitter->addWidget(LeftPanel);

    // Each entry gives a panel's object name, its tag and its icon name. The tag is the key for
    // everything later: Panel looks a panel up by it and CategoriesPanelExpand receives it.
    column_ =
        std::make_unique<TEditorPanelColumn>(kSection, *RightSplitter,
                                             std::initializer_list<TEditorPanelColumn::PanelMade>{
                                                 {"CategoriesPanel", TagCategories, "folder-symbolic"},
                                                 {"FilesPanel", TagFiles, "mail-attachment-symbolic"},
                                                 {"SchedulePanel", TagSchedule, "x-office-calendar-symbolic"},
                                             });
    column_->OnExpanded(this, &TFormEditEvent::CategoriesPanelExpand);
    AdvancedSettingsPanel = column_->Area();
    AdvancedSettingsPanel->setMinimumWidth(kSplitterMinimum);
    layout->addWidget(RightSplitter, 1);
    CategoriesPanel = column_->Panel(TagCategories);
    FilesPanel = column_->Panel(TagFiles);
    SchedulePanel = column_->Panel(TagSchedule);
    FrameCategorySelector1 = new TFrameCategorySelector();
    CategoriesPanel->SetContent(FrameCategorySelector1);
    FrameFileSelector1 = new TFrameFileSelector();
    FilesPanel->SetContent(FrameFileSelector1);
    FrameSchedule1 = new TFrameSchedule();
    SchedulePanel->SetContent(FrameSchedule1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    FrameAccessRestrictions1 = new TFrameAccessRestrictions(BottomPanel);
    bottom->addWidget(FrameAccessRestrictions1);
    layout->addWidget(BottomPanel);

    // Enter stores the entry from the title: OK is the default button. A focused push button
    // (Cancel, a tag's + and -) keeps Enter for itself, as in the transaction editor: handed to OK,
    // Enter on Cancel stored the event.
    if (QPushButton* ok = FrameAccessRestrictions1->OkButton()) ok->setDefault(true);
}

TCollapsiblePanel* TFormEditEvent::Panel(PanelTag tag) const {
    return column_->Panel(tag);
}

// Runs its body once; later calls return at the flag. Until then db_ is null, so IsEntryLocked
// answers false and StoreToEvent takes the owner from the access frame.
void TFormEditEvent::Localize() {
    if (localized_) return;
    ApplyEditorFontSize(*this);
    db_ = GetDataBase();

    captions_.Translate();
    setWindowTitle(Text(34014, u"Event"));
    BtTask->setText(Text(34015, u"Task"));
    BtEvent->setText(Text(34014, u"Event"));
    LbName->setText(Text(34003, u"Title"));
    LbDate->setText(Text(2010, u"Date"));
    LbStatus->setText(Text(414, u"Status"));
    LbPriority->setText(Text(428, u"Priority"));
    LbComment->setText(Text(2008, u"Comment"));
    FilesPanel->SetCaption(captions_.files);
    SchedulePanel->SetCaption(captions_.schedule);
    CategoriesPanel->SetCaption(Text(2069, u"Categorize"));
    BtExSettings->setText(Text(50, u"Advanced settings"));
    // The order is that of the stored values, since the list index is stored as the status: 0 is
    // failed, 1 in progress, 2 completed.
    const QString statuses[] = {Text(34006, u"Failed"), Text(34007, u"In progress"),
                                Text(34005, u"Completed")};
    for (int index = 0; index < 3; ++index)
        CBStatus->setItemText(index, statuses[index]);
    // Again the index is the stored value, from 0 for very low to 4 for very high. Reordering the
    // texts would change the meaning of stored entries.
    const QString priorities[] = {Text(34008, u"Very low"), Text(34009, u"Low"), Text(34010, u"Medium"),
                                  Text(34011, u"Hi"), Text(34012, u"Very hi")};
    for (int index = 0; index < 5; ++index)
        CBPriority->setItemText(index, priorities[index]);

    const WindowHandle handle = Handle();
    // The frames get the form's own handle, so what they send to it arrives in HandleMessage.
    FrameSchedule1->Initialize(handle);
    FrameCategorySelector1->Initialize(handle, kEventCategoryKind);
    FrameFileSelector1->Initialize(handle);
    FrameAccessRestrictions1->Initialize(handle, db_);

    column_->RestoreWindow(*this, QSize(kMinimumWidth, kMinimumHeight));
    localized_ = true;
}

// The question is put with the working event as it stands, including the references that
// UpdateLayout has just written into it. Choosing another reference can thus change the answer.
bool TFormEditEvent::IsEntryLocked() const {
    if (db_ == nullptr) return false;
    return db_->IsEntryReadOnly(event_);
}

void TFormEditEvent::RefreshOk() {
    FrameAccessRestrictions1->EnableOk(!IsEntryLocked());
}

// The recurrence comes from schedule_ and all other fields from event_, so both must be filled
// before this is called, also for a scheduled event.
void TFormEditEvent::LoadFromEvent() {
    BtTask->setChecked(event_.task != 0);
    BtEvent->setChecked(event_.task == 0);
    // Checking the buttons above does not run their click handlers, so the status fields are shown
    // or hidden here.
    StatusPanel->setVisible(event_.task != 0);
    FrameAccessRestrictions1->SetState(event_.header.readOnly != 0, event_.header.hidden != 0,
                                       event_.header.owner);
    FrameCategorySelector1->LoadFrom(event_, event_.tags);
    FrameFileSelector1->SetFilesText(ToQString(event_.attachedFiles));
    FrameSchedule1->LoadFrom(schedule_.recurrence);
    EdName->setText(ToQString(event_.title));
    ShowStoredPlainText(*EdComment, event_.comment);
    EdDate->setDate(ToQDate(event_.date));
    // The clamp keeps the index inside the list: a stored status of 7 would show as 2, and storing
    // a task afterwards would write that 2. The priority below is limited to 0 to 4 in the same
    // way.
    CBStatus->setCurrentIndex(std::clamp<int>(event_.status, 0, 2));
    CBPriority->setCurrentIndex(std::clamp<int>(event_.priority, 0, 4));
    RefreshOk();
}

// Copies the fields back into the working event and schedule only; nothing reaches the data base
// here.
void TFormEditEvent::StoreToEvent() {
    // A user who is not the administrator owns what he stores; the store would refuse another owner.
    const std::uint64_t owner =
        db_ != nullptr && db_->currentUser != 0 && event_.header.id == 0 && schedule_.header.id == 0
            ? db_->currentUser
            : FrameAccessRestrictions1->Owner();
    // Both ids being 0 mark a new entry. For current user 3 a new entry gets owner 3, whereas an
    // existing one gets the owner shown in the access frame.
    event_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0, FrameAccessRestrictions1->Hidden() ? 1 : 0,
                     owner);
    FrameCategorySelector1->StoreTo(event_, event_.tags);
    event_.attachedFiles = ToU16(FrameFileSelector1->GetFilesText());
    // This is where the chosen rule enters schedule_; UpdateLayout reads the same frame into a
    // scratch value instead.
    FrameSchedule1->StoreTo(schedule_.recurrence);
    event_.title = ToU16(EdName->text());
    event_.comment = StoredPlainTextOf(*EdComment);
    event_.task = BtTask->isChecked() ? 1 : 0;
    event_.date = FromQDate(EdDate->date());
    event_.flag = 0;
    // The second date repeats the first, so it has to be set after the date has been read from its
    // field.
    event_.secondDate = event_.date;
    if (event_.task) {
        event_.status = static_cast<std::uint8_t>(CBStatus->currentIndex());
        event_.priority = static_cast<std::uint8_t>(CBPriority->currentIndex());
    } else {
        // A plain event hides the status fields, so whatever they hold is ignored and the defaults
        // are stored. A completed task stored as an event therefore loses its status and priority.
        event_.status = tavix::kTaskInProgress;
        event_.priority = tavix::kDefaultTaskPriority;
    }
}

// ---- Frame messages and layout ----

std::int64_t TFormEditEvent::HandleMessage(unsigned message, std::int64_t, std::int64_t) {
    // Relayout is the one message acted on; any other is ignored, and the answer is 0 either way.
    if (message == FrameMessage::Relayout) UpdateLayout();
    return 0;
}

// Brings everything that depends on the frames' contents up to date. The minimum size is computed
// last, because it depends on the panels and fields as they then are.
void TFormEditEvent::UpdateLayout() {
    // The date can be edited only while no recurrence is chosen.
    EdDate->setEnabled(FrameSchedule1->Kind() == tavix::TRecurrence::kNotSet);
    // The panel gets its new height before the check list is fitted, in the same order as in
    // CategoriesPanelExpand.
    SchedulePanel->SetClientHeight(FrameSchedule1->GetPreferredHeight());
    FrameSchedule1->FitCheckList();
    CategoriesPanel->SetPanelHeight(FrameCategorySelector1->GetPreferredHeight());
    FilesPanel->SetPanelHeight(FrameFileSelector1->GetPreferredHeight());
    // A temporary recurrence takes the rule for the caption, so looking at the current choice
    // leaves schedule_ unchanged.
    tavix::TRecurrence shown;
    FrameSchedule1->StoreTo(shown);
    SchedulePanel->SetCaption(captions_.Schedule(shown.kind));
    FilesPanel->SetCaption(captions_.Files(FrameFileSelector1->FileCount()));
    // OK follows the references while the user picks them.
    FrameCategorySelector1->StoreTo(event_, event_.tags);
    RefreshOk();
    FitWidthToFields();
}

// Shows or hides the column without asking for a new window size, unlike BtExSettingsClick.
// FormShow uses it while the window is opening.
void TFormEditEvent::ApplyRightPanel() {
    column_->SetShown(rightPanelVisible_);
    BtExSettings->setChecked(rightPanelVisible_);
}

void TFormEditEvent::FitWidthToFields() {
    // The window opens as it was left, perhaps at its narrowest with the column hidden: beside a
    // shown column the fields keep the width their texts ask for (the long date with its day's
    // name), the column that of its panels with room for its scroll bar (a schedule's fields were
    // cut at its edge), and the window grows for them.
    FitLongestDate(*EdDate);
    LeftPanel->setMinimumWidth(std::max(kSplitterMinimum, LeftPanel->minimumSizeHint().width()));
    // The width is the panels' hint plus the scroll bar and the frame on both sides. With a hint
    // of 280, a bar of 14 and a frame of 1, the column needs 280 + 14 + 2 = 296 pixels, which is
    // more than 250 and so is used.
    if (const QWidget* panels = AdvancedSettingsPanel->widget())
        AdvancedSettingsPanel->setMinimumWidth(
            std::max(kSplitterMinimum, panels->minimumSizeHint().width() +
                                           AdvancedSettingsPanel->verticalScrollBar()->sizeHint().width() +
                                           2 * AdvancedSettingsPanel->frameWidth()));
    // The layout must take in the minimum widths just set, or the total read next could still be
    // the old one. The larger value then wins in each direction: a total of 720 by 300 gives 720
    // by 340.
    layout()->activate();
    setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
}

// Only the visibility changes here; the kind itself is read from the checked button when the entry
// is stored.
void TFormEditEvent::BtTaskClick() {
    StatusPanel->setVisible(true);
}

void TFormEditEvent::BtEventClick() {
    StatusPanel->setVisible(false);
}

void TFormEditEvent::BtExSettingsClick() {
    // The window grows by the panel column as it opens, so the fields keep their room.
    rightPanelVisible_ = !rightPanelVisible_;
    // The callback works out the minimum size again for the changed column. Otherwise the minimum
    // that counted a shown column would remain after hiding it and keep the window wide.
    column_->SetShownResizing(*this, rightPanelVisible_, [this] {
        layout()->activate();
        setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
    });
    // The click has already toggled the checkable button, so this sets it from the flag to keep
    // the two in step.
    BtExSettings->setChecked(rightPanelVisible_);
}

// Sizes the panel that is opening from its frame's present contents, then has the column open it
// alone. An unknown tag returns before anything is changed.
void TFormEditEvent::CategoriesPanelExpand(int tag) {
    switch (tag) {
    case TagCategories:
        CategoriesPanel->SetPanelHeight(FrameCategorySelector1->GetPreferredHeight());
        break;
    case TagFiles:
        FilesPanel->SetClientHeight(FrameFileSelector1->GetPreferredHeight());
        break;
    case TagSchedule:
        SchedulePanel->SetClientHeight(FrameSchedule1->GetPreferredHeight());
        FrameSchedule1->FitCheckList();
        break;
    default:
        return;
    }
    column_->OpenOnly(tag);
}

// ---- Showing and closing ----

void TFormEditEvent::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Running FormShow then would reset the panels and move the focus while the user is
    // working.
    if (!event->spontaneous()) FormShow();
}

void TFormEditEvent::FormShow() {
    rightPanelVisible_ = column_->ShownAtOpen(scheduledMode_);
    ApplyRightPanel();
    // In scheduled mode the form opens with the schedule panel expanded, otherwise with the
    // categories; the files start collapsed in both cases.
    CategoriesPanel->SetCollapsed(scheduledMode_);
    FilesPanel->SetCollapsed(true);
    SchedulePanel->SetCollapsed(!scheduledMode_);
    UpdateLayout();
    EdName->setFocus();
}

// Accepting, rejecting and closing a QDialog all come through here, so the layout is saved for OK
// and Cancel alike. It is saved first, while the window is still open.
void TFormEditEvent::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormEditEvent::FormClose() {
    column_->StoreWindow(*this, rightPanelVisible_);
}
