/*
 * Edits a private copy of a recurrence rule through controls whose visible part follows the rule's
 * kind. LoadFrom takes the copy and fills the controls; changes of kind and check marks go into it
 * at once, and StoreTo reads the remaining controls before handing the whole rule out. While
 * loading_ is true, signals caused by code are not taken for the user's edits. Initialize supplies
 * the owner window, the translated texts and the weekday and month names, so until it has run the
 * check list has no rows.
 */
#include "FrameSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "AmountParsing.h"
#include "DateField.h"
#include "FrameTexts.h"
#include "QtStrings.h"
#include "Settingsstorage.h"

namespace {

constexpr int kMargin = 8;
constexpr int kItemHeight = 13;
constexpr int kSecondRowBottom = 61;
constexpr int kGhostHeight = 32;
constexpr int kDateHeight = 64;
constexpr int kTypeHeight = 21;

// Day counts run from 1 January 1970: 0 is that day, 31 is 1 February 1970.
QDate ToQDate(tavix::ADate date) {
    return QDate(1970, 1, 1).addDays(date.count);
}
// The reverse of ToQDate. For an invalid QDate the distance is 0 days, so it comes out as 1
// January 1970.
tavix::ADate FromQDate(const QDate& date) {
    return tavix::ADate{static_cast<int32_t>(QDate(1970, 1, 1).daysTo(date))};
}

} // namespace

uint16_t ReadDayCount(const QString& text, char16_t decimal, char16_t grouping) {
    // NaN marks unreadable text, because an ordinary number as the fallback could also have been
    // typed.
    const double value =
        ParseAmountWith(ToU16(text.trimmed()), std::numeric_limits<double>::quiet_NaN(), decimal, grouping);
    if (!std::isfinite(value) || value != std::floor(value)) return 1;
    // Limited while still a double, since converting a double beyond the range of uint16_t is
    // undefined: 70000 becomes 10000, and 0 or -3 becomes 1.
    return static_cast<uint16_t>(std::clamp(value, 1.0, 10000.0));
}

