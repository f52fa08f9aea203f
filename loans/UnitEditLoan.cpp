/*
 * Shows a modal window for one loan, new or stored, and hands the edited copy to SaveLoan once the
 * user accepts. Execute runs the steps in order: texts and lists on the first call, then the loan
 * into the fields, the modal loop, the fields back into working_, and the save. Between those
 * steps working_ is the shared state, and the currency and account pickers map their positions
 * onto currencies_ and accounts_. Qt signals recompute the amount to pay and enable or disable
 * dependent fields, while code that sets a field itself calls the matching handler where no signal
 * would fire.
 */
#include "UnitEditLoan.h"

#include "AccountItemDrawing.h"
#include "AmountEdit.h"
#include "CollapsiblePanel.h"
#include "CurrencyRules.h"
#include "DataBase.h"
#include "DateField.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "FrameAccessRestrictions.h"
#include "ImageList.h"
#include "ListItemDrawing.h"
#include "LoanMath.h"
#include "LoanSaving.h"
#include "LongestDateWidth.h"
#include "QtStrings.h"
#include "SelectAllOnFocus.h"
#include "StoredPlainText.h"
#include "SymbolicIcons.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitEditAccGroup.h"
#include "Utils.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kDesignedSize(784, 612);
constexpr int kRightPanelMinimum = 280;
constexpr int kMinimumWidth = 600;
constexpr int kAccountItemHeight = 29;
// The terms panel gets this fixed height, whereas the category panel's height is asked from its
// selector each time.
constexpr int kTermsHeight = 250;

// An ADate counts days from 1 January 1970: a count of 0 is that day and 31 is 1 February 1970.
// FromQDate is the inverse.
QDate ToQDate(tavix::ADate date) {
    return QDate(1970, 1, 1).addDays(date.count);
}
// An invalid QDate gives 0 from daysTo and so becomes 1 January 1970.
tavix::ADate FromQDate(const QDate& date) {
    return tavix::ADate{static_cast<std::int32_t>(QDate(1970, 1, 1).daysTo(date))};
}

// Gives the repayment date a new window starts with. On 10 February 2024 DaysInMonth returns 29,
// so the result is 29 February 2024.
tavix::ADate LastDayOfThisMonth() {
    const tavix::ADate today = tavix::ADate::Today();
    const int month = today.Month();
    return tavix::ADate::FromYmd(today.Year(), static_cast<std::int16_t>(month),
                                 static_cast<std::int16_t>(tavix::ADate::DaysInMonth(today.Year(), month)));
}

// Formats the interest rate, which is a plain number and so does not go through FormatAmount with
// a currency.
QString GeneralNumber(double value) {
    return ToQString(GetSettings()->FormatFloat(value, Settings::ffGeneral, 10, 10));
}

// Passed to the delegate as a function, so the icon list is looked up when it is called. The cast
// is unchecked: CategoriesIcons24 has to point to an ImageList.
const ImageList* LoanAccountIcons() {
    return static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
}

// Item 0 is "none"; the others are the accounts, drawn as every account list draws them.
class LoanAccountDelegate final : public TAccountItemDelegate {
public:
    explicit LoanAccountDelegate(QObject* parent)
        : TAccountItemDelegate(kAccountItemHeight, &LoanAccountIcons, parent) {}

protected:
    void PaintItem(QPainter& painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override {
        // Row 0 has no icon, name or balance roles, because FillAccounts sets those from row 1 on;
        // it is drawn here from its display text alone.
        if (index.row() != 0) {
            TAccountItemDelegate::PaintItem(painter, option, index);
            return;
        }
        // Background and text colour both follow the selection, so the text stays readable on the
        // highlight.
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter.fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         index.data(Qt::DisplayRole).toString());
    }
};

// Appends a label and its field as a new bottom row. The label has no text yet, since Localize
// sets it; the buddy link lets a mnemonic in that text move the focus to the field.
QLabel* AddRow(QGridLayout& grid, QWidget* owner, const char* labelName, QWidget* field) {
    auto* label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    // Read once before anything is added, because adding the label already raises rowCount and the
    // field would land one row lower.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(field, row, 1);
    return label;
}

} // namespace

