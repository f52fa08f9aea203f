/*
 * Shows one transaction for editing and reads the edited values back. Initialize has to run first
 * with a data base at hand; ReadTransaction then fills the fields, and WriteTransaction collects
 * them, putting back stored figures the user left alone. An edit of a figure goes through
 * AmountChange to arithmetic_, which names one field to rewrite, while recalculating_ keeps such
 * writes from counting as edits. Typing in the description starts a delayed search on another
 * thread, whose answer opens a menu if its request number is still the current one. The owner
 * window learns of changes by posted messages.
 */
#include "TransactionBasicSettingsFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>

#include <cmath>

#include "AccountItemDrawing.h"
#include "AmountEdit.h"
#include "DataBase.h"
#include "DateField.h"
#include "FrameTexts.h"
#include "ImageList.h"
#include "ListItemDrawing.h"
#include "SelectAllOnFocus.h"
#include "StoredPlainText.h"
#include "SuggestionThreads.h"
#include "SymbolicIcons.h"
#include "TransactionEditorRules.h"
#include "TypeThroughMenu.h"

namespace {

// The stored date is a count of days from 1 January 1970: 0 is that day itself and 31 is 1
// February 1970.
QDate ToQDate(tavix::ADate date) {
    return QDate(1970, 1, 1).addDays(date.count);
}
// The reverse of ToQDate. An invalid QDate gives a distance of 0 and so becomes 1 January 1970.
tavix::ADate FromQDate(const QDate& date) {
    return tavix::ADate{static_cast<int32_t>(QDate(1970, 1, 1).daysTo(date))};
}

constexpr int kAccountItemHeight = 26;

// Asks the settings on each call, and the result may be null: AddAccountItem and Initialize both
// check before using it. The account delegates are handed this function, not the list itself.
const ImageList* AccountIcons() {
    return static_cast<const ImageList*>(GetSettings()->CategoriesIcons24);
}

// Menus draw item icons at the style's small icon size; the suggestion menu shows the category
// icons at the size of their list instead of shrinking them.
class MenuIconSizeStyle final : public QProxyStyle {
public:
    // A proxy style takes ownership of its base style, so a second style of the same name is
    // created for it; handing over the application's own would let this menu's style delete it.
    explicit MenuIconSizeStyle(int size)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), size_(size) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return size_;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int size_;
};

// One icon per transaction status: uncleared, cleared, reconciled.
QIcon StatusIcon(int status) {
    // The order is that of the status values 0 to 2, and the index is used unchecked, so a further
    // status needs a name here as well.
    static const char* const names[] = {"checkbox-symbolic", "checkbox-checked-symbolic",
                                        "changes-prevent-symbolic"};
    return SymbolicIcon(QLatin1String(names[status]));
}

// Draws two bars. The lower one reaches x = 13 like the upper one when the price rows are shown,
// and stops at x = 8 when they are not.
QIcon ToggleIcon(bool on) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(on ? QColor(40, 110, 200) : QColor(120, 120, 120), 2));
    painter.drawLine(3, 5, 13, 5);
    painter.drawLine(3, 11, on ? 13 : 8, 11);
    return QIcon(picture);
}

// A past description shows its category at the right, as a menu shows a shortcut: the same text
// met under several categories then gives lines the user can tell apart.
QString SuggestionCaption(const SuggestionItem& line) {
    const QString text = LiteralMenuCaption(ToQString(line.Text));
    // Lines of another type, and descriptions without a category, stay in one column. A
    // description "Lunch" under "Food" becomes "Lunch", a tab and "Food", and the menu sets what
    // follows the tab at the right edge.
    if (line.ItemType != kSuggestionDescription || line.CategoryName.empty()) return text;
    return text + QLatin1Char('\t') + LiteralMenuCaption(ToQString(line.CategoryName));
}

QIcon DescriptionIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(90, 90, 90));
    painter.setPen(Qt::NoPen);
    const QPoint arrow[] = {{4, 6}, {12, 6}, {8, 11}};
    painter.drawPolygon(arrow, 3);
    return QIcon(picture);
}

