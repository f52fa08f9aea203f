/*
 * Runs the modal currencies window: a searchable list beside a column of buttons that add, edit,
 * delete, enable or make default the selected currency and open the exchange rate dialogs. Refresh
 * fills rows_ from the database through the search text and gives the list one blank item per
 * entry, so the list row is the index into rows_ for both drawing and selection. Commands take
 * their currency from SelectedRow, change the database or open another dialog, and refill the list
 * when entries may have changed. Execute must be used to show the window, since the constructor
 * only builds the controls and leaves the list empty.
 */
#include "UnitCurrences.h"

#include "CurrencyRules.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitDownloadRates.h"
#include "UnitEditCurrency.h"
#include "UnitExchangeRate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Restoring and storing the geometry must use the same section, or the window would not find its
// last size again.
constexpr std::string_view kSection = "CurrenciesWindow";
constexpr int kRowHeight = 24;
constexpr QSize kMinimumSize(350, 400);

QIcon DefaultMark() {
    return SymbolicIcon(QStringLiteral("starred-symbolic"));
}

// Every row is drawn by the window itself from its vector of currencies.
class TCurrencyRowDelegate final : public QStyledItemDelegate {
public:
    // The form is also the delegate's parent and so deletes it; a list widget does not take
    // ownership of its delegate.
    explicit TCurrencyRowDelegate(TFormCurrences& form) : QStyledItemDelegate(&form), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        form_.DrawRow(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }
    // The hint is the same for every row, which the list's uniform item sizes setting relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

private:
    TFormCurrences& form_;
};