// Builds the widgets without their captions; Localize must run before the window is shown. The
// receiver exists from here on, because Localize passes its handle to the two embedded frames.
TFormEditLoan::TFormEditLoan(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditLoan"));
    ApplyFormFontName(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(kMinimumWidth, 415);
    receiver_ = std::make_unique<TMessageReceiver>(
        [this](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return Dispatch(message, wParam, lParam);
        });
    BuildForm();
}

// The receiver's callback holds this, so it is detached before the members and child widgets are
// destroyed.
TFormEditLoan::~TFormEditLoan() {
    receiver_->Detach();
}

WindowHandle TFormEditLoan::Handle() const {
    return receiver_->Handle();
}

// Creates the widgets first and connects them at the end, when each pointer the handlers use is
// set.
void TFormEditLoan::BuildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TransactionType = new QToolBar(this);
    TransactionType->setObjectName(QStringLiteral("TransactionType"));
    TransactionType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TransactionType->setFixedHeight(30);
    // Being exclusive, the group keeps the two directions opposite, so the rest of the code reads
    // BtBorrow alone to know which one is chosen.
    auto* direction = new QActionGroup(this);
    direction->setExclusive(true);
    BtBorrow =
        TransactionType->addAction(SymbolicIcon(QStringLiteral("mail-reply-sender-symbolic")), QString());
    BtBorrow->setObjectName(QStringLiteral("BtBorrow"));
    BtLend = TransactionType->addAction(SymbolicIcon(QStringLiteral("mail-send-symbolic")), QString());
    BtLend->setObjectName(QStringLiteral("BtLend"));
    for (QAction* button : {BtBorrow, BtLend}) {
        button->setCheckable(true);
        direction->addAction(button);
        // triggered does not fire on setChecked, which is why LoadLoan calls BtBorrowClick itself
        // after setting the buttons.
        connect(button, &QAction::triggered, this, [this] { BtBorrowClick(); });
    }
    BtBorrow->setChecked(true);
    // An expanding empty widget takes the free width and pushes BtExSettings to the far end of the
    // bar.
    auto* separator = new QWidget(TransactionType);
    separator->setObjectName(QStringLiteral("BtSeparator"));
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TransactionType->addWidget(separator);
    BtExSettings =
        TransactionType->addAction(SymbolicIcon(QStringLiteral("preferences-system-symbolic")), QString());
    BtExSettings->setObjectName(QStringLiteral("BtExSettings"));
    BtExSettings->setCheckable(true);
    connect(BtExSettings, &QAction::triggered, this, [this] { BtExSettingsClick(); });
    // A tool bar's buttons take no focus of their own; these are fields of the loan, reached by Tab
    // and pressed with Space or Enter like any button of the window.
    for (QAction* action : {BtBorrow, BtLend, BtExSettings})
        if (QWidget* button = TransactionType->widgetForAction(action)) button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(TransactionType);

    RightSplitter = new QSplitter(Qt::Horizontal, this);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    // Dragging the handle cannot squeeze either side to nothing; hiding the right side is left to
    // BtExSettings.
    RightSplitter->setChildrenCollapsible(false);

    LeftPanel = new QWidget(RightSplitter);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    // The right panel gives way before the fields get narrower than this.
    LeftPanel->setMinimumWidth(kRightPanelMinimum);
    auto* grid = new QGridLayout(LeftPanel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnStretch(0, 40);
    grid->setColumnStretch(1, 60);

    EdAmount = new TAmountEdit(LeftPanel);
    EdAmount->setObjectName(QStringLiteral("EdAmount"));
    LbAmount = AddRow(*grid, LeftPanel, "LbAmount", EdAmount);
    CBCurrency = new QComboBox(LeftPanel);
    CBCurrency->setObjectName(QStringLiteral("CBCurrency"));
    LbCurrency = AddRow(*grid, LeftPanel, "LbCurrency", CBCurrency);
    CBAccount = new QComboBox(LeftPanel);
    CBAccount->setObjectName(QStringLiteral("CBAccount"));
    CBAccount->setItemDelegate(new LoanAccountDelegate(CBAccount));
    CBAccount->setMinimumHeight(kAccountItemHeight);
    LbAccount = AddRow(*grid, LeftPanel, "LbAccount", CBAccount);
    // rowCount is the index of the next free row, so this makes an empty row of 12 pixels as a
    // gap. With a count of 4, row 4 becomes the gap and the next AddRow fills row 5.
    grid->setRowMinimumHeight(grid->rowCount(), 12);
    const auto datePicker = [&](const char* name) {
        auto* picker = new TDateField(LeftPanel);
        picker->setObjectName(QString::fromLatin1(name));
        picker->setCalendarPopup(true);
        // The long format spells out day and month names, so its width varies with the date;
        // FitWidthToFields allows for the longest one.
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
        return picker;
    };
    EdDate = datePicker("EdDate");
    LbDate = AddRow(*grid, LeftPanel, "LbDate", EdDate);
    EdRepaymentDate = datePicker("EdRepaymentDate");
    LbRepaymentDate = AddRow(*grid, LeftPanel, "LbRepaymentDate", EdRepaymentDate);
    grid->setRowMinimumHeight(grid->rowCount(), 12);
    EdName = new QLineEdit(LeftPanel);
    EdName->setObjectName(QStringLiteral("EdName"));
    LbName = AddRow(*grid, LeftPanel, "LbName", EdName);
    EdComment = new QPlainTextEdit(LeftPanel);
    EdComment->setObjectName(QStringLiteral("EdComment"));
    LbComment = AddRow(*grid, LeftPanel, "LbComment", EdComment);
    LbComment->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Tab moves on to the next field, as in every one-line field of the window.
    EdComment->setTabChangesFocus(true);
    // Focus given to the left part lands in its first field, so that typing enters the amount.
    LeftPanel->setFocusProxy(EdAmount);
    // The last row is the comment's, and it takes the spare height while the one-line fields keep
    // theirs.
    grid->setRowStretch(grid->rowCount() - 1, 1);

    SettingsPanel = new QWidget(RightSplitter);
    SettingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
    SettingsPanel->setMinimumWidth(kRightPanelMinimum);
    auto* settings = new QVBoxLayout(SettingsPanel);
    settings->setContentsMargins(0, 8, 8, 8);
    settings->setSpacing(4);
    // The number is the panel's tag: 0 here and 1 for the terms. Expanded hands it to
    // CategoriesPanelExpand, which compares against the same two values.
    CategoriesPanel = new TCollapsiblePanel(QStringLiteral("CategoriesPanel"), 0, SettingsPanel);
    CategoriesPanel->SetHeaderIcon(SymbolicIcon(QStringLiteral("folder-symbolic")));
    FrameCategorySelector1 = new TFrameCategorySelector(CategoriesPanel);
    FrameCategorySelector1->setObjectName(QStringLiteral("FrameCategorySelector1"));
    CategoriesPanel->SetContent(FrameCategorySelector1);
    PercentPanel = new TCollapsiblePanel(QStringLiteral("PercentPanel"), 1, SettingsPanel);
    PercentPanel->SetHeaderIcon(SymbolicIcon(QStringLiteral("accessories-calculator-symbolic")));
    // This call creates EdTotalAmount, EdPercent, EdPeriod and the other terms' fields, so it has
    // to come before the connections below.
    PercentPanel->SetContent(BuildTermsPanel());
    PercentPanel->SetClientHeight(kTermsHeight);
    settings->addWidget(CategoriesPanel);
    settings->addWidget(PercentPanel);
    settings->addStretch(1);
    for (TCollapsiblePanel* panel : {CategoriesPanel, PercentPanel})
        connect(panel, &TCollapsiblePanel::Expanded, this, [this](int tag) { CategoriesPanelExpand(tag); });
    RightSplitter->addWidget(LeftPanel);
    RightSplitter->addWidget(SettingsPanel);
    // When the window grows, the extra width goes to the fields and the settings panel keeps its
    // own.
    RightSplitter->setStretchFactor(0, 1);
    RightSplitter->setStretchFactor(1, 0);
    layout->addWidget(RightSplitter, 1);

    FrameAccessRestrictions1 = new TFrameAccessRestrictions(this);
    FrameAccessRestrictions1->setObjectName(QStringLiteral("FrameAccessRestrictions1"));
    layout->addWidget(FrameAccessRestrictions1);

    for (TAmountEdit* edit : {EdAmount, EdTotalAmount, EdPercent})
        SelectAllOnFocus(*edit);
    // textChanged also fires when code sets the text, so filling the fields in LoadLoan triggers
    // recalculation too. EdTotalAmount has no such connection: a total typed by hand stands until
    // one of the figures behind it changes, and is then overwritten.
    connect(EdAmount, &QLineEdit::textChanged, this, [this] { UpdateAmountToPay(); });
    connect(EdPercent, &QLineEdit::textChanged, this, [this] { UpdateAmountToPay(); });
    connect(EdPeriod, &QSpinBox::textChanged, this, [this] { UpdateAmountToPay(); });
    // clicked and activated report the user's actions and not setChecked or setCurrentIndex, so
    // code that changes these controls calls the handlers directly.
    connect(CBFixedPayments, &QCheckBox::clicked, this, [this] { UpdateAmountToPay(); });
    connect(CBPercentType, &QComboBox::activated, this, [this] { CBPercentTypeChange(); });
    connect(CBFixed, &QCheckBox::clicked, this, [this] { CBFixedClick(); });
    connect(CBAccount, &QComboBox::activated, this, [this] { CBAccountChange(); });
}

// Creates the fields for the amount to pay and its terms. The widget starts without a parent and
// is given to PercentPanel by the caller.
QWidget* TFormEditLoan::BuildTermsPanel() {
    auto* terms = new QWidget();
    terms->setObjectName(QStringLiteral("Terms"));
    auto* column = new QVBoxLayout(terms);
    column->setContentsMargins(0, 0, 0, 0);
    CBFixed = new QCheckBox(terms);
    CBFixed->setObjectName(QStringLiteral("CBFixed"));
    CBFixed->setChecked(true);
    column->addWidget(CBFixed);
    EdTotalAmount = new TAmountEdit(terms);
    EdTotalAmount->setObjectName(QStringLiteral("EdTotalAmount"));
    column->addWidget(EdTotalAmount);
    LbInterestRate = new QLabel(terms);
    LbInterestRate->setObjectName(QStringLiteral("LbInterestRate"));
    column->addWidget(LbInterestRate);
    auto* rateRow = new QHBoxLayout();
    EdPercent = new TAmountEdit(terms);
    EdPercent->setObjectName(QStringLiteral("EdPercent"));
    EdPercent->setPlaceholderText(QStringLiteral("%"));
    EdPercent->setToolTip(QStringLiteral("%"));
    rateRow->addWidget(EdPercent, 1);
    CBPercentType = new QComboBox(terms);
    CBPercentType->setObjectName(QStringLiteral("CBPercentType"));
    // The order is relied on elsewhere: index 0 means interest charged once and index 1 annual.
    // Localize replaces the texts but keeps the positions.
    CBPercentType->addItems({QStringLiteral("Once"), QStringLiteral("Annual")});
    rateRow->addWidget(CBPercentType, 1);
    column->addLayout(rateRow);
    LbPeriod = new QLabel(terms);
    LbPeriod->setObjectName(QStringLiteral("LbPeriod"));
    column->addWidget(LbPeriod);
    auto* periodRow = new QHBoxLayout();
    EdPeriod = new QSpinBox(terms);
    EdPeriod->setObjectName(QStringLiteral("EdPeriod"));
    // The spin box clamps what it is given, so a value of 0 would show as 1.
    EdPeriod->setRange(1, 1000);
    EdPeriod->setValue(12);
    periodRow->addWidget(EdPeriod, 1);
    LbMonths = new QLabel(terms);
    LbMonths->setObjectName(QStringLiteral("LbMonths"));
    periodRow->addWidget(LbMonths, 1);
    column->addLayout(periodRow);
    CBFixedPayments = new QCheckBox(terms);
    CBFixedPayments->setObjectName(QStringLiteral("CBFixedPayments"));
    column->addWidget(CBFixedPayments);
    column->addStretch(1);
    return terms;
}

// Acts on Relayout alone and answers 0 to each message. Both embedded frames were given this
// window's handle.
std::int64_t TFormEditLoan::Dispatch(unsigned message, std::int64_t, std::int64_t) {
    if (message == FrameMessage::Relayout) CategoriesChanged();
    return 0;
}

// Does the one-time setup: database, currencies, frames, captions and saved geometry. Later calls
// return at once, so currencies_ is not read again here.
void TFormEditLoan::Localize() {
    if (localized_) return;
    ApplyFormFontSizeOf(*this);
    db_ = GetDataBase();
    currencies_.clear();
    db_->GetCurrenciesSorted(currencies_, false);
    // Both frames need the handle and their setup before LoadLoan puts the loan's access state and
    // tags into them.
    FrameAccessRestrictions1->Initialize(Handle(), db_);
    FrameCategorySelector1->Initialize(Handle(), tavix::kRootLoans);
    // These dates are the defaults for a new loan; LoadLoan overwrites them for a stored one.
    EdDate->setDate(ToQDate(tavix::ADate::Today()));
    EdRepaymentDate->setDate(ToQDate(LastDayOfThisMonth()));

    withdrawText_ = DirText(2001, u"Withdraw from");
    targetText_ = DirText(2006, u"Target account");
    noneText_ = DirText(2030, u"none");
    loanText_ = DirText(415, u"Loan");
    setWindowTitle(loanText_);
    BtExSettings->setText(DirText(50, u"Advanced settings"));
    BtLend->setText(DirText(33003, u"Lend"));
    BtBorrow->setText(DirText(33002, u"Borrow"));
    CategoriesPanel->SetCaption(DirText(2069, u"Categorization"));
    LbName->setText(DirText(9, u"Name"));
    LbComment->setText(DirText(6002, u"Comment"));
    LbAmount->setText(DirText(6006, u"Amount"));
    LbCurrency->setText(DirText(1084, u"Currency"));
    LbDate->setText(DirText(2010, u"Date"));
    LbRepaymentDate->setText(DirText(33101, u"Repayment date"));
    LbInterestRate->setText(DirText(33008, u"Interest rate"));
    CBPercentType->setItemText(0, DirText(33009, u"Once"));
    CBPercentType->setItemText(1, DirText(33010, u"Annual"));
    CBPercentType->setCurrentIndex(0);
    LbPeriod->setText(DirText(33011, u"Crediting period"));
    LbMonths->setText(DirText(33012, u"Months"));
    CBFixedPayments->setText(DirText(33013, u"Fixed payments (annuity)"));
    PercentPanel->SetCaption(DirText(33014, u"Repayment amount"));
    CBFixed->setText(DirText(33017, u"Fixed amount"));
    // Sets the account caption, so it has to follow the assignment of targetText_ and
    // withdrawText_.
    BtBorrowClick();

    Settings::CSettingsStorage* settings = GetSettings();
    const int rightWidth = settings->ReadInteger(section_, "RightPanelWidth", 300);
    RestoreDialogGeometry(*this, section_, QSize(600, 480));
    // Splits the width between the sides: a window 700 wide with a saved 300 gives 400 and 300.
    // The lower bound of 1 keeps the left size positive when the saved width exceeds the window,
    // and the splitter then applies its minimum widths.
    RightSplitter->setSizes({std::max(width() - rightWidth, 1), rightWidth});
    localized_ = true;
}

// An id of 0 starts a new loan. Returns true when SaveLoan reports the loan stored; cancelling,
// having no currency at all, or any other save result gives false.
bool TFormEditLoan::Execute(std::uint64_t loanId) {
    Localize();
    if (currencies_.empty()) return false;
    LoadLoan(loanId);
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    // The fields are read after acceptance, so a cancelled window never reaches SaveLoan.
    CollectFields();
    const std::u16string description = ToU16(loanText_) + u": " + ToU16(EdName->text());
    return loansaving::SaveLoan(*db_, working_, description, &storedId_) == loansaving::SaveResult::Stored;
}

// Fills the window from a stored loan or from defaults. An id that finds nothing, or finds an
// entry of another type, is treated as a new loan.
void TFormEditLoan::LoadLoan(std::uint64_t loanId) {
    // Starts from a blank loan, so nothing from an earlier Execute stays in working_.
    working_ = tavix::TLoan();
    const tavix::TBaseEntry* found = loanId != 0 ? db_->FindEntry(loanId, working_.GetTable()) : nullptr;
    // The type code is checked here because the static_cast below does not check it.
    existing_ = found != nullptr && found->header.typeCode == tavix::kTypeLoan;
    if (existing_) {
        // A copy, so edits do not touch the stored entry before SaveLoan. GetStrings runs before
        // the name and comment are read.
        working_ = static_cast<const tavix::TLoan&>(*found);
        working_.GetStrings(*db_);
        EdName->setText(ToQString(working_.name));
        ShowStoredPlainText(*EdComment, working_.comment);
        // The field gets the exact number along with its formatted text, so an amount left alone
        // is saved as it was and not as its rounded display.
        EdAmount->ShowStored(working_.amount,
                             ToQString(db_->FormatAmount(working_.amount, working_.currencyId, false)));
        EdDate->setDate(ToQDate(working_.date));
        EdRepaymentDate->setDate(ToQDate(working_.repaymentDate));
        EdPercent->ShowStored(working_.interestRate, GeneralNumber(working_.interestRate));
        CBPercentType->setCurrentIndex(working_.interestOnce != 0 ? 0 : 1);
        EdPeriod->setValue(working_.period);
        CBFixedPayments->setChecked(working_.fixedPayments != 0);
        CBFixed->setChecked(working_.fixed != 0);
        // setChecked does not fire clicked, so this is called by hand. For a loan that is not
        // fixed it also clears the rate just loaded and returns the type to Once.
        CBFixedClick();
        // The loan's own flag (another owner's) as well as its references keep it from changing.
        if (!loansaving::MayChangeLoan(*db_, working_)) FrameAccessRestrictions1->Lock();
    } else {
        // A new loan starts neither read-only nor hidden, owned by the current user and in the
        // default currency.
        working_.SetAccess(0, 0, db_->currentUser);
        working_.currencyId = db_->defaultCurrency;
    }
    BtBorrow->setChecked(working_.borrowed != 0);
    BtLend->setChecked(working_.borrowed == 0);
    // The currencies come first: CBAccountChange selects among them, and UpdateAmountToPay does
    // nothing while none is selected.
    FillCurrencies();
    FillAccounts();
    FrameAccessRestrictions1->SetState(working_.header.readOnly != 0, working_.header.hidden != 0,
                                       working_.header.owner);
    FrameCategorySelector1->LoadFrom(working_, working_.tags);
    // The pickers and buttons were set by code, which fires none of their user signals, so the
    // dependent captions, enabled states and total are brought up to date here.
    BtBorrowClick();
    CBAccountChange();
    CBPercentTypeChange();
    UpdateAmountToPay();
    // An existing loan shows what it stores, whatever its terms would give now.
    if (existing_)
        if (const tavix::TBaseEntry* again = db_->FindEntry(working_.header.id, working_.GetTable())) {
            // This has to follow the recalculation above, which writes its own result into the
            // same field.
            const double total = static_cast<const tavix::TLoan*>(again)->totalToPay;
            EdTotalAmount->ShowStored(total, ToQString(db_->FormatAmount(total, working_.currencyId, false)));
        }
    // OK stays disabled for an entry that is read-only to this user; CategoriesChanged repeats the
    // check after the tags change.
    FrameAccessRestrictions1->EnableOk(!db_->IsEntryReadOnly(working_));
}

// Passes the currency to select and, for a stored loan, the same currency as the one it already
// uses; a new loan passes 0 there. The list and currencies_ must keep the same order, since
// SelectedCurrency uses the position in both.
void TFormEditLoan::FillCurrencies() {
    FillCurrencyList(*db_, *CBCurrency, currencies_, working_.currencyId,
                     existing_ ? working_.currencyId : 0);
}

// Rebuilds the account list so that item 0 is "none" and item n stands for accounts_[n - 1].
// CBAccountChange and CollectFields rely on this offset.
void TFormEditLoan::FillAccounts() {
    CBAccount->clear();
    CBAccount->addItem(noneText_);
    accounts_.clear();
    // The kept balances are worked out again whenever the store changed, so a loan's opening or
    // a repayment booked on this panel since shows.
    db_->QueryAccounts(accounts_, 0, false, tavix::ADate::Today());
    // Only accounts the user may enter into are offered. A stored loan keeps its own account in
    // the list: when that account is closed to him the window is locked, and it shows the truth.
    std::erase_if(accounts_, [this](const tavix::TAccount& account) {
        const bool own = existing_ && account.header.id == working_.accountId;
        return !own && !loansaving::MayUseAccount(*db_, account.header.id);
    });
    // Remains 0, meaning "none", when the loan has no account or its account is not in the list.
    int chosen = 0;
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        const tavix::TAccount& account = accounts_[i];
        CBAccount->addItem(ToQString(account.name));
        const int index = static_cast<int>(i) + 1;
        // LoanAccountDelegate hands these rows to the base delegate, which draws from data roles;
        // the name is therefore stored both as the item text and under its own role.
        CBAccount->setItemData(index, ToQString(account.name), kAccountNameRole);
        CBAccount->setItemData(index, account.icon, kAccountIconRole);
        // The cleared balance, as the account tree, the Overview and the transaction editor show it.
        CBAccount->setItemData(index,
                               ToQString(db_->FormatAmount(account.clearedBalance, account.currencyId, true)),
                               kAccountBalanceRole);
        if (account.header.id == working_.accountId) chosen = index;
    }
    CBAccount->setCurrentIndex(chosen);
}