// Accepts Return and the keypad's Enter. The keypad modifier is masked out because it comes with
// the keypad key by itself, while Ctrl, Shift or Alt make it another key. The type is tested first
// since the cast holds for key events alone.
bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// Builds the rows from top to bottom, then the suggestion parts, and makes the connections last,
// so that setting up the fields sets off no recalculation or search. The data base may be null
// here; Initialize then fetches one.
TTransactionBasicSettingsFrame::TTransactionBasicSettingsFrame(QWidget* parent, TDataBase* dataBase)
    : QWidget(parent), dataBase_(dataBase) {
    setObjectName(QStringLiteral("TTransactionBasicSettingsFrame"));
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setHorizontalSpacing(8);
    int row = 0;
    auto label = [&](const QString& name, const QString& text) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName(name);
        widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return widget;
    };
    // Puts a caption and its field on the current row and moves on to the next. Rows laid out
    // without it have to advance the counter themselves.
    auto place = [&](QLabel* left, QWidget* right) {
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        ++row;
    };
    edDescription_ = new QLineEdit(this);
    edDescription_->setObjectName(QStringLiteral("EdDescription"));
    QAction* descriptionButton = edDescription_->addAction(DescriptionIcon(), QLineEdit::TrailingPosition);
    descriptionButton->setObjectName(QStringLiteral("DescriptionButton"));
    place(label(QStringLiteral("LbDescription"), QStringLiteral("Description")), edDescription_);
    edDate_ = new TDateField(this);
    edDate_->setObjectName(QStringLiteral("EdDate"));
    edDate_->setCalendarPopup(true);
    edDate_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    lbDate_ = label(QStringLiteral("LbDate"), QStringLiteral("Date"));
    place(lbDate_, edDate_);
    grid->setRowMinimumHeight(row++, 12);
    lbAccount_ = label(QStringLiteral("LbAccount"), QStringLiteral("Withdraw from"));
    cbAccount_ = new QComboBox(this);
    cbAccount_->setObjectName(QStringLiteral("CBAccount"));
    cbAccount_->setItemDelegate(new TAccountItemDelegate(kAccountItemHeight, &AccountIcons, cbAccount_));
    place(lbAccount_, cbAccount_);

    pricePanel_ = new QWidget(this);
    pricePanel_->setObjectName(QStringLiteral("PricePanel"));
    auto* priceGrid = new QGridLayout(pricePanel_);
    priceGrid->setContentsMargins(0, 0, 0, 0);
    priceGrid->setColumnStretch(0, 2);
    priceGrid->setColumnStretch(1, 3);
    priceGrid->setHorizontalSpacing(8);
    lbPrice_ = label(QStringLiteral("LbPrice"), QStringLiteral("Price"));
    // The helper makes the label a child of the frame; it belongs to the panel, so that hiding the
    // panel hides the caption with its field.
    lbPrice_->setParent(pricePanel_);
    edPrice_ = new TAmountEdit(pricePanel_);
    edPrice_->setObjectName(QStringLiteral("EdPrice"));
    lbQuantity_ = label(QStringLiteral("LbQuantity"), QStringLiteral("Quantity"));
    lbQuantity_->setParent(pricePanel_);
    edQuantity_ = new TAmountEdit(pricePanel_);
    edQuantity_->setObjectName(QStringLiteral("EdQuantity"));
    priceGrid->addWidget(lbPrice_, 0, 0);
    priceGrid->addWidget(edPrice_, 0, 1);
    priceGrid->addWidget(lbQuantity_, 1, 0);
    priceGrid->addWidget(edQuantity_, 1, 1);
    // The panel spans both columns, and its inner grid repeats their 2 to 3 stretch and spacing so
    // that its fields line up with the rows around it.
    grid->addWidget(pricePanel_, row++, 0, 1, 2);

    edAmount_ = new TAmountEdit(this);
    edAmount_->setObjectName(QStringLiteral("EdAmount"));
    priceToggle_ = edAmount_->addAction(ToggleIcon(false), QLineEdit::LeadingPosition);
    priceToggle_->setObjectName(QStringLiteral("PriceToggle"));
    place(label(QStringLiteral("LbAmount"), QStringLiteral("Amount")), edAmount_);
    // A minus turns an expense into money in and an income into money out; the register shows
    // such an entry with the sign of the money, so the typist is told here, where he types it.
    lbSignNote_ = new QLabel(this);
    lbSignNote_->setObjectName(QStringLiteral("LbSignNote"));
    lbSignNote_->setWordWrap(true);
    // The hidden note keeps its space, so the rows below stay put when a minus is typed or
    // deleted.
    QSizePolicy keepNote = lbSignNote_->sizePolicy();
    keepNote.setRetainSizeWhenHidden(true);
    lbSignNote_->setSizePolicy(keepNote);
    lbSignNote_->hide();
    grid->addWidget(lbSignNote_, row++, 1);
    edTax_ = new TAmountEdit(this);
    edTax_->setObjectName(QStringLiteral("EdTax"));
    place(label(QStringLiteral("LbTax"), QStringLiteral("Tax/Discount")), edTax_);
    lbTargetAccount_ = label(QStringLiteral("LbTargetAccount"), QStringLiteral("Target account"));
    cbTargetAccount_ = new QComboBox(this);
    cbTargetAccount_->setObjectName(QStringLiteral("CBTargetAccount"));
    cbTargetAccount_->setItemDelegate(
        new TAccountItemDelegate(kAccountItemHeight, &AccountIcons, cbTargetAccount_));
    // The row keeps its place while empty, so the rows below do not jump with the kind.
    QSizePolicy keep = cbTargetAccount_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cbTargetAccount_->setSizePolicy(keep);
    place(lbTargetAccount_, cbTargetAccount_);
    grid->setRowMinimumHeight(row++, 12);
    cbStatus_ = new QComboBox(this);
    cbStatus_->setObjectName(QStringLiteral("CBStatus"));
    // Runs along with the texts, so the first text gets the icon of status 0 and the row number of
    // the list equals the status that WriteTransaction stores.
    int status = 0;
    for (const QString& text :
         {QStringLiteral("Uncleared"), QStringLiteral("Cleared"), QStringLiteral("Reconciled")})
        cbStatus_->addItem(StatusIcon(status++), text);
    place(label(QStringLiteral("LbStatus"), QStringLiteral("Transaction status")), cbStatus_);
    edComment_ = new QPlainTextEdit(this);
    edComment_->setObjectName(QStringLiteral("EdComment"));
    // Tab leaves the comment like every other field; Ctrl+Tab types a tab (see eventFilter).
    edComment_->setTabChangesFocus(true);
    edComment_->installEventFilter(this);
    QLabel* lbComment = label(QStringLiteral("LbComment"), QStringLiteral("Comment"));
    lbComment->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(lbComment, row, 0);
    grid->addWidget(edComment_, row, 1);
    grid->setRowStretch(row, 1);

    quickExpensesMenu_ = new QMenu(this);
    quickExpensesMenu_->setObjectName(QStringLiteral("QuickExpensesMenu"));
    // The wish for the whole list, set by the "..." line, lasts until the menu hides; later
    // requests are limited again.
    connect(quickExpensesMenu_, &QMenu::aboutToHide, this, [this] { showAllSuggestions_ = false; });
    // The menu opens while the user types; a further letter goes on into the description.
    LetTypingPassThrough(*quickExpensesMenu_, *edDescription_);
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    // The timer is not restarted by further keys, see the textChanged connection: a search goes
    // out 200 ms after the first change, with the text as it then stands, so steady typing does
    // not hold it back.
    searchTimer_->setInterval(200);
    // A child: the answer of a search still running when the frame goes is never shown.
    search_ = new TSuggestionSearch(
        [this](int32_t number, const std::vector<SuggestionItem>& results) {
            ShowSuggestions(number, results);
        },
        this);

    for (TAmountEdit* field : {edPrice_, edQuantity_, edAmount_, edTax_}) {
        // Price is 0, quantity 1, and amount and tax share 2. Recalculate casts the tag to
        // TAmountArithmetic::Field, so these numbers have to agree with that enumeration; an edit
        // of the tax is handled as one of the amount.
        const int tag = field == edPrice_ ? 0 : (field == edQuantity_ ? 1 : 2);
        connect(field, &QLineEdit::textChanged, this, [this, tag] { AmountChange(tag); });
        SelectAllOnFocus(*field);
    }
    // Clearing and refilling the lists changes their index too. ReadTransaction raises
    // recalculating_ meanwhile, so that AccountChanged does not act on half-filled lists.
    connect(cbAccount_, &QComboBox::currentIndexChanged, this, [this] {
        if (!recalculating_) AccountChanged();
    });
    connect(cbTargetAccount_, &QComboBox::currentIndexChanged, this, [this] {
        if (!recalculating_) AccountChanged();
    });
    connect(priceToggle_, &QAction::triggered, this, &TTransactionBasicSettingsFrame::TogglePrice);
    // Text set by ReadTransaction under recalculating_ starts no search, and neither does clearing
    // the field.
    connect(edDescription_, &QLineEdit::textChanged, this, [this] {
        if (!edDescription_->text().isEmpty() && !recalculating_ && !searchTimer_->isActive())
            searchTimer_->start();
    });
    // This signal comes from the user's editing and not from setText, so Enter looks for a line to
    // take only after he has typed, not after a stored description was loaded.
    connect(edDescription_, &QLineEdit::textEdited, this, [this] { unanswered_ = true; });
    // The text may have been deleted while the timer ran. An empty search would bring up the list
    // that the button and the Down key ask for.
    connect(searchTimer_, &QTimer::timeout, this, [this] {
        if (!edDescription_->text().isEmpty()) RequestSuggestions(edDescription_->text());
    });
    // The list opens under the description only while it has the focus.
    connect(descriptionButton, &QAction::triggered, this, [this] {
        // Has to come before the answer arrives, since ShowSuggestions drops an answer while the
        // description lacks the focus.
        edDescription_->setFocus(Qt::OtherFocusReason);
        RequestSuggestions(QString());
    });
    edDescription_->installEventFilter(this);
    // After the filter that lets typing pass, so that this one sees Enter first.
    quickExpensesMenu_->installEventFilter(this);
    UpdateLayout();
}