TFrameSchedule::TFrameSchedule(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrameSchedule"));
    cbType_ = new QComboBox(this);
    cbType_->setObjectName(QStringLiteral("CBType"));
    cbType_->addItems({QStringLiteral("Not set"), QStringLiteral("Weekly"),
                       QStringLiteral("Monthly (Annually)"), QStringLiteral("Regular")});
    cbEveryWeek_ = new QComboBox(this);
    cbEveryWeek_->setObjectName(QStringLiteral("CBEveryWeek"));
    cbEveryWeek_->addItems(
        {QStringLiteral("Every week"), QStringLiteral("Every odd week"), QStringLiteral("Every even week")});
    cbDayOfMonth_ = new QComboBox(this);
    cbDayOfMonth_->setObjectName(QStringLiteral("CBDayOfMonth"));
    for (int day = 1; day <= 31; ++day)
        cbDayOfMonth_->addItem(QString::number(day));
    cbDayOfMonth_->addItem(QStringLiteral("Last"));
    cbDayOfMonth_->setMaxVisibleItems(15);
    lbMonthly_ = new QLabel(QStringLiteral("day of the month(s)"), this);
    lbEveryDay1_ = new QLabel(QStringLiteral("Every"), this);
    edEveryDay_ = new QLineEdit(QStringLiteral("1"), this);
    edEveryDay_->setObjectName(QStringLiteral("EdEveryDay"));
    // Five characters hold the largest count LoadFrom writes, "10000", so its text is not cut.
    edEveryDay_->setMaxLength(5);
    // textEdited reports the user's typing but not setText, so LoadFrom does not set the flag.
    // Typing the same number again does set it.
    connect(edEveryDay_, &QLineEdit::textEdited, this, [this] { countTyped_ = true; });
    lbEveryDay2_ = new QLabel(QStringLiteral("day(s)"), this);
    lbCurrentWeek_ = new QLabel(this);
    lbCurrentWeek_->setObjectName(QStringLiteral("LbCurrentWeek"));
    QFont small = lbCurrentWeek_->font();
    small.setPointSize(8);
    lbCurrentWeek_->setFont(small);
    lbCurrentWeek_->setStyleSheet(QStringLiteral("color: grey"));
    checkBoxList_ = new QListWidget(this);
    checkBoxList_->setObjectName(QStringLiteral("CheckBoxList"));

    ghostBand_ = new QWidget(this);
    cbGhost_ = new QCheckBox(QStringLiteral("Virtual (don't create entries)"), ghostBand_);
    cbGhost_->setObjectName(QStringLiteral("CBGhost"));
    auto* ghostRow = new QVBoxLayout(ghostBand_);
    ghostRow->setContentsMargins(0, 6, 0, 6);
    ghostRow->addWidget(cbGhost_);
    dateBand_ = new QWidget(this);
    auto* grid = new QGridLayout(dateBand_);
    grid->setContentsMargins(0, 0, 0, 0);
    lbStart_ = new QLabel(QStringLiteral("Start"), dateBand_);
    edBeginDate_ = new TDateField(dateBand_);
    edBeginDate_->setObjectName(QStringLiteral("EdBeginDate"));
    edBeginDate_->setCalendarPopup(true);
    edBeginDate_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    lbEnds_ = new QLabel(QStringLiteral("End"), dateBand_);
    cbHasEnd_ = new QCheckBox(dateBand_);
    cbHasEnd_->setObjectName(QStringLiteral("EdEndDateChecked"));
    edEndDate_ = new TDateField(dateBand_);
    edEndDate_->setObjectName(QStringLiteral("EdEndDate"));
    edEndDate_->setCalendarPopup(true);
    edEndDate_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    auto* endRow = new QHBoxLayout();
    endRow->addWidget(cbHasEnd_);
    endRow->addWidget(edEndDate_, 1);
    grid->addWidget(lbStart_, 0, 0);
    grid->addWidget(edBeginDate_, 0, 1);
    grid->addWidget(lbEnds_, 1, 0);
    grid->addLayout(endRow, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 7);

    // Top to bottom: the kind, the row of the kind's settings, the week note, the check list, and
    // at the foot the virtual flag and the dates. Hidden controls take no room.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->addWidget(cbType_);
    column->addSpacing(kMargin);
    auto* kindRow = new QHBoxLayout();
    kindRow->addWidget(cbEveryWeek_, 1);
    kindRow->addWidget(cbDayOfMonth_);
    kindRow->addWidget(lbMonthly_, 1);
    kindRow->addWidget(lbEveryDay1_);
    kindRow->addWidget(edEveryDay_);
    kindRow->addWidget(lbEveryDay2_, 1);
    column->addLayout(kindRow);
    column->addWidget(lbCurrentWeek_);
    column->addWidget(checkBoxList_, 1);
    column->addStretch(0);
    column->addWidget(ghostBand_);
    column->addWidget(dateBand_);
    edEveryDay_->setMaximumWidth(edEveryDay_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    connect(cbHasEnd_, &QCheckBox::toggled, edEndDate_, &QWidget::setEnabled);

    // Connected after the lists are filled: the first item added to an empty combo box moves its
    // index from -1 to 0, which would otherwise count as a choice.
    connect(cbType_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_) TypeChanged(index);
    });
    connect(cbEveryWeek_, &QComboBox::currentIndexChanged, this, [this] { ShowWeekLabel(); });
    connect(cbDayOfMonth_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) dayPicked_ = true;
    });
    // Choosing the item already shown changes no index, but it is a pick all the same.
    connect(cbDayOfMonth_, &QComboBox::activated, this, [this] { dayPicked_ = true; });
    // itemChanged also fires when code sets a row's flags or check state, as SetKind does while
    // filling the list.
    connect(checkBoxList_, &QListWidget::itemChanged, this, [this] {
        if (!loading_) CheckClicked();
    });
    rule_.startDate = tavix::ADate::Today();
    rule_.endDate = tavix::ADate{rule_.startDate.count + 30};
    SetKind(tavix::TRecurrence::kNotSet);
}