// Builds one captioned button and appends it to the panel's layout, so the order of the calls is
// the order on screen.
QPushButton* AddButton(QWidget* panel, QVBoxLayout* layout, const char* name, const QString& text,
                       const char* icon) {
    auto* button = new QPushButton(SymbolicIcon(QString::fromLatin1(icon)), text, panel);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in the
    // search field would click one of them.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

TFormCurrences::TFormCurrences(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormCurrences"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(3000, u"Currencies"));
    setMinimumSize(kMinimumSize);
    setSizeGripEnabled(true);

    deleteCurrency_ = DirText(3002, u"Delete currency");
    usedByAccounts_ =
        DirText(3004, u"Can't delete currency, at least one account use it. Delete account(s) first.");
    usedByPlans_ =
        DirText(3009, u"Can't delete currency, at least one loan or budget uses it. Change or delete "
                      u"them first.");
    usedByTransactions_ =
        DirText(3010, u"Can't delete currency, at least one transaction has an amount in it. Change or "
                      u"delete them first.");
    usedAsDefault_ =
        DirText(3008, u"Can't delete the default currency. Choose another default currency first.");
    // Both captions must be loaded before the buttons are built, because BtEnable starts with one
    // of them and the panel width is measured from both.
    enableText_ = DirText(3006, u"Enable");
    disableText_ = DirText(3007, u"Disable");

    LBCurrences = new QListWidget(this);
    LBCurrences->setObjectName(QStringLiteral("LBCurrences"));
    LBCurrences->setItemDelegate(new TCurrencyRowDelegate(*this));
    LBCurrences->setUniformItemSizes(true);
    LBCurrences->setSelectionMode(QAbstractItemView::SingleSelection);
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setPlaceholderText(DirText(23013, u"Search"));
    SearchLeftButton =
        EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-find-symbolic")), QLineEdit::LeadingPosition);
    SearchRightButton =
        EdSearch->addAction(SymbolicIcon(QStringLiteral("edit-clear-symbolic")), QLineEdit::TrailingPosition);
    SearchRightButton->setVisible(false);

    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    auto* buttons = new QVBoxLayout(ButtonsPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    BtAdd = AddButton(ButtonsPanel, buttons, "BtAdd", DirText(4, u"Add"), "list-add-symbolic");
    BtEdit = AddButton(ButtonsPanel, buttons, "BtEdit", DirText(5, u"Edit"), "document-edit-symbolic");
    BtDel = AddButton(ButtonsPanel, buttons, "BtDel", DirText(6, u"Delete"), "list-remove-symbolic");
    BtSetDefault =
        AddButton(ButtonsPanel, buttons, "BtSetDefault", DirText(3005, u"Set default"), "starred-symbolic");
    BtEnable = AddButton(ButtonsPanel, buttons, "BtEnable", disableText_, "view-conceal-symbolic");
    BtExRate = AddButton(ButtonsPanel, buttons, "BtExRate", DirText(3003, u"Exchange rates"),
                         "view-refresh-symbolic");
    BtDownloadExRates = AddButton(ButtonsPanel, buttons, "BtDownloadExRates",
                                  DirText(27000, u"Download ex. rates"), "emblem-downloads-symbolic");
    buttons->addStretch(1);
    BtExit = AddButton(ButtonsPanel, buttons, "BtExit", DirText(8, u"Close"), "window-close-symbolic");

    // The panel is as wide as its longest caption needs, within bounds.
    const QFontMetrics metrics(font());
    int widest = 50;
    for (const QPushButton* button :
         {BtAdd, BtEdit, BtDel, BtExit, BtSetDefault, BtExRate, BtDownloadExRates})
        widest = std::max(widest, metrics.horizontalAdvance(button->text()));
    // BtEnable is missing from the loop because its caption switches with the selected row;
    // measuring both captions keeps the panel wide enough for either.
    widest =
        std::max({widest, metrics.horizontalAdvance(enableText_), metrics.horizontalAdvance(disableText_)});
    // The extra 52 pixels leave room for the icon and margins. A widest caption of 120 gives 172,
    // while 230 would give 282 and is cut to 250.
    ButtonsPanel->setFixedWidth(std::clamp(widest + 52, 100, 250));

    auto* left = new QVBoxLayout;
    left->addWidget(LBCurrences, 1);
    left->addWidget(EdSearch);
    auto* layout = new QHBoxLayout(this);
    // The right margin is 0 because the buttons panel brings its own margin of 8.
    layout->setContentsMargins(8, 8, 0, 8);
    layout->addLayout(left, 1);
    layout->addWidget(ButtonsPanel);

    connect(BtAdd, &QPushButton::clicked, this, [this] { BtAddClick(); });
    connect(BtEdit, &QPushButton::clicked, this, [this] { BtEditClick(); });
    connect(BtDel, &QPushButton::clicked, this, [this] { BtDelClick(); });
    connect(BtSetDefault, &QPushButton::clicked, this, [this] { BtSetDefaultClick(); });
    connect(BtEnable, &QPushButton::clicked, this, [this] { BtEnableClick(); });
    connect(BtExRate, &QPushButton::clicked, this, [this] { BtExRateClick(); });
    connect(BtDownloadExRates, &QPushButton::clicked, this, [this] { BtDownloadExRatesClick(); });
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBCurrences, &QListWidget::currentRowChanged, this, [this] { LBCurrencesClick(); });
    connect(LBCurrences, &QListWidget::itemDoubleClicked, this, [this] { BtEditClick(); });
    connect(EdSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        SearchRightButton->setVisible(!text.isEmpty());
        Refresh();
    });
    connect(SearchRightButton, &QAction::triggered, this, [this] { EdSearchRightButtonClick(); });
    // Key presses go to the list while it has the focus, so the window has to filter the list's
    // events to turn Enter, Delete and Insert into commands.
    LBCurrences->installEventFilter(this);
}

void TFormCurrences::Execute() {
    ApplyFormFontSizeOf(*this);
    QFont listFont = LBCurrences->font();
    // Qt rejects point sizes of zero or less, so a missing or bad setting becomes 1. DrawRow takes
    // its font from the list as well.
    listFont.setPointSize(std::max(1, GetSettings()->FontSize));
    LBCurrences->setFont(listFont);

    RestoreDialogGeometry(*this, kSection, QSize(450, 500));

    // The list has to be filled before ExecModal, which returns only once the window is closed.
    Refresh();
    Dialogs().ExecModal(*this);

    StoreDialogGeometry(*this, kSection);
}