TTransactionBasicSettingsFrame::~TTransactionBasicSettingsFrame() = default;

// May run again: each call starts a fresh load of the suggestion lists and sets the captions anew.
// Without a data base the captions are still set, but initialized_ is not raised, and
// ReadTransaction then does nothing.
void TTransactionBasicSettingsFrame::Initialize(const WindowHandle& owner) {
    if (!dataBase_) dataBase_ = GetDataBase();
    // The worker builds the lists from copies; the live data base stays on this thread.
    if (dataBase_)
        SuggestionThreads::StartLoad(std::make_shared<const HistorySnapshot>(TakeHistorySnapshot(*dataBase_)),
                                     nullptr);
    // These captions are kept in members because SetKind swaps them between labels: the quantity
    // field is captioned as the exchange rate for a transfer, and the price field as an amount.
    rateCaption_ = FrameText(2033, u"Exchange rate");
    quantityCaption_ = FrameText(2034, u"Quantity");
    priceCaption_ = FrameText(2031, u"Price");
    amountCaption_ = FrameText(2032, u"Amount");
    withdrawCaption_ = FrameText(2001, u"Withdraw from");
    targetCaption_ = FrameText(2006, u"Target account");
    lbAccount_->setText(withdrawCaption_);
    lbTargetAccount_->setText(targetCaption_);
    // A caption whose label a layout left out is passed over.
    const auto setCaption = [this](const QString& label, const QString& text) {
        if (auto* caption = findChild<QLabel*>(label)) caption->setText(text);
    };
    setCaption(QStringLiteral("LbTax"), FrameText(425, u"Tax/Discount"));
    setCaption(QStringLiteral("LbAmount"), amountCaption_);
    lbQuantity_->setText(quantityCaption_);
    lbPrice_->setText(priceCaption_);
    setCaption(QStringLiteral("LbComment"), FrameText(2008, u"Comment"));
    lbDate_->setText(FrameText(2010, u"Date"));
    setCaption(QStringLiteral("LbDescription"), FrameText(2014, u"Description"));
    setCaption(QStringLiteral("LbStatus"), FrameText(2065, u"Transaction status"));
    cbStatus_->setItemText(0, FrameText(2066, u"Uncleared"));
    cbStatus_->setItemText(1, FrameText(2050, u"Cleared"));
    cbStatus_->setItemText(2, FrameText(2067, u"Reconciled"));
    owner_ = owner;
    menuIcons_ = AccountIcons();
    // Done once, so a second Initialize does not stack up another style. While the list is missing
    // or has no height the flag stays down, and a later call can still do it.
    if (menuIcons_ && menuIcons_->Height() > 0 && !menuIconsSized_) {
        auto* style = new MenuIconSizeStyle(menuIcons_->Height());
        style->setParent(quickExpensesMenu_); // the menu does not own its style
        quickExpensesMenu_->setStyle(style);
        menuIconsSized_ = true;
    }
    if (!dataBase_) return;
    // The price rows start open when 1 is stored; 0, a missing entry or another number leaves them
    // closed.
    arithmetic_.priceVisible = GetSettings()->ReadInteger("Transaction", "PriceVisible", 0) == 1;
    UpdateLayout();
    initialized_ = true;
}

// Carries the message number alone. Whatever the owner needs besides, such as the id of the chosen
// suggestion, has to be stored in the frame before the call.
void TTransactionBasicSettingsFrame::Post(unsigned message) {
    PostWindowMessage(owner_, message);
}

// Both lists hold the same accounts in the same order as accounts_, so a row number serves as its
// index. With no row selected the index is -1 and the result 0, which stands for no account.
std::uint64_t TTransactionBasicSettingsFrame::SelectedAccount(const QComboBox* list) const {
    const int index = list->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return 0;
    return accounts_[static_cast<size_t>(index)].header.id;
}

// Looks up the row as SelectedAccount does, and gives 0 for an empty selection; AccountChanged
// compares these values.
std::uint64_t TTransactionBasicSettingsFrame::CurrencyOf(const QComboBox* list) const {
    const int index = list->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= accounts_.size()) return 0;
    return accounts_[static_cast<size_t>(index)].currencyId;
}

QString TTransactionBasicSettingsFrame::Amount(double value, std::uint64_t currency) const {
    return dataBase_ ? ToQString(dataBase_->FormatAmount(value, currency, false)) : FormatGeneral(value);
}

// The amount field holds the received side of a transfer, so it is written in the target account's
// currency. For the other kinds the first list names the one account involved.
std::uint64_t TTransactionBasicSettingsFrame::AmountCurrency() const {
    return CurrencyOf(kind_ == 2 ? cbTargetAccount_ : cbAccount_);
}