void TFrameSchedule::Initialize(WindowHandle owner) {
    owner_ = owner;
    static const char16_t* const months[] = {u"January",   u"February", u"March",    u"April",
                                             u"May",       u"June",     u"July",     u"August",
                                             u"September", u"October",  u"November", u"December"};
    static const char16_t* const weekdays[] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                               u"Friday", u"Saturday", u"Sunday"};
    // Emptied first, so that a second call replaces the names instead of adding twelve and seven
    // more.
    monthNames_.clear();
    weekdayNames_.clear();
    // Text ids follow the position: January is 100 and December 111, Monday 200 and Sunday 206.
    // The same positions index the month and weekday flags of the rule.
    for (int i = 0; i < 12; ++i)
        monthNames_ << FrameText(static_cast<uint32_t>(100 + i), months[i]);
    for (int i = 0; i < 7; ++i)
        weekdayNames_ << FrameText(static_cast<uint32_t>(200 + i), weekdays[i]);
    loading_ = true;
    cbType_->setItemText(0, FrameText(17001, u"Not set"));
    cbType_->setItemText(1, FrameText(17003, u"Weekly"));
    cbType_->setItemText(2, FrameText(17004, u"Monthly") + QStringLiteral(" (") +
                                FrameText(17011, u"Annually") + QStringLiteral(")"));
    cbType_->setItemText(3, FrameText(17002, u"Regular"));
    cbEveryWeek_->setItemText(0, FrameText(17018, u"Every week"));
    cbEveryWeek_->setItemText(1, FrameText(17019, u"Every odd week"));
    cbEveryWeek_->setItemText(2, FrameText(17020, u"Every even week"));
    // The days 1 to 31 take the indexes 0 to 30, which leaves 31 for "Last".
    cbDayOfMonth_->setItemText(31, FrameText(17023, u"Last"));
    loading_ = false;
    lbMonthly_->setText(FrameText(17010, u"day of the month(s)"));
    lbEveryDay1_->setText(FrameText(17013, u"Every"));
    lbEveryDay2_->setText(FrameText(17014, u"day(s)"));
    cbGhost_->setText(FrameText(17027, u"Virtual (don't create entries)"));
    lbStart_->setText(FrameText(17017, u"Start"));
    lbEnds_->setText(FrameText(17016, u"End"));
    // Week 0 holds 1 January, so the user's week number is one more: an odd count is an even week.
    lbCurrentWeek_->setText(tavix::ADate::Today().WeekOfYear() % 2 != 0
                                ? FrameText(17022, u"Current week is even")
                                : FrameText(17021, u"Current week is odd"));
    // Builds the check list again with the new names; its ticks come from rule_, so they survive.
    SetKind(rule_.kind);
}

// Records the kind, shows the controls that belong to it and refills the check list from the flags
// in rule_. It leaves the selection in cbType_ alone: TypeChanged runs after that has moved, and
// LoadFrom moves it itself.
void TFrameSchedule::SetKind(int kind) {
    rule_.kind = static_cast<uint8_t>(kind);
    ghostBand_->setVisible(kind != 0);
    dateBand_->setVisible(kind != 0);
    cbEveryWeek_->setVisible(kind == tavix::TRecurrence::kWeekly);
    checkBoxList_->setVisible(kind == tavix::TRecurrence::kWeekly || kind == tavix::TRecurrence::kMonthly);
    cbDayOfMonth_->setVisible(kind == tavix::TRecurrence::kMonthly);
    lbMonthly_->setVisible(kind == tavix::TRecurrence::kMonthly);
    for (QWidget* widget : {static_cast<QWidget*>(lbEveryDay1_), static_cast<QWidget*>(edEveryDay_),
                            static_cast<QWidget*>(lbEveryDay2_)})
        widget->setVisible(kind == tavix::TRecurrence::kEveryNDays);
    // LoadFrom calls this with loading_ already true. Putting back the earlier value, not false,
    // keeps its guard up for the rest of the load.
    const bool loading = loading_;
    loading_ = true;
    if (kind == tavix::TRecurrence::kWeekly || kind == tavix::TRecurrence::kMonthly) {
        // Weekdays and months share this list, so it is rebuilt on a change of kind. Ticks made
        // before the change are not lost, as CheckClicked has already put them into rule_.
        checkBoxList_->clear();
        const bool weekly = kind == tavix::TRecurrence::kWeekly;
        const QStringList& names = weekly ? weekdayNames_ : monthNames_;
        for (int i = 0; i < names.size(); ++i) {
            // The item joins the list on construction, so the calls below raise itemChanged.
            // Without loading_, setFlags would make CheckClicked read the still unticked row and
            // write 0 over the flag before it is read here.
            auto* item = new QListWidgetItem(names[i], checkBoxList_);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            const uint8_t flag = weekly ? rule_.weekdays[i] : rule_.months[i];
            item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
        }
    }
    loading_ = loading;
    // Comes after the filling, because the row height is taken from the first row.
    FitCheckList();
    ShowWeekLabel();
}