// Turns the picker's position into a currency id, and gives 0 when nothing is selected or the
// position lies outside currencies_. It also works while the picker is disabled, as it is when an
// account is chosen.
std::uint64_t TFormEditLoan::SelectedCurrency() const {
    const int index = CBCurrency->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= currencies_.size()) return 0;
    return currencies_[static_cast<std::size_t>(index)].header.id;
}

// Recomputes the amount to pay from the visible fields and writes it into EdTotalAmount, replacing
// whatever stood there.
void TFormEditLoan::UpdateAmountToPay() {
    // While the window is being loaded no currency is chosen yet; loading updates it once more.
    if (CBCurrency->currentIndex() < 0 || db_ == nullptr) return;
    loanmath::TLoanTerms terms;
    terms.amount = ParseAmount(ToU16(EdAmount->text()), 0);
    terms.ratePercent = ParseAmount(ToU16(EdPercent->text()), 0);
    terms.once = CBPercentType->currentIndex() == 0;
    terms.annuity = CBFixedPayments->isChecked();
    // While the user has emptied the box, value() would still return the last number, so the terms
    // keep their own default for months.
    if (!EdPeriod->cleanText().isEmpty()) terms.months = EdPeriod->value();
    EdTotalAmount->setText(
        ToQString(db_->FormatAmount(loanmath::AmountToPay(terms), SelectedCurrency(), false)));
}