// Setting a text again would move the cursor, drop the selection and clear the undo history even
// if nothing differs, so an equal text is left alone.
void TTransactionBasicSettingsFrame::SetFieldText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// Appends to accounts_ and to both lists together; adding to one of them alone would shift the
// rows against SelectedAccount and CurrencyOf. The item text joins name and balance, as in "Cash
// 50.00", while the data roles keep the two apart for drawing. A nameless account gets no balance.
void TTransactionBasicSettingsFrame::AddAccountItem(const tavix::TAccount& account) {
    accounts_.push_back(account);
    const QString name = ToQString(account.name);
    QString balance;
    if (dataBase_ && !name.isEmpty())
        // The cleared balance, as the account tree and the Overview show it.
        balance = ToQString(dataBase_->FormatAmount(account.clearedBalance, account.currencyId, true));
    const QString text = balance.isEmpty() ? name : name + QStringLiteral("   ") + balance;
    // A nameless item stands for an account hidden from the user: its icon would tell it apart.
    const int icon = name.isEmpty() ? -1 : account.icon;
    const ImageList* icons = AccountIcons();
    for (QComboBox* list : {cbAccount_, cbTargetAccount_}) {
        list->addItem(icons != nullptr ? icons->Icon(icon) : QIcon(), text);
        const int row = list->count() - 1;
        list->setItemData(row, name, kAccountNameRole);
        list->setItemData(row, icon, kAccountIconRole);
        list->setItemData(row, balance, kAccountBalanceRole);
    }
}

// Kind 0 takes money out of the account in the first list, 1 pays into that same list's account,
// and 2 moves money from the first list's account to the second's. For a transfer the price field
// carries the amount withdrawn, the quantity field the rate and the amount field the amount
// received.
void TTransactionBasicSettingsFrame::SetKind(int kind) {
    kind_ = kind;
    arithmetic_.kind = static_cast<TAmountArithmetic::Kind>(kind);
    lbAccount_->setText(kind == 1 ? targetCaption_ : withdrawCaption_);
    cbTargetAccount_->setVisible(kind == 2);
    lbTargetAccount_->setVisible(kind == 2);
    lbQuantity_->setText(kind == 2 ? rateCaption_ : quantityCaption_);
    edQuantity_->SetNeverNegative(kind == 2); // the rate of a transfer
    lbPrice_->setText(kind == 2 ? amountCaption_ : priceCaption_);
    UpdateLayout();
    // Follows the new kind_, which decides whether the two currencies are compared at all. The
    // sign note comes last because the rate written here can change the amounts it judges.
    AccountChanged();
    UpdateSignNote();
}

// Fits the rate to the chosen accounts. In a transfer within one currency the rate is 1, and rate
// and withdrawn amount are closed to input; otherwise they are opened and the rate is taken from
// the data base. Two empty selections both give currency 0 and count as equal.
void TTransactionBasicSettingsFrame::AccountChanged() {
    const std::uint64_t from = CurrencyOf(cbAccount_);
    const std::uint64_t to = CurrencyOf(cbTargetAccount_);
    const bool sameCurrency = kind_ == 2 && from == to;
    if (sameCurrency) {
        SetFieldText(edQuantity_, FormatGeneral(1));
        edQuantity_->setToolTip(QString());
    }
    for (TAmountEdit* field : {edQuantity_, edPrice_}) {
        field->setEnabled(!sameCurrency);
        field->CalculatorButton()->setEnabled(!sameCurrency);
    }
    // Stands before the new rate is written: that write runs Recalculate through textChanged, and
    // arithmetic_ then already knows that the rate is open.
    arithmetic_.rateDisabled = sameCurrency;
    if (!sameCurrency) {
        if (kind_ == 2 && dataBase_) {
            // The field shows the rate from source to target and the tool tip the one in the other
            // direction, for instance 1.25 with a tip of 0.8.
            SetFieldText(edQuantity_, FormatGeneral(static_cast<double>(dataBase_->GetExRate(from, to))));
            edQuantity_->setToolTip(FormatGeneral(static_cast<double>(dataBase_->GetExRate(to, from))));
        } else {
            edQuantity_->setToolTip(QString());
        }
    }
    Post(FrameMessage::AccountChanged);
}

// A transfer needs the panel for its withdrawn amount and rate, so the panel shows whatever the
// user's setting is, and the button that would fold it away is hidden.
void TTransactionBasicSettingsFrame::UpdateLayout() {
    pricePanel_->setVisible(arithmetic_.priceVisible || kind_ == 2);
    priceToggle_->setVisible(kind_ != 2);
    priceToggle_->setIcon(ToggleIcon(arithmetic_.priceVisible));
}

// Applies the layout at once instead of waiting for the event loop to get to it.
void TTransactionBasicSettingsFrame::Relayout() {
    if (layout()) layout()->activate();
}

// The choice is written to the settings here and nowhere else in the frame. ReadTransaction may
// open the rows for an entry that needs them without changing what is stored.
void TTransactionBasicSettingsFrame::TogglePrice() {
    arithmetic_.priceVisible = !arithmetic_.priceVisible;
    UpdateLayout();
    Relayout();
    GetSettings()->WriteInteger("Transaction", "PriceVisible", arithmetic_.priceVisible ? 1 : 0);
    if (kind_ == 2) return;
    // The amount is rewritten because the tax counts differently once the rows open or close, not
    // because the user typed it, so no other field may be recalculated from it. The owner is still
    // told, as applyingAmount_ stays down.
    recalculating_ = true;
    SetFieldText(edAmount_, Amount(arithmetic_.netAmount + (arithmetic_.priceVisible ? 0 : arithmetic_.tax),
                                   CurrencyOf(cbAccount_)));
    recalculating_ = false;
    UpdateSignNote();
}

// Runs after each change of one of the four figures, by the user or by code. applyingAmount_ stops
// SetAmount from reporting the owner's own figure back to it, and recalculating_ stops the field
// that Recalculate writes from starting another round.
void TTransactionBasicSettingsFrame::AmountChange(int tag) {
    if (tag == 2 && !applyingAmount_) Post(FrameMessage::AmountChanged);
    if (!recalculating_) Recalculate(tag);
    UpdateSignNote();
}

