/*
 * Builds the transaction form and governs its size, captions and panels. From top to bottom it
 * stacks the type bar, a splitter with the basic fields beside a column of collapsible panels, and
 * the access bar. The constructor builds all widgets before it settles the default button and the
 * Tab order, since both steps work on what is already in the form. Texts come later through
 * Translate, and the captions kept there are used again whenever panels are refreshed. The shown
 * state of the panel group is held in one flag that the column and the Advanced settings button
 * follow.
 */
#include "TransactionFormLayout.h"

#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "Localizationkit.h"
#include "MenuMnemonics.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "SymbolicIcons.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lower bounds, not fixed sizes: FitToContent goes above them when fonts or fields need more room.
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 550;
constexpr int kSplitterMinimum = 250;
constexpr int kExtraFieldsHeight = 170;
constexpr int kLoanHeight = 46;

// As a free function it reaches the free Translate, which the member function of the same name
// hides inside the methods of the class.
QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

// The widgets inside `root` that Tab stops at, in their present order.
QList<QWidget*> TabStopsWithin(QWidget* root) {
    QList<QWidget*> stops;
    // Qt's focus chain is a ring, so the walk ends when it comes back to root. It can pass through
    // widgets outside root on the way, hence the ancestor test.
    for (QWidget* widget = root->nextInFocusChain(); widget != root; widget = widget->nextInFocusChain()) {
        // A widget with a focus proxy is left out, because it hands the focus on to another widget
        // that is in the chain itself.
        if (root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->focusProxy() == nullptr)
            stops.append(widget);
    }
    return stops;
}

} // namespace

TTransactionFormLayout::TTransactionFormLayout(QDialog& form, const TransactionFormFrames& frames,
                                               QMenu* loansMenu)
    : form_(form), frames_(frames) {
    Build(loansMenu);
    SettleButtons();
    SetTabOrder();
}

TTransactionFormLayout::~TTransactionFormLayout() = default;