// The period and the annuity choice apply to annual interest. For a single charge they are
// disabled but keep their values, and CollectFields still stores them.
void TFormEditLoan::CBPercentTypeChange() {
    const bool annual = CBPercentType->currentIndex() == 1;
    // The list's type is written out because the pointers are of different widget classes, from
    // which no common type is deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{LbPeriod, EdPeriod, LbMonths, CBFixedPayments})
        control->setEnabled(annual);
    UpdateAmountToPay();
}

// Without a fixed amount there are no terms: the rate is emptied and the type returns to Once,
// which also disables the period. Ticking the box again enables the fields but does not bring the
// old rate back.
void TFormEditLoan::CBFixedClick() {
    const bool fixed = CBFixed->isChecked();
    if (!fixed) {
        EdPercent->clear();
        CBPercentType->setCurrentIndex(0);
        CBPercentTypeChange();
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{EdTotalAmount, LbInterestRate, EdPercent, CBPercentType})
        control->setEnabled(fixed);
}

// A chosen account dictates the loan's currency, so the picker is set to it and disabled; with
// "none" the user picks freely and the current selection stays.
void TFormEditLoan::CBAccountChange() {
    const int index = CBAccount->currentIndex();
    CBCurrency->setEnabled(index <= 0);
    if (index <= 0 || static_cast<std::size_t>(index) > accounts_.size()) return;
    const std::uint64_t currency =
        db_->GetAccountCurrency(accounts_[static_cast<std::size_t>(index) - 1].header.id);
    // The position in currencies_ is also the position in the picker, so the index found can be
    // selected directly.
    for (std::size_t i = 0; i < currencies_.size(); ++i)
        if (currencies_[i].header.id == currency) {
            CBCurrency->setCurrentIndex(static_cast<int>(i));
            return;
        }
    // An account in a currency the pickers no longer show: the loan still counts in it.
    std::vector<tavix::TCurrency> offered = OfferedCurrencies(*db_, currency);
    // The currency is expected as the last entry of the offered list. If it is not there, the
    // selection stays as it was.
    if (offered.empty() || offered.back().header.id != currency) return;
    // The vector and the picker grow together to keep their positions equal: with three
    // currencies, the new one gets index 3 in both. The name is read from currencies_ because the
    // entry in offered has been moved from.
    currencies_.push_back(std::move(offered.back()));
    CBCurrency->addItem(OfferedCurrencyName(*db_, currencies_.back()));
    CBCurrency->setCurrentIndex(CBCurrency->count() - 1);
}