// Judges the amount that would be saved, tax included. With the price rows open, -20 and a tax of
// 5 give -15 and the note shows; -3 and a tax of 5 give 2 and it does not. Transfers get no note,
// as their typed amounts lose their sign.
void TTransactionBasicSettingsFrame::UpdateSignNote() {
    QString note;
    if (kind_ == 0 && GetWithdrawAmount() < 0)
        note = QStringLiteral("Money in: a negative expense is booked as a refund.");
    else if (kind_ == 1 && GetTargetAmount() < 0)
        note = QStringLiteral("Money out: a negative income lowers the balance.");
    lbSignNote_->setText(note);
    lbSignNote_->setVisible(!note.isEmpty());
}

// Hands all four shown values to arithmetic_ together with the field just edited, and writes the
// single change it returns. The flag stays up during that write, since the field's textChanged
// leads back to AmountChange.
void TTransactionBasicSettingsFrame::Recalculate(int tag) {
    recalculating_ = true;
    TAmountArithmetic::Shown shown;
    shown.price = edPrice_->Value();
    shown.quantity = edQuantity_->Value();
    shown.amount = edAmount_->Value();
    shown.tax = edTax_->Value();
    const TAmountArithmetic::Change change =
        arithmetic_.Recalculate(static_cast<TAmountArithmetic::Field>(tag), shown);
    switch (change.field) {
    case TAmountArithmetic::kQuantity:
        SetFieldText(edQuantity_, FormatGeneral(change.value));
        // The tip belongs to the value just written. Without a hint it is cleared, or the tip of
        // an earlier rate would remain beside the new one.
        edQuantity_->setToolTip(change.hint ? FormatGeneral(*change.hint) : QString());
        break;
    case TAmountArithmetic::kAmount:
        // In a transfer this is the received side and takes the target account's currency, whereas
        // the price below takes that of the first list's account.
        SetFieldText(edAmount_, Amount(change.value, AmountCurrency()));
        break;
    default:
        SetFieldText(edPrice_, Amount(change.value, CurrencyOf(cbAccount_)));
        break;
    }
    recalculating_ = false;
}

// Sets the amount from outside without posting AmountChanged. recalculating_ is left down on
// purpose of the figures: the changed text still passes through Recalculate, so price or quantity
// follow it.
void TTransactionBasicSettingsFrame::SetAmount(double amount) {
    applyingAmount_ = true;
    arithmetic_.netAmount = amount;
    SetFieldText(edAmount_, Amount(arithmetic_.AmountFieldFor(amount), CurrencyOf(cbAccount_)));
    applyingAmount_ = false;
}