// Reloads the rows and selects selectId. When it is 0, or the search text hides that currency, the
// first row is selected instead; an empty result selects nothing. Pointers obtained earlier from
// SelectedRow are invalid afterwards.
void TFormCurrences::Refresh(std::uint64_t selectId) {
    LBCurrences->clear();
    rows_ = FilterCurrencies(*GetDataBase(), EdSearch->text());
    // The items carry no text, as the delegate draws from rows_; only their number matters, and it
    // must equal the size of rows_.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        LBCurrences->addItem(QString());
    int row = rows_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (selectId != 0 && rows_[i].header.id == selectId) row = static_cast<int>(i);
    if (row >= 0) {
        LBCurrences->setCurrentRow(row);
        LBCurrences->scrollToItem(LBCurrences->item(row));
    }
    // Called directly as well, because an empty list makes no selection and the buttons would
    // otherwise keep the state of the previous row.
    LBCurrencesClick();
}

// Returns a pointer into rows_, or null without a current row. It stays valid only until the next
// Refresh replaces the vector.
const tavix::TCurrency* TFormCurrences::SelectedRow() const {
    const int row = LBCurrences->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

void TFormCurrences::LBCurrencesClick() {
    const tavix::TCurrency* selected = SelectedRow();
    // ButtonsFor is also asked when nothing is selected, so the button states are set in either
    // case; only the caption and icon of BtEnable then stay as they were.
    const CurrencyButtons states = ButtonsFor(selected);
    if (selected != nullptr) {
        // The caption names what a click will do: a shown currency offers to disable, a hidden one
        // to enable.
        BtEnable->setText(states.shown ? disableText_ : enableText_);
        BtEnable->setIcon(SymbolicIcon(states.shown ? QStringLiteral("view-conceal-symbolic")
                                                    : QStringLiteral("view-reveal-symbolic")));
    }
    BtSetDefault->setEnabled(states.setDefault);
    BtEdit->setEnabled(states.edit);
    BtDel->setEnabled(states.remove);
}

// Paints one row in layers: background, bottom line, star for the default currency, name at the
// left, code at the right. The painter is shared with the other rows, hence the save and restore
// around the changes.
void TFormCurrences::DrawRow(QPainter& painter, const QRect& rect, int index, bool selected) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    const tavix::TCurrency& currency = rows_[static_cast<std::size_t>(index)];
    painter.save();
    QColor brush = index % 2 == 1 ? QColor(240, 240, 240) : QColor(Qt::white);
    QColor pen(224, 224, 224);
    QColor text = currency.shown != 0 ? QColor(Qt::black) : QColor(128, 128, 128);
    // Selection is applied last so that its white text also replaces the grey of a disabled
    // currency.
    if (selected) {
        brush = QColor(102, 167, 232);
        pen = QColor(96, 144, 229);
        text = QColor(Qt::white);
    }
    painter.fillRect(rect, brush);
    painter.setPen(pen);
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());

    int shift = 0;
    // The test for 0 keeps an entry without an id from being starred when no default currency is
    // set.
    if (currency.header.id != 0 && currency.header.id == GetDataBase()->defaultCurrency) {
        const int size = 16;
        DefaultMark().paint(&painter,
                            QRect(rect.left() + 4, rect.top() + (rect.height() - size) / 2, size, size));
        shift = size + 4;
    }
    painter.setPen(text);
    painter.setFont(LBCurrences->font());
    // The last 50 pixels are kept for the code. In a row 300 wide with the star, shift is 20, so
    // the name starts at 24 and is 226 wide, ending at 250. The maximum with 0 keeps a very narrow
    // row from giving a negative width.
    const QRect nameRect(rect.left() + 4 + shift, rect.top(), std::max(0, rect.width() - 50 - 4 - shift),
                         rect.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQString(currency.name));
    const QRect codeRect(rect.left(), rect.top(), rect.width() - 4, rect.height());
    painter.drawText(codeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQString(currency.GetCode()));
    painter.restore();
}