// Borrowed money arrives in an account and lent money leaves one, so the caption of the account
// row changes with the direction.
void TFormEditLoan::BtBorrowClick() {
    LbAccount->setText(BtBorrow->isChecked() ? targetText_ : withdrawText_);
}

// Flips the flag and does not read the button, because done() calls this too when it needs the
// panel open. UpdateRightPanel then makes the button match.
void TFormEditLoan::BtExSettingsClick() {
    rightPanelShown_ = !rightPanelShown_;
    UpdateRightPanel();
}

void TFormEditLoan::UpdateRightPanel() {
    SettingsPanel->setVisible(rightPanelShown_);
    BtExSettings->setChecked(rightPanelShown_);
    FitWidthToFields();
}

void TFormEditLoan::FitWidthToFields() {
    // The fields keep the width that shows their texts whole (a long date's day and month names,
    // the captions); the window grows for the right panel rather than cut them.
    FitLongestDate(*EdDate);
    // Both date fields are fitted before the left panel's size hint is read, since the hint
    // depends on their widths.
    FitLongestDate(*EdRepaymentDate);
    const int left = std::max(kRightPanelMinimum, LeftPanel->minimumSizeHint().width());
    LeftPanel->setMinimumWidth(left);
    // With left at 340, a handle of 5 and the settings at 280 the window needs 625; with the panel
    // hidden the 340 falls below kMinimumWidth and 600 applies.
    const int needed =
        left + (rightPanelShown_ ? RightSplitter->handleWidth() + SettingsPanel->minimumWidth() : 0);
    setMinimumWidth(std::max(kMinimumWidth, needed));
}