// Fills the frame in a fixed order: account lists, selection, kind, figures, then the other
// fields. A type of 0 or more sets the kind, and a negative one has it derived from the accounts.
// The flag filled tells that the figures are to fit the chosen accounts instead of showing as
// stored.
void TTransactionBasicSettingsFrame::ReadTransaction(const tavix::TTransaction& t, int type, bool filled) {
    if (!initialized_ || !dataBase_) return;
    // Forgets the figures of the transaction shown before, so that an early return below cannot
    // leave them to be written into another one.
    shown_ = ShownFigures();
    recalculating_ = true;
    cbAccount_->clear();
    cbTargetAccount_->clear();
    accounts_.clear();
    std::vector<tavix::TAccount> listed;
    dataBase_->QueryAccounts(listed, 0, false, tavix::ADate::Today());
    // Accounts whose shown value is 0 are left out unless the setting asks for them. If the
    // transaction itself uses one, appendMissing adds it again.
    if (!GetSettings()->ReadInteger("Accounts", "ShowHiddenAccounts", 0))
        listed.erase(std::remove_if(listed.begin(), listed.end(),
                                    [](const tavix::TAccount& a) { return a.shown == 0; }),
                     listed.end());
    if (listed.empty()) {
        recalculating_ = false;
        return;
    }
    bool hasAccount = false, hasTarget = false;
    for (const tavix::TAccount& account : listed) {
        hasAccount = hasAccount || account.header.id == t.sourceAccount;
        hasTarget = hasTarget || account.header.id == t.targetAccount;
        AddAccountItem(account);
    }
    // Accounts the list leaves out still show; one hidden from the user keeps its id but not its
    // name.
    auto appendMissing = [&](std::uint64_t id) {
        // An id that is gone or belongs to something other than an account adds no row; the
        // selection below then stays empty.
        const tavix::TBaseEntry* entry = dataBase_->FindEntry(id, tavix::kTableGeneral);
        if (!entry || entry->header.typeCode != tavix::kTypeAccount) return;
        // Works on a copy because loading the strings and clearing the name must not alter the
        // entry held by the data base.
        tavix::TAccount copy(static_cast<const tavix::TAccount&>(*entry));
        copy.GetStrings(*dataBase_);
        if (dataBase_->IsAccountHidden(id)) copy.name.clear();
        AddAccountItem(copy);
    };
    if (t.sourceAccount != 0 && !hasAccount) appendMissing(t.sourceAccount);
    // When both sides name the same missing account it is added once, as each item goes into both
    // lists.
    if (t.targetAccount != 0 && !hasTarget && t.targetAccount != t.sourceAccount)
        appendMissing(t.targetAccount);
    cbAccount_->setCurrentIndex(0);
    cbTargetAccount_->setCurrentIndex(0);
    recalculating_ = false;

    const int kind = type >= 0 ? type : TransactionEditor::TypeOfAccounts(t.sourceAccount, t.targetAccount);
    // Opens the price rows if the entry holds figures that closed rows would lose: GetTax and
    // GetQuantity give 0 and 1 while they are closed. A transfer's quantity is not looked at,
    // since its saved value is 1 anyway.
    if (kind == 2) {
        if (t.tax != 0) arithmetic_.priceVisible = true;
    } else {
        if (t.quantity != 1 || t.tax != 0) arithmetic_.priceVisible = true;
    }
    recalculating_ = true;
    // An account that is gone (a schedule keeps the id of an account deleted since) shows empty,
    // so OK asks for one instead of moving the entry to the first account listed.
    auto select = [&](QComboBox* list, std::uint64_t id) {
        // With an id of 0 the first row stays selected, unless a type was given and the lines
        // below empty it.
        if (id != 0) list->setCurrentIndex(-1);
        for (size_t i = 0; i < accounts_.size(); ++i)
            if (accounts_[i].header.id == id) list->setCurrentIndex(static_cast<int>(i));
    };
    // Income has its one account in the first list, so the target account is selected there,
    // matching GetTargetAccount.
    select(cbAccount_, kind == 1 ? t.targetAccount : t.sourceAccount);
    select(cbTargetAccount_, t.targetAccount);
    if (type >= 0) {
        // The side left out shows empty, so OK asks for it instead of taking the first account.
        if (kind != 1 && t.sourceAccount == 0) cbAccount_->setCurrentIndex(-1);
        // The missing target is emptied where it is shown: in the first list for income, in the
        // second for a transfer.
        if (kind != 0 && t.targetAccount == 0)
            (kind == 1 ? cbAccount_ : cbTargetAccount_)->setCurrentIndex(-1);
    }
    recalculating_ = false;
    // Has to come before the figures. It writes the current rate for the chosen accounts and may
    // recalculate from it, which would overwrite stored figures if they were already in place.
    SetKind(kind);

    arithmetic_.tax = t.tax;
    // With the rows open the amount field leaves the tax out: a stored 105 with a tax of 5 shows
    // as 100, and the amount getters add the 5 again on saving.
    const double shownTax = arithmetic_.priceVisible ? t.tax : 0;
    if (kind == 2) {
        arithmetic_.netAmount = t.amountIn;
        SetFieldText(edPrice_, Amount(t.amountOut, CurrencyOf(cbAccount_)));
        SetFieldText(edTax_, Amount(t.tax, CurrencyOf(cbTargetAccount_)));
        SetFieldText(edAmount_, Amount(t.amountIn - shownTax, CurrencyOf(cbTargetAccount_)));
        // The numbers are the tags of the constructor: 0 price, 1 quantity, 2 amount. The order is
        // set after the writes above because each changed text runs Recalculate, and it is this
        // order that the user's first edit should meet.
        arithmetic_.editOrder = {0, 2, 1};
    } else {
        // Income is stored in amountIn and an expense in amountOut. The currency comes from the
        // transaction's own account id, as the list may have no row selected.
        const double stored = kind == 1 ? t.amountIn : t.amountOut;
        const std::uint64_t currency =
            dataBase_->GetAccountCurrency(kind == 1 ? t.targetAccount : t.sourceAccount);
        SetFieldText(edAmount_, Amount(stored - shownTax, currency));
        SetFieldText(edTax_, Amount(t.tax, currency));
        arithmetic_.netAmount = stored;
        SetFieldText(edQuantity_, FormatGeneral(t.quantity));
        edQuantity_->setToolTip(QString());
        // A quantity other than 1 puts the quantity ahead of the price in the order: 12 pieces
        // give 2, 1, 0 and a single one gives 2, 0, 1.
        arithmetic_.editOrder = t.quantity != 1 ? std::vector<int>{2, 1, 0} : std::vector<int>{2, 0, 1};
    }
    // Raised again so that loading the description does not start a search for it.
    recalculating_ = true;
    edDescription_->setText(ToQString(t.description));
    ShowStoredPlainText(*edComment_, t.comment);
    edDate_->setDate(ToQDate(t.date));
    // A status beyond the list shows as the nearest row, so 7 appears as the third one, and
    // WriteTransaction then stores 2.
    cbStatus_->setCurrentIndex(std::clamp<int>(t.status, 0, 2));
    // Not shown in the frame and not written back by it; it goes along with each suggestion
    // request as the category scope.
    categoryId_ = t.category;
    recalculating_ = false;
    UpdateSignNote();
    const bool sourceHidden = kind == 2 && dataBase_->IsAccountHidden(t.sourceAccount);
    const bool targetHidden = kind == 2 && dataBase_->IsAccountHidden(t.targetAccount);
    if (kind == 2 && !filled) {
        // The target amount written last made the withdrawn one anew: between accounts of one
        // currency, a copy of it. Two figures that differ (an account took another currency after
        // the transfer) both show and stay as stored; a fill fits them to the accounts instead.
        recalculating_ = true;
        SetFieldText(edPrice_, Amount(t.amountOut, CurrencyOf(cbAccount_)));
        recalculating_ = false;
    }
    // Called for each transaction, also with both sides open, because that is what lifts the mask
    // left by a hidden transfer shown before.
    MaskHiddenSides(sourceHidden, targetHidden);
    // Only figures of a stored entry or schedule are kept; a new entry takes what its fields show.
    if (t.header.id == 0 && t.scheduleId == 0) return;
    // Taken after the last write, so that the marked texts are those the user first sees. The kind
    // and the state of the price rows are kept too, as the figures mean something else once either
    // changes.
    shown_ = {kind_, arithmetic_.priceVisible, t.amountOut, t.amountIn, t.quantity, t.tax};
    for (TAmountEdit* field : {edPrice_, edQuantity_, edAmount_, edTax_})
        field->MarkShown();
}

void TTransactionBasicSettingsFrame::MaskHiddenSides(bool sourceHidden, bool targetHidden) {
    // A transfer's side in an account hidden from the user shows no amount, nor the rate that with
    // his own amount would tell it. The fields keep their values, so the amounts still add up and
    // the entry is left as it was; the editor is locked for such a transfer.
    const auto mask = [](TAmountEdit* field, bool hidden) {
        field->setEchoMode(hidden ? QLineEdit::NoEcho : QLineEdit::Normal);
        // The calculator, by its button or by an operator key, would show the value.
        field->setReadOnly(hidden);
        // Lifting the mask must not open the calculator of a field that AccountChanged closed for
        // a transfer within one currency, so the field's own state counts as well.
        field->CalculatorButton()->setEnabled(!hidden && field->isEnabled());
    };
    mask(edPrice_, sourceHidden);
    mask(edQuantity_, sourceHidden || targetHidden);
    mask(edAmount_, targetHidden);
    mask(edTax_, targetHidden);
    // FocusAmount uses this to put the cursor into a field whose amount the user can see.
    amountHidden_ = targetHidden;
    // The tip holds the rate in the other direction and would give away what the masked field
    // hides.
    if (sourceHidden || targetHidden) edQuantity_->setToolTip(QString());
}

// Income has no source account; its first list names the target, which GetTargetAccount returns.
std::uint64_t TTransactionBasicSettingsFrame::GetAccount() const {
    return kind_ == 1 ? 0 : SelectedAccount(cbAccount_);
}

std::uint64_t TTransactionBasicSettingsFrame::GetTargetAccount() const {
    if (kind_ == 0) return 0;
    return SelectedAccount(kind_ == 1 ? cbAccount_ : cbTargetAccount_);
}