// The note on the current week helps only with a choice between odd and even weeks, so it stays
// hidden at index 0, every week.
void TFrameSchedule::ShowWeekLabel() {
    lbCurrentWeek_->setVisible(rule_.kind == tavix::TRecurrence::kWeekly &&
                               cbEveryWeek_->currentIndex() != 0);
}

void TFrameSchedule::TypeChanged(int index) {
    // In the order of the items in cbType_. An index of -1, no selection, leaves the kind as it
    // is.
    static const int kinds[] = {tavix::TRecurrence::kNotSet, tavix::TRecurrence::kWeekly,
                                tavix::TRecurrence::kMonthly, tavix::TRecurrence::kEveryNDays};
    if (index >= 0 && index < 4) SetKind(kinds[index]);
    // The preferred height depends on the kind, so the owner is told to lay out again.
    PostWindowMessage(owner_, FrameMessage::Relayout);
}

// Copies all rows instead of the changed one, since the signal's item is not passed on. The limits
// 12 and 7 keep the index inside the flag arrays, and count keeps it inside the list.
void TFrameSchedule::CheckClicked() {
    const int count = checkBoxList_->count();
    if (rule_.kind == tavix::TRecurrence::kMonthly) {
        for (int i = 0; i < std::min(count, 12); ++i)
            rule_.months[i] = checkBoxList_->item(i)->checkState() == Qt::Checked ? 1 : 0;
    } else if (rule_.kind == tavix::TRecurrence::kWeekly) {
        for (int i = 0; i < std::min(count, 7); ++i)
            rule_.weekdays[i] = checkBoxList_->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
}

// Raises loading_ before touching a control and lowers it after the last one, so that filling the
// controls neither calls TypeChanged nor marks the day as picked.
void TFrameSchedule::LoadFrom(const tavix::TRecurrence& recurrence) {
    loading_ = true;
    rule_ = recurrence;
    // Kept apart from rule_, whose kind and number can change before StoreTo needs the loaded
    // values.
    loadedKind_ = rule_.kind;
    loadedNumber_ = rule_.number;
    dayPicked_ = false;
    countTyped_ = false;
    SetKind(rule_.kind);
    if (rule_.kind == tavix::TRecurrence::kNotSet) cbType_->setCurrentIndex(0);
    edBeginDate_->setDate(ToQDate(rule_.startDate));
    edEndDate_->setDate(ToQDate(rule_.endDate));
    cbHasEnd_->setChecked(rule_.hasEnd == 1);
    // toggled is not emitted when the box already has the wanted state, so the end field is set
    // here as well.
    edEndDate_->setEnabled(rule_.hasEnd == 1);
    cbGhost_->setChecked(rule_.isVirtual == 1);
    if (rule_.kind == tavix::TRecurrence::kWeekly) {
        cbType_->setCurrentIndex(1);
    } else if (rule_.kind == tavix::TRecurrence::kMonthly) {
        cbType_->setCurrentIndex(2);
        // Day 1 is index 0 and number 32 is index 31, "Last". A number outside the list shows the
        // nearest item, for instance 0 shows day 1; StoreTo still returns the 0 if no day is
        // picked.
        cbDayOfMonth_->setCurrentIndex(std::clamp(static_cast<int>(rule_.number) - 1, 0, 31));
    } else if (rule_.kind == tavix::TRecurrence::kEveryNDays) {
        cbType_->setCurrentIndex(3);
        // The field shows what its range holds; the walk steps a stored 0 as 1 day.
        shownCount_ = QString::number(std::clamp<int>(rule_.number, 1, 10000));
        edEveryDay_->setText(shownCount_);
    }
    // Index and stored parity are the same number: 0 every week, 1 odd, 2 even. A larger value
    // shows as 2.
    cbEveryWeek_->setCurrentIndex(std::clamp(static_cast<int>(rule_.weekParity), 0, 2));
    loading_ = false;
    ShowWeekLabel();
    PostWindowMessage(owner_, FrameMessage::Relayout);
}

// Reads the controls that do not write to rule_ as they change, then copies the whole rule out.
// Parts of the rule without a control therefore return as LoadFrom received them.
void TFrameSchedule::StoreTo(tavix::TRecurrence& recurrence) {
    rule_.startDate = FromQDate(edBeginDate_->date());
    rule_.endDate = FromQDate(edEndDate_->date());
    rule_.hasEnd = cbHasEnd_->isChecked() ? 1 : 0;
    rule_.isVirtual = cbGhost_->isChecked() ? 1 : 0;
    if (rule_.kind == tavix::TRecurrence::kEveryNDays) {
        const auto& formats = GetSettings()->FormatSettings;
        // A stored 0 shows as "1" and goes back as 0 while untouched; once the user types "1", it
        // is stored as 1. Comparing the text as well catches a change made by setText, which
        // countTyped_ misses.
        if (loadedKind_ == tavix::TRecurrence::kEveryNDays && !countTyped_ &&
            edEveryDay_->text() == shownCount_)
            rule_.number = loadedNumber_;
        else
            rule_.number =
                ReadDayCount(edEveryDay_->text(), formats.DecimalSeparator, formats.ThousandSeparator);
    }
    if (rule_.kind == tavix::TRecurrence::kWeekly) {
        // With no selection the index is -1, which would turn into 255 in a uint8_t; it is stored
        // as 0, every week.
        rule_.weekParity = static_cast<uint8_t>(std::max(cbEveryWeek_->currentIndex(), 0));
        for (int i = 0; i < 7 && i < checkBoxList_->count(); ++i)
            rule_.weekdays[i] = checkBoxList_->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    if (rule_.kind == tavix::TRecurrence::kMonthly) {
        // Index 0 gives day 1 and index 31, "Last", gives 32. The list is also read when the rule
        // was loaded with another kind, because its loaded number was no day of the month.
        if (dayPicked_ || loadedKind_ != tavix::TRecurrence::kMonthly)
            rule_.number = static_cast<uint16_t>(std::max(cbDayOfMonth_->currentIndex(), 0) + 1);
        else
            rule_.number = loadedNumber_; // a trip through every N days read its count into the rule
        for (int i = 0; i < 12 && i < checkBoxList_->count(); ++i)
            rule_.months[i] = checkBoxList_->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    recurrence = rule_;
}

int TFrameSchedule::GetPreferredHeight() const {
    const int margins = 2 * kMargin;
    // With these constants the least heights are 41 for no kind, 189 for every N days, 296 for
    // weekly (7 rows of 13 plus 205) and 361 for monthly (12 rows of 13 plus 205).
    int least = 0;
    switch (rule_.kind) {
    case tavix::TRecurrence::kNotSet:
        least = kTypeHeight + margins + 4;
        break;
    case tavix::TRecurrence::kEveryNDays:
        least = kSecondRowBottom + margins + kGhostHeight + kDateHeight + 16;
        break;
    case tavix::TRecurrence::kWeekly:
        least = 7 * kItemHeight + kSecondRowBottom + margins + kGhostHeight + kDateHeight + 32;
        break;
    default:
        least = 12 * kItemHeight + kSecondRowBottom + margins + kGhostHeight + kDateHeight + 32;
        break;
    }
    // The kind's usual height unless the controls, at the fonts in use, need more.
    return std::max(least, layout()->totalMinimumSize().height());
}

void TFrameSchedule::FitCheckList() {
    // Every weekday or month shows without scrolling, at whatever height the font gives a row.
    const int rows =
        rule_.kind == tavix::TRecurrence::kWeekly ? 7 : (rule_.kind == tavix::TRecurrence::kMonthly ? 12 : 0);
    // The list is hidden for the other kinds, so its old minimum height takes no room.
    if (rows == 0) return;
    // An empty list has a row hint of -1, so kItemHeight applies. With rows 20 pixels high, twelve
    // months need 240 plus the frame at top and bottom.
    const int row = std::max(kItemHeight, checkBoxList_->sizeHintForRow(0));
    checkBoxList_->setMinimumHeight(rows * row + 2 * checkBoxList_->frameWidth());
}