// Keeps one panel open at a time: tag 0 opens the categories and collapses the terms, tag 1 does
// the reverse. The height is set first, as the selector's content may have changed while
// collapsed.
void TFormEditLoan::CategoriesPanelExpand(int tag) {
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
    CategoriesPanel->SetCollapsed(tag != 0);
    PercentPanel->SetCollapsed(tag != 1);
}

// Runs on a Relayout message. The tags go into working_ first, so that the read-only check judges
// the current choice and not the loaded one.
void TFormEditLoan::CategoriesChanged() {
    FrameCategorySelector1->StoreTo(working_, working_.tags);
    FrameAccessRestrictions1->EnableOk(!db_->IsEntryReadOnly(working_));
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
}

// Copies the fields into working_ for saving. By then done() has turned away unreadable figures
// and newly entered negative ones.
void TFormEditLoan::CollectFields() {
    working_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0,
                       FrameAccessRestrictions1->Hidden() ? 1 : 0, FrameAccessRestrictions1->Owner());
    FrameCategorySelector1->StoreTo(working_, working_.tags);
    working_.borrowed = BtBorrow->isChecked() ? 1 : 0;
    working_.name = ToU16(EdName->text());
    working_.comment = StoredPlainTextOf(*EdComment);
    // KeptValue is the counterpart of ShowStored in LoadLoan; both are needed for an unedited
    // figure to survive the round trip.
    working_.amount = EdAmount->KeptValue();
    working_.fixed = CBFixed->isChecked() ? 1 : 0;
    // Without fixed terms the total is the amount itself: a loan of 1000 is stored with 1000 to
    // pay, whatever the disabled field shows.
    working_.totalToPay = working_.fixed != 0 ? EdTotalAmount->KeptValue() : working_.amount;
    working_.date = FromQDate(EdDate->date());
    working_.repaymentDate = FromQDate(EdRepaymentDate->date());
    working_.currencyId = SelectedCurrency();
    const int account = CBAccount->currentIndex();
    // Item 0 and an empty selection store 0 for no account; item 2 stores the id of accounts_[1].
    working_.accountId = account >= 1 && static_cast<std::size_t>(account) <= accounts_.size()
                             ? accounts_[static_cast<std::size_t>(account) - 1].header.id
                             : 0;
    working_.interestRate = EdPercent->KeptValue();
    working_.interestOnce = CBPercentType->currentIndex() == 0 ? 1 : 0;
    working_.period = EdPeriod->value();
    working_.fixedPayments = CBFixedPayments->isChecked() ? 1 : 0;
    // A new loan reaches SaveLoan with id 0; a stored one keeps the id copied in LoadLoan.
    if (!existing_) working_.header.id = 0;
}