// A transfer's amount loses its sign, so -50 withdraws 50, while an expense of -50 stays negative
// and is booked as a refund. Income withdraws nothing.
double TTransactionBasicSettingsFrame::GetWithdrawAmount() const {
    if (kind_ == 2) return std::fabs(edPrice_->Value());
    if (kind_ == 0) return edAmount_->Value() + (arithmetic_.priceVisible ? arithmetic_.tax : 0);
    return 0;
}

// For a transfer the sign is dropped before the tax is added: -100 with a tax of 5 gives 105, not
// 95. Income keeps its sign.
double TTransactionBasicSettingsFrame::GetTargetAmount() const {
    const double tax = arithmetic_.priceVisible ? arithmetic_.tax : 0;
    if (kind_ == 1) return edAmount_->Value() + tax;
    if (kind_ == 2) return std::fabs(edAmount_->Value()) + tax;
    return 0;
}

// In a transfer the field holds the exchange rate, which must not be stored as a quantity.
// Otherwise the sign is dropped, so -3 counts as 3.
double TTransactionBasicSettingsFrame::GetQuantity() const {
    if (kind_ == 2 || !arithmetic_.priceVisible) return 1;
    return std::fabs(ReadAmount(edQuantity_->text(), 1));
}

double TTransactionBasicSettingsFrame::GetTax() const {
    return arithmetic_.priceVisible ? arithmetic_.tax : 0;
}

// Overwrites the members that the frame shows and leaves the rest of the transaction, such as its
// category, as the caller passed it. An account list without a selection stores 0.
void TTransactionBasicSettingsFrame::WriteTransaction(tavix::TTransaction& t) {
    t.description = ToU16(edDescription_->text());
    t.comment = StoredPlainTextOf(*edComment_);
    t.date = FromQDate(edDate_->date());
    t.status = static_cast<uint8_t>(std::max(cbStatus_->currentIndex(), 0));
    t.sourceAccount = GetAccount();
    t.targetAccount = GetTargetAccount();
    t.amountOut = GetWithdrawAmount();
    t.amountIn = GetTargetAmount();
    t.quantity = GetQuantity();
    t.tax = GetTax();
    // Has to be last, as it replaces figures computed from the fields just above.
    KeepUntouchedFigures(t);
}

// A field shows a formatted text that can hold fewer digits than the stored number. If 33.3333 is
// displayed as 33.33 and nobody edits it, the stored 33.3333 goes back instead of the text's
// value, so opening and saving an entry does not change it.
void TTransactionBasicSettingsFrame::KeepUntouchedFigures(tavix::TTransaction& t) const {
    // After a change of kind or of the price rows the same field stands for another figure, so the
    // computed values are left as they are.
    if (shown_.kind != kind_ || shown_.priceVisible != arithmetic_.priceVisible) return;
    const bool price = edPrice_->Untouched();
    const bool quantity = edQuantity_->Untouched();
    const bool tax = edTax_->Untouched();
    // The tax counts into the amount only while the price rows show.
    const bool amount = edAmount_->Untouched() && (tax || !arithmetic_.priceVisible);
    // If just the tax of an expense was edited, amount is false and the new sum from
    // GetWithdrawAmount stands, because the old total contained the old tax.
    if (kind_ == 0 && amount) t.amountOut = shown_.amountOut;
    if (kind_ == 1 && amount) t.amountIn = shown_.amountIn;
    if (kind_ == 2) {
        if (price) t.amountOut = shown_.amountOut;
        if (amount) t.amountIn = shown_.amountIn;
    }
    // With the rows closed the 0 and 1 from GetTax and GetQuantity stand. A transfer keeps its
    // quantity of 1 even when the rate was not touched.
    if (arithmetic_.priceVisible) {
        if (tax) t.tax = shown_.tax;
        if (kind_ != 2 && quantity) t.quantity = shown_.quantity;
    }
}

void TTransactionBasicSettingsFrame::SetDateEnabled(bool enabled) {
    edDate_->setEnabled(enabled);
}
bool TTransactionBasicSettingsFrame::IsDateEnabled() const {
    return edDate_->isEnabled();
}
void TTransactionBasicSettingsFrame::HideDate() {
    edDate_->hide();
    lbDate_->hide();
}
bool TTransactionBasicSettingsFrame::IsDescriptionEmpty() const {
    return edDescription_->text().isEmpty();
}
void TTransactionBasicSettingsFrame::FocusAmount() {
    // Where the received side is hidden from the user, the amount he sees is the withdrawn one; it
    // takes no keys between accounts of one currency, and the description then has them.
    if (!amountHidden_)
        edAmount_->setFocus();
    else if (edPrice_->isEnabled() && edPrice_->isVisibleTo(this))
        edPrice_->setFocus();
    else
        edDescription_->setFocus();
}
void TTransactionBasicSettingsFrame::FocusDescription() {
    edDescription_->setFocus();
}

// Returns the first field, in the order price, quantity, amount, tax, whose text cannot be read as
// a number, or null if there is none. Closed and hidden fields are passed over, as the user could
// not correct them. Visibility is asked relative to the frame, so the test also works before the
// frame is on screen.
QWidget* TTransactionBasicSettingsFrame::UnreadableAmountField() const {
    for (TAmountEdit* field : {edPrice_, edQuantity_, edAmount_, edTax_}) {
        if (field->isVisibleTo(this) && field->isEnabled() && !field->IsReadable()) return field;
    }
    return nullptr;
}

// Watches the comment, the description and the suggestion menu. Returning true uses the event up;
// cases that only prepare something fall through, so the watched object still handles the event.
bool TTransactionBasicSettingsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edComment_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            edComment_->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    if (IsEnterKey(event)) {
        // Enter means the text as typed, however far its search has come: the line it names in
        // full is taken, never merely the top line, and never a save without it.
        if (watched == edDescription_ && TakeTypedLineNow()) return true;
        if (watched == quickExpensesMenu_ && quickExpensesMenu_->activeAction() == nullptr) {
            // The index found counts captions and separators too, as do the object names given in
            // ShowSuggestions, so it leads to the matching action. A line cut off behind "..." has
            // no action and nothing gets selected. The event then goes on to the menu, which
            // triggers the line made active here.
            const int line = FindTypedLine(shownLines_, ToU16(edDescription_->text()));
            if (line >= 0)
                if (auto* action =
                        quickExpensesMenu_->findChild<QAction*>(QStringLiteral("QExpence_%1").arg(line)))
                    quickExpensesMenu_->setActiveAction(action);
        }
    }
    if (watched == edDescription_ && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // An empty text asks for the list as the button does, whatever the description contains.
        RequestSuggestions(QString());
        return true;
    }
    // Leaving the description drops the search under way: its answer would open the list over the
    // next field and take the keys typed there. The list itself opening is no leaving.
    if (watched == edDescription_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        searchTimer_->stop();
        // A search already running cannot be called back, but its answer carries the old number
        // and ShowSuggestions drops it.
        ++requestNumber_;
        unanswered_ = false;
        quickExpensesMenu_->close();
    }
    return QWidget::eventFilter(watched, event);
}