// Commands run on key release, and only if the list also saw the press of that same key. The
// events are passed on afterwards, so the list's own navigation keeps working.
bool TFormCurrences::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LBCurrences && event->type() == QEvent::KeyPress) {
        keyDown_ = static_cast<QKeyEvent*>(event)->key();
    } else if (watched == LBCurrences && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A release whose press came elsewhere (the Enter that closed a dialog) does nothing.
        const bool pressedHere = key == keyDown_;
        // Cleared before a command runs, because the command may open a modal dialog; a release
        // that reaches the list after it closes then finds no matching press.
        keyDown_ = 0;
        if (pressedHere) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                BtEditClick();
            else if (key == Qt::Key_Delete)
                BtDelClick();
            else if (key == Qt::Key_Insert)
                BtAddClick();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCurrences::BtAddClick() {
    TFormEditCurrency editor(this);
    // A result of 0 leaves the list untouched. Otherwise the new id is handed to Refresh, which
    // selects it if the search text lets it through.
    if (const std::uint64_t added = editor.Execute(0); added != 0) Refresh(added);
}

void TFormCurrences::BtEditClick() {
    const tavix::TCurrency* selected = SelectedRow();
    // Enter and double click arrive here without passing the button, so its disabled state is no
    // protection against an empty selection.
    if (selected == nullptr) return;
    TFormEditCurrency editor(this);
    if (const std::uint64_t edited = editor.Execute(selected->header.id); edited != 0) Refresh(edited);
}

void TFormCurrences::BtDelClick() {
    const tavix::TCurrency* selected = SelectedRow();
    // The Delete key calls this directly, so built-in currencies and entries without an id are
    // turned away here too, not just by disabling the button.
    if (selected == nullptr || selected->builtIn != 0 || selected->header.id == 0) return;
    TDataBase& db = *GetDataBase();
    // Any use found ends the command with the matching warning, before the user is asked anything;
    // only a free currency reaches the question.
    switch (FindCurrencyUse(db, selected->header.id)) {
    case CurrencyUse::Accounts:
        ShowWarningBox(this, usedByAccounts_);
        return;
    case CurrencyUse::LoansOrBudgets:
        ShowWarningBox(this, usedByPlans_);
        return;
    case CurrencyUse::Transactions:
        ShowWarningBox(this, usedByTransactions_);
        return;
    case CurrencyUse::Default:
        ShowWarningBox(this, usedAsDefault_);
        return;
    case CurrencyUse::Free:
        break;
    }
    const std::uint64_t id = selected->header.id;
    if (!AskYesNo(this, deleteCurrency_ + QStringLiteral(" \"") + ToQString(selected->name) +
                            QStringLiteral("\"?")))
        return;
    // The undo step is opened only after the user has agreed, so a declined question leaves none
    // behind.
    tavix::UndoStepScope step(db, kUndoStepDelete);
    if (!db.DeleteEntry(tavix::kTableGeneral, id, true)) ReportRefused();
    Refresh();
}

void TFormCurrences::BtSetDefaultClick() {
    const tavix::TCurrency* selected = SelectedRow();
    if (selected == nullptr || selected->header.id == 0) return;
    GetDataBase()->defaultCurrency = selected->header.id;
    // A repaint is enough: DrawRow compares each row with the database's current default, and the
    // rows themselves have not changed.
    LBCurrences->viewport()->update();
}

void TFormCurrences::BtEnableClick() {
    const tavix::TCurrency* selected = SelectedRow();
    if (selected == nullptr || selected->header.id == 0) return;
    TDataBase& db = *GetDataBase();
    tavix::UndoStepScope step(db, kUndoStepEdit);
    // The change is made on a copy that is handed to the database, so rows_ keeps the old state if
    // the store is refused. The following Refresh then shows what the database really holds.
    auto copy = std::make_unique<tavix::TCurrency>(*selected);
    copy->shown = copy->shown != 0 ? 0 : 1;
    if (!db.StoreEntry(copy)) ReportRefused();
    Refresh();
}

// Shared by deleting and enabling, for when the database returns false.
void TFormCurrences::ReportRefused() {
    ShowErrorBox(this, DirText(4010, u"The currency could not be saved: you may not change it."));
}

void TFormCurrences::BtExRateClick() {
    const tavix::TCurrency* selected = SelectedRow();
    TFormExchangeRate rates(this);
    // Without a selection the dialog is still opened, with 0 as the id.
    rates.Execute(selected != nullptr ? selected->header.id : 0);
}

void TFormCurrences::BtDownloadExRatesClick() {
    TFormDownloadRates download(this);
    download.Execute(false);
}

void TFormCurrences::EdSearchRightButtonClick() {
    // Emptying the field emits textChanged, whose handler hides this clear icon and refills the
    // list without a filter.
    EdSearch->clear();
    LBCurrences->setFocus();
    Refresh();
}