void TFormEditLoan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Restores whether the right panel was open, hidden by default, and starts with the categories
// expanded and the terms collapsed.
void TFormEditLoan::FormShow() {
    rightPanelShown_ = GetSettings()->ReadInteger(section_, "RightPanelVisible", 0) == 1;
    UpdateRightPanel();
    CategoriesPanel->SetClientHeight(FrameCategorySelector1->GetPreferredHeight());
    CategoriesPanel->SetCollapsed(false);
    PercentPanel->SetCollapsed(true);
    LeftPanel->setFocus();
}

// The first figure the user gave below 0, or null. Borrow or Lend says which way the money goes;
// a minus would turn the loan round unseen: a Borrow whose opening booking takes the money out of
// the account and reads as repaid at once. A stored figure left alone goes back as it came; an
// amount to pay worked out from a negative amount points at the amount, the figure to correct.
TAmountEdit* TFormEditLoan::NegativeFigure() const {
    // A disabled total is skipped, as CollectFields does not use it then. If a stored amount of
    // -500 is left alone and a new rate makes the total negative, the total is the field that
    // fails but EdAmount is returned.
    for (TAmountEdit* field : {EdAmount, EdTotalAmount})
        if (field->isEnabled() && !field->Untouched() && field->Value() < 0)
            return field == EdTotalAmount && EdAmount->Value() < 0 ? EdAmount : field;
    return nullptr;
}