void TTransactionFormLayout::Build(QMenu* loansMenu) {
    form_.setWindowTitle(QStringLiteral("Transaction"));
    form_.setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* layout = new QVBoxLayout(&form_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    typeBar_ = NewEditorKindBar(&form_);
    auto* typeGroup = new QActionGroup(&form_);
    // Exclusive, so that checking one type by click or shortcut unchecks the other two.
    typeGroup->setExclusive(true);
    static const char* const typeNames[] = {"BtExpense", "BtIncome", "BtTransfer"};
    static const char* const typeIcons[] = {"go-up-symbolic", "go-down-symbolic",
                                            "media-playlist-repeat-symbolic"};
    // Tool bar buttons are no Tab stops: the keyboard reaches them by their shortcuts.
    static const QKeyCombination typeKeys[] = {Qt::ALT | Qt::Key_E, Qt::ALT | Qt::Key_I, Qt::ALT | Qt::Key_T};
    // The index is the type number used throughout the editor: 0 expense, 1 income, 2 transfer.
    // The names, icons and keys above must keep this order, as must typeButtons_, which ShowType
    // and Translate address by the same number.
    for (int type = 0; type < 3; ++type) {
        QAction* button = typeBar_->addAction(SymbolicIcon(QString::fromLatin1(typeIcons[type])), QString());
        button->setObjectName(QString::fromLatin1(typeNames[type]));
        button->setShortcut(QKeySequence(typeKeys[type]));
        button->setCheckable(true);
        typeGroup->addAction(button);
        typeButtons_[static_cast<std::size_t>(type)] = button;
    }
    // The spacer keeps History and Advanced settings at the right end of the bar.
    auto* spacer = new QWidget(typeBar_);
    spacer->setObjectName(QStringLiteral("BtSeparator"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    typeBar_->addWidget(spacer);
    btFillForm_ =
        typeBar_->addAction(SymbolicIcon(QStringLiteral("document-open-recent-symbolic")), QString());
    btFillForm_->setObjectName(QStringLiteral("BtFillForm"));
    btFillForm_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));
    btExSettings_ = typeBar_->addAction(SymbolicIcon(QStringLiteral("view-dual-symbolic")), QString());
    btExSettings_->setObjectName(QStringLiteral("BtExSettings"));
    btExSettings_->setCheckable(true);
    btExSettings_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    layout->addWidget(typeBar_);

    splitter_ = NewEditorSplitter(&form_);
    splitter_->addWidget(frames_.basicFields->Widget());
    column_ = std::make_unique<TEditorPanelColumn>(
        "Transaction", *splitter_,
        std::initializer_list<TEditorPanelColumn::PanelMade>{
            {"CategoryPanel", TagCategory, "folder-symbolic"},
            {"ExtraFieldsPanel", TagExtraFields, "document-properties-symbolic"},
            {"FilesPanel", TagFiles, "mail-attachment-symbolic"},
            {"SchedulePanel", TagSchedule, "x-office-calendar-symbolic"},
            {"CurrencyPanel", TagCurrency, "preferences-desktop-locale-symbolic"},
            {"LoanPanel", TagLoan, "mail-send-receive-symbolic"},
        });
    // Expanding a panel by its header goes through OpenPanel as well, so its height is fitted to
    // the present content before it is opened.
    column_->OnExpanded(&form_, [this](int tag) { OpenPanel(tag); });
    // The stretch factor gives spare height to the splitter; the bar above and the fixed bottom
    // panel keep theirs.
    layout->addWidget(splitter_, 1);

    categorySelector_ = new TFrameCategorySelector();
    Panel(TagCategory)->SetContent(categorySelector_);
    Panel(TagExtraFields)->SetContent(BuildExtraFields());
    Panel(TagExtraFields)->SetClientHeight(kExtraFieldsHeight);
    fileSelector_ = new TFrameFileSelector();
    Panel(TagFiles)->SetContent(fileSelector_);
    Panel(TagSchedule)->SetContent(frames_.schedule->Widget());
    Panel(TagCurrency)->SetContent(frames_.currency->Widget());
    Panel(TagLoan)->SetContent(BuildLoan(loansMenu));
    Panel(TagLoan)->SetClientHeight(kLoanHeight);

    auto* bottom = new QWidget(&form_);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(frames_.accessBar->Widget());
    layout->addWidget(bottom);

    // Connected to triggered and not to toggled: setChecked does not emit triggered, so the calls
    // that bring the button in step with the flag cannot start another toggle.
    QObject::connect(btExSettings_, &QAction::triggered, &form_, [this] { ToggleAdvanced(); });
}

QWidget* TTransactionFormLayout::BuildExtraFields() {
    auto* extra = new QWidget();
    extra->setObjectName(QStringLiteral("ExtraFields"));
    auto* extraLayout = new QVBoxLayout(extra);
    extraLayout->setContentsMargins(8, 8, 8, 8);
    auto* checkRow = new QHBoxLayout();
    cbCustom1_ = new QCheckBox(extra);
    cbCustom1_->setObjectName(QStringLiteral("CBCustom1"));
    btSetCustomFields_ = new QPushButton(QStringLiteral("..."), extra);
    btSetCustomFields_->setObjectName(QStringLiteral("BtSetCustomFields"));
    // Without focus the button is no Tab stop, and TabStopsWithin passes over it when the Tab
    // order is made.
    btSetCustomFields_->setFocusPolicy(Qt::NoFocus);
    btSetCustomFields_->setMinimumWidth(28);
    QFont bold = btSetCustomFields_->font();
    bold.setBold(true);
    btSetCustomFields_->setFont(bold);
    checkRow->addWidget(cbCustom1_, 1);
    checkRow->addWidget(btSetCustomFields_);
    extraLayout->addLayout(checkRow);
    // The numbers in the names run apart here: the label lbCustom2_ stands above edCustom1_, and
    // lbCustom3_ above edCustom2_. The widgets are added in just this order below, so each caption
    // sits over its own field.
    lbCustom2_ = new QLabel(extra);
    lbCustom2_->setObjectName(QStringLiteral("LbCustom2"));
    edCustom1_ = new QLineEdit(extra);
    edCustom1_->setObjectName(QStringLiteral("EdCustom1"));
    lbCustom3_ = new QLabel(extra);
    lbCustom3_->setObjectName(QStringLiteral("LbCustom3"));
    edCustom2_ = new QLineEdit(extra);
    edCustom2_->setObjectName(QStringLiteral("EdCustom2"));
    for (QWidget* widget : {static_cast<QWidget*>(lbCustom2_), static_cast<QWidget*>(edCustom1_),
                            static_cast<QWidget*>(lbCustom3_), static_cast<QWidget*>(edCustom2_)})
        extraLayout->addWidget(widget);
    extraLayout->addStretch();
    return extra;
}

QWidget* TTransactionFormLayout::BuildLoan(QMenu* loansMenu) {
    auto* loan = new QWidget();
    loan->setObjectName(QStringLiteral("Loan"));
    auto* loanLayout = new QVBoxLayout(loan);
    loanLayout->setContentsMargins(8, 8, 8, 8);
    btSelectLoan_ =
        CreateSplitButton(loan, QStringLiteral("BtSelectLoan"), QStringLiteral("none"), loansMenu);
    btSelectLoan_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btSelectLoan_->setMinimumHeight(30);
    // A click on the button itself opens the menu too, so both halves of the split button do the
    // same.
    QObject::connect(btSelectLoan_, &QToolButton::clicked, btSelectLoan_, &QToolButton::showMenu);
    loanLayout->addWidget(btSelectLoan_);
    loanLayout->addStretch();
    return loan;
}

// Only buttons already inside the form are found, at any depth, so this has to run after Build has
// put the frames in place. Buttons added later keep their own default behaviour.
void TTransactionFormLayout::SettleButtons() {
    // Enter stores the entry from any single-line field: OK is the one default button. A push
    // button that took the default on getting the focus (as dialogs let them) would make Enter
    // open its menu instead, so only OK and Cancel may take it.
    for (QPushButton* button : form_.findChildren<QPushButton*>()) {
        const QString name = button->objectName();
        button->setAutoDefault(name == QLatin1String("BtOk") || name == QLatin1String("BtCancel"));
    }
    if (auto* ok = form_.findChild<QPushButton*>(QStringLiteral("BtOk"))) {
        // Made default before it was in the dialog, the dialog did not learn of it.
        ok->setDefault(false);
        ok->setDefault(true);
    }
}

void TTransactionFormLayout::SetTabOrder() {
    // Reading order: the basic fields, then each panel's header followed by its fields, then OK
    // and Cancel. Frames put into the panels later would otherwise come after all the headers.
    QList<QWidget*> order = TabStopsWithin(frames_.basicFields->Widget());
    for (const auto& [tag, panel] : column_->Panels()) {
        Q_UNUSED(tag);
        order.append(panel->Header());
        // A panel without content still adds its header, so the keyboard can reach every header in
        // the column.
        if (panel->Content() != nullptr) order.append(TabStopsWithin(panel->Content()));
    }
    order.append(TabStopsWithin(frames_.accessBar->Widget()));
    // Each call places one widget behind its predecessor, so the pairs must be linked from front
    // to back: for a, b, c first a to b, then b to c. A list of one widget or none links nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TTransactionFormLayout::Translate(const TDataBase& db) {
    // The panel captions are translated first, since the file and schedule captions below are
    // taken from them. RefreshPanels builds its captions from the same texts, so it should run
    // only after this.
    captions_.panels.Translate();
    captions_.none = Text(2030, u"<none>");
    captions_.currency = Text(2064, u"Transaction currency");
    captions_.loan = Text(415, u"Loan");

    // The index of a custom field is not the number in the widget's name: field 0 labels the first
    // text field, field 1 the check box and field 2 the second text field.
    lbCustom2_->setText(ToQString(db.GetCustomFieldName(0)));
    cbCustom1_->setText(ToQString(db.GetCustomFieldName(1)));
    lbCustom3_->setText(ToQString(db.GetCustomFieldName(2)));

    form_.setWindowTitle(Text(2000, u"Transaction"));
    typeButtons_[0]->setText(Text(14, u"Expense"));
    typeButtons_[1]->setText(Text(13, u"Income"));
    typeButtons_[2]->setText(Text(15, u"Transfer"));
    Panel(TagExtraFields)->SetCaption(Text(16010, u"Extra fields"));
    Panel(TagFiles)->SetCaption(captions_.panels.files);
    Panel(TagSchedule)->SetCaption(captions_.panels.schedule);
    Panel(TagLoan)->SetCaption(captions_.loan);
    Panel(TagCurrency)->SetCaption(captions_.currency);
    Panel(TagCategory)->SetCaption(Text(2069, u"Categorize"));
    btFillForm_->setText(Text(47, u"History"));
    btExSettings_->setText(Text(50, u"Advanced settings"));
    for (QAction* button : {typeButtons_[0], typeButtons_[1], typeButtons_[2], btFillForm_, btExSettings_})
        ShowShortcutInHint(*button);
}

// Works from the inside out: the two splitter sides get their minimum widths, the fixed panels
// their heights, and only then is the window's minimum taken from the layout.
void TTransactionFormLayout::FitToContent() {
    // The layouts decide how small the window may be, so larger fonts and the opened panel group
    // widen it instead of clipping the fields.
    QWidget* basic = frames_.basicFields->Widget();
    basic->setMinimumWidth(std::max(kSplitterMinimum, basic->minimumSizeHint().width()));
    QScrollArea* area = column_->Area();
    // The scroll bar's width is added so that the bar does not cut into the fields when it
    // appears. A group needing 300 pixels with a bar of 14 gives a minimum of 314; a group of 200
    // stays at 250.
    if (QWidget* group = area->widget())
        area->setMinimumWidth(std::max(kSplitterMinimum, group->minimumSizeHint().width() +
                                                             area->verticalScrollBar()->sizeHint().width()));
    // The two panels of a fixed height keep it unless their fields need more.
    for (const auto& [tag, designed] :
         {std::pair{TagExtraFields, kExtraFieldsHeight}, std::pair{TagLoan, kLoanHeight}}) {
        TCollapsiblePanel* panel = Panel(tag);
        const int needed = panel->Content() != nullptr ? panel->Content()->minimumSizeHint().height() : 0;
        // The designed height is a floor and the test starts from it each time, so a panel can
        // also shrink back. Loan fields that need 60 raise the height from 46 to 60; when they
        // later need 40, it returns to 46. An equal height is not set again.
        if (panel->ClientHeight() != std::max(designed, needed))
            panel->SetClientHeight(std::max(designed, needed));
    }
    if (form_.layout() == nullptr) return;
    // The layout is recalculated now, as the total minimum read next would otherwise still rest on
    // the widths and heights from before the changes above.
    form_.layout()->activate();
    // The larger value counts for width and height separately: a layout needing 700 by 500 gives a
    // minimum of 700 by 550.
    form_.setMinimumSize(form_.layout()->totalMinimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
}

// Sets flag, column and button together but leaves the window's size alone, which suits the time
// before the window is shown. ToggleAdvanced is the one that resizes.
void TTransactionFormLayout::ShowExtraSettings(bool shown) {
    advancedShown_ = shown;
    column_->SetShown(shown);
    btExSettings_->setChecked(shown);
}

void TTransactionFormLayout::ToggleAdvanced() {
    // The window widens by the panel group as it opens and gives that width back as it closes,
    // so the basic fields keep their room.
    advancedShown_ = !advancedShown_;
    column_->SetShownResizing(form_, advancedShown_, [this] { FitToContent(); });
    // A click has already flipped the button, but a call from code, such as MayStore revealing a
    // marked amount, has not. Setting it from the flag is right in both cases.
    btExSettings_->setChecked(advancedShown_);
}

// After all panels are collapsed, exactly one is opened: the schedule panel for a scheduled entry,
// the category panel for any other. With scheduled true, category gets collapsed true and schedule
// gets collapsed false.
void TTransactionFormLayout::OpenPanelsAtShow(bool scheduled) {
    ShowExtraSettings(column_->ShownAtOpen(scheduled));
    for (const auto& [tag, panel] : column_->Panels())
        panel->SetCollapsed(true);
    Panel(TagCategory)->SetCollapsed(scheduled);
    Panel(TagSchedule)->SetCollapsed(!scheduled);
}

// The panel gets its height before it is opened. Category, files and schedule are measured here
// because their content changes; the remaining panels open at the height they were given
// elsewhere, by FitToContent or RefreshPanels.
void TTransactionFormLayout::OpenPanel(int tag) {
    switch (tag) {
    case TagCategory:
        Panel(TagCategory)->SetPanelHeight(categorySelector_->GetPreferredHeight());
        break;
    case TagFiles:
        Panel(TagFiles)->SetClientHeight(fileSelector_->GetPreferredHeight());
        break;
    case TagSchedule:
        Panel(TagSchedule)->SetClientHeight(frames_.schedule->GetPreferredHeight());
        // Comes after the new height is set, in the same order as in RefreshPanels.
        frames_.schedule->FitCheckList();
        break;
    default:
        break;
    }
    column_->OpenOnly(tag);
}

void TTransactionFormLayout::RefreshPanels() {
    Panel(TagSchedule)->SetClientHeight(frames_.schedule->GetPreferredHeight());
    frames_.schedule->FitCheckList();
    Panel(TagCategory)->SetPanelHeight(categorySelector_->GetPreferredHeight());
    Panel(TagFiles)->SetPanelHeight(fileSelector_->GetPreferredHeight());
    Panel(TagCurrency)->SetPanelHeight(frames_.currency->GetPreferredHeight());
    // The recurrence is read into a local object just for the caption, so refreshing the panels
    // does not change the store's schedule.
    tavix::TRecurrence shown;
    frames_.schedule->StoreTo(shown);
    Panel(TagSchedule)->SetCaption(captions_.panels.Schedule(shown.kind));
    Panel(TagFiles)->SetCaption(captions_.panels.Files(fileSelector_->FileCount()));
    RefreshCurrencyCaption();
}

// Called on its own when an amount changes, which spares measuring all panels again. With a
// currency caption of EUR the panel reads "Transaction currency: EUR"; with an empty one it shows
// the plain title.
void TTransactionFormLayout::RefreshCurrencyCaption() {
    const QString currency = frames_.currency->GetCaption();
    Panel(TagCurrency)
        ->SetCaption(currency.isEmpty() ? captions_.currency
                                        : captions_.currency + QStringLiteral(": ") + currency);
}

// Only moves the check mark, without emitting triggered. For type 2 the first two buttons are
// unchecked and Transfer is checked.
void TTransactionFormLayout::ShowType(int type) {
    for (int i = 0; i < 3; ++i)
        typeButtons_[static_cast<std::size_t>(i)]->setChecked(i == type);
}

void TTransactionFormLayout::RestoreWindow(bool scheduled) {
    // Shown or hidden as it will open, so that the window's minimum counts the group only when shown.
    ShowExtraSettings(column_->ShownAtOpen(scheduled));
    // The minimum is settled before the stored geometry is applied, so that it already holds when
    // the window gets its size back.
    FitToContent();
    column_->RestoreWindow(form_, QSize(kMinimumWidth, kMinimumHeight));
}

void TTransactionFormLayout::StoreWindow() const {
    // The state of the panel group is stored along with the window, as the width belongs to a form
    // with the group shown or hidden.
    column_->StoreWindow(form_, advancedShown_);
}