// The number has to be raised before MakeRequest copies it; otherwise the answer to the previous
// request would still pass for current.
void TTransactionBasicSettingsFrame::RequestSuggestions(const QString& text) {
    ++requestNumber_;
    searched_ = true;
    search_->Request(MakeRequest(text));
}

// Collects everything a search needs, translated captions included, so that the search thread
// works from the request and does not reach into the widgets.
SuggestionRequest TTransactionBasicSettingsFrame::MakeRequest(const QString& text) const {
    SuggestionRequest request;
    request.text = ToU16(text);
    request.account = GetAccount();
    request.targetAccount = GetTargetAccount();
    request.categoryScope = categoryId_;
    request.requestNumber = requestNumber_;
    // The menu shows 21 lines and "..."; one more than that is enough unless all were asked for.
    request.maxLines = showAllSuggestions_ ? 0 : 22;
    request.categoriesCaption = Translate(1007, u"Categories");
    request.familyMembersCaption = Translate(7005, u"Family members");
    request.payeeCaption = Translate(33004, u"Payee");
    request.projectsCaption = Translate(57, u"Projects");
    return request;
}

// Answers Enter on the spot by searching on this thread. It returns true when a line was taken,
// which uses the key up; with no typed text, no loaded lists or no matching line it returns false
// and Enter goes on as usual.
bool TTransactionBasicSettingsFrame::TakeTypedLineNow() {
    if (!unanswered_ || edDescription_->text().isEmpty()) return false;
    // Cleared before the outcome is known, so a second Enter on the same text does not search
    // again but passes straight through.
    unanswered_ = false;
    // The search under way, or about to start, would open its list over whatever comes next.
    searchTimer_->stop();
    ++requestNumber_;
    SuggestionRequest request = MakeRequest(edDescription_->text());
    request.maxLines = 0; // a name is looked for past any number of descriptions
    const SuggestionThreads::Answer answer = SuggestionThreads::SearchNow(request);
    // No lists are in place, for instance because the load is still running.
    if (!answer) return false;
    const int line = FindTypedLine(*answer, request.text);
    if (line < 0) return false;
    const SuggestionItem& taken = (*answer)[static_cast<size_t>(line)];
    TakeSuggestion(taken.EntryId, taken.ItemType);
    return true;
}

void TTransactionBasicSettingsFrame::ShowSuggestions(int32_t requestNumber,
                                                     const std::vector<SuggestionItem>& results) {
    // An answer that comes after the user moved on is dropped: keys go where they were typed.
    if (!searched_ || requestNumber != requestNumber_ || !edDescription_->hasFocus()) return;
    // From here on the menu's own Enter handling in eventFilter finds the typed line among those
    // shown.
    unanswered_ = false;
    suggestionIds_.clear();
    // A copy is kept because eventFilter searches these lines later, long after the answer passed
    // in here may be gone.
    shownLines_ = results;
    quickExpensesMenu_->clear();
    int position = 0;
    int enabled = 0;
    for (const SuggestionItem& line : results) {
        // Captions and separators do not count. After 21 lines that can be chosen, whatever
        // follows is replaced by "...": 22 such lines give 21 and the "...", while exactly 21 with
        // nothing behind them show in full.
        if (enabled > 20 && !showAllSuggestions_) {
            QAction* more = quickExpensesMenu_->addAction(QStringLiteral("..."));
            more->setObjectName(QStringLiteral("QExpence_More"));
            connect(more, &QAction::triggered, this, [this] {
                showAllSuggestions_ = true;
                RequestSuggestions(edDescription_->text());
            });
            break;
        }
        if (!line.IsCaption) ++enabled;
        // A caption whose text is just "-" marks a dividing line; a description "-" typed by the
        // user remains an ordinary item.
        QAction* item = line.Text == u"-" && line.IsCaption
                            ? quickExpensesMenu_->addSeparator()
                            : quickExpensesMenu_->addAction(SuggestionCaption(line));
        if (!item->isSeparator() && menuIcons_) item->setIcon(menuIcons_->Icon(line.ImageIndex));
        item->setObjectName(QStringLiteral("QExpence_%1").arg(position));
        item->setEnabled(!line.IsCaption);
        item->setData(position);
        // The position is the key for all lines, so it also numbers captions and stays equal to
        // the index in shownLines_.
        suggestionIds_[position] = line.EntryId;
        const int tag = position;
        const int type = line.ItemType;
        if (type == kSuggestionDescription || type == kSuggestionName)
            connect(item, &QAction::triggered, this, [this, tag, type] { ChooseSuggestion(tag, type); });
        ++position;
    }
    if (quickExpensesMenu_->isEmpty()) return;
    // popup returns at once, unlike exec, so the frame goes on handling events while the list is
    // open below the field.
    if (isVisible())
        quickExpensesMenu_->popup(edDescription_->mapToGlobal(QPoint(0, edDescription_->height())));
}

// Turns the position of a menu line into the id of its entry; an unknown position gives 0.
void TTransactionBasicSettingsFrame::ChooseSuggestion(int tag, int type) {
    const auto found = suggestionIds_.find(tag);
    TakeSuggestion(found == suggestionIds_.end() ? 0 : found->second, type);
}

// Shared by the menu and by Enter in the description. The id is stored before the message is
// posted, since the message does not carry it. A chosen name empties the description, which starts
// no search because the text is empty; for a past description the typed text is left in place
// here.
void TTransactionBasicSettingsFrame::TakeSuggestion(std::uint64_t id, int type) {
    selectedSuggestionId_ = id;
    if (type == kSuggestionName) {
        edDescription_->clear();
        Post(FrameMessage::QuickReferenceChosen);
    } else {
        Post(FrameMessage::QuickExpenseChosen);
    }
}