// Accepting and cancelling both end here. Returning without calling QDialog::done keeps the window
// open, which is how a bad figure is refused; cancelling skips the checks.
void TFormEditLoan::done(int result) {
    if (result == QDialog::Accepted) {
        // Unreadable text is looked for first, because testing a figure's sign makes sense once it
        // can be read as a number.
        TAmountEdit* unreadable = FirstUnreadableAmount({EdAmount, EdTotalAmount, EdPercent});
        if (TAmountEdit* field = unreadable != nullptr ? unreadable : NegativeFigure()) {
            // The terms' fields lie in the right panel: shown, so that the caret is seen.
            if (field != EdAmount) {
                // BtExSettingsClick toggles, so it is called just when the panel is hidden;
                // otherwise it would close it.
                if (!rightPanelShown_) BtExSettingsClick();
                PercentPanel->SetCollapsed(false);
            }
            if (unreadable != nullptr) {
                RefuseUnreadableAmount(*this, *field);
            } else {
                // The focus is set before the message, so the caret is in the field to correct
                // when the box closes.
                field->setFocus();
                ShowWarningBox(this, QStringLiteral("A loan's amount is not negative: Borrow or Lend says "
                                                    "which way the money goes. Correct the amount."));
            }
            return;
        }
    }
    // The layout is stored on either result, and before QDialog::done hides the window.
    FormClose();
    QDialog::done(result);
}

// Stores the geometry and panel state under section_, the same section that Localize and FormShow
// read back.
void TFormEditLoan::FormClose() {
    StoreDialogGeometry(*this, section_);
    Settings::CSettingsStorage* settings = GetSettings();
    // A hidden panel keeps the width it had when last shown.
    if (rightPanelShown_) settings->WriteInteger(section_, "RightPanelWidth", SettingsPanel->width());
    // FormShow treats 1 as open and any other value as hidden.
    settings->WriteInteger(section_, "RightPanelVisible", rightPanelShown_ ? 1 : 0);
}
