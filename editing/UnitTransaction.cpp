#include "UnitTransaction.h"

#include "TypeThroughMenu.h"

#include "CollapsiblePanel.h"
#include "DataBase.h"
#include "DialogService.h"
#include "FillFromMenus.h"
#include "ImageList.h"
#include "LoanFigures.h"
#include "Localizationkit.h"
#include "QtStrings.h"
#include "RuntimeMenus.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitCategorySelectorFrame.h"
#include "UnitFileSelectorFrame.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 550;
constexpr int kSplitterMinimum = 250;
constexpr int kExtraFieldsHeight = 170;
constexpr int kLoanHeight = 46;
constexpr const char* kSection = "Transaction";

QString Text(std::uint32_t id, std::u16string_view fallback) {
    return ToQString(Translate(id, fallback));
}

} // namespace

TFormTransaction::TFormTransaction(QWidget* owner)
    : TFormTransaction(owner, MakeTransactionFormFrames(this)) {}

TFormTransaction::TFormTransaction(QWidget* owner, TransactionFormFrames frames)
    : QDialog(owner), frames_(std::move(frames)) {
    if (!frames_.basicFields || !frames_.schedule || !frames_.currency || !frames_.accessBar) {
        TransactionFormFrames fallback = MakeTransactionFormFrames(this);
        if (!frames_.basicFields) frames_.basicFields = std::move(fallback.basicFields);
        if (!frames_.schedule) frames_.schedule = std::move(fallback.schedule);
        if (!frames_.currency) frames_.currency = std::move(fallback.currency);
        if (!frames_.accessBar) frames_.accessBar = std::move(fallback.accessBar);
    }
    setObjectName(QStringLiteral("FormTransaction"));
    receiver_ =
        new TMessageReceiver([this](unsigned message, std::int64_t wParam,
                                    std::int64_t lParam) { return Dispatch(message, wParam, lParam); },
                             this);
    const std::u16string fontName = GetDefaultFontName();
    if (!fontName.empty()) {
        QFont font = this->font();
        font.setFamily(ToQString(fontName));
        setFont(font);
    }
    menus_ = std::make_unique<TFillFromMenus>(
        *this, [this](std::uint64_t id, bool schedule) { FillFromStored(id, schedule); },
        [this](std::uint64_t loanId) { working_.loanId = loanId; });
    BuildForm();
    SettleButtons();
    SetTabOrder();
}

TFormTransaction::~TFormTransaction() {
    receiver_->Detach();
}

void TFormTransaction::BuildForm() {
    setWindowTitle(QStringLiteral("Transaction"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    typeBar_ = new QToolBar(this);
    typeBar_->setObjectName(QStringLiteral("TransactionType"));
    typeBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    typeBar_->setIconSize(QSize(24, 24));
    typeBar_->setContentsMargins(8, 8, 8, 0);
    typeGroup_ = new QActionGroup(this);
    typeGroup_->setExclusive(true);
    static const char* const typeNames[] = {"BtExpense", "BtIncome", "BtTransfer"};
    static const char* const typeIcons[] = {"go-up-symbolic", "go-down-symbolic",
                                            "media-playlist-repeat-symbolic"};
    for (int type = 0; type < 3; ++type) {
        QAction* button = typeBar_->addAction(SymbolicIcon(QString::fromLatin1(typeIcons[type])), QString());
        button->setObjectName(QString::fromLatin1(typeNames[type]));
        button->setCheckable(true);
        typeGroup_->addAction(button);
        typeButtons_[static_cast<std::size_t>(type)] = button;
        connect(button, &QAction::triggered, this, [this, type] { SetTransactionType(type); });
    }
    // The spacer keeps History and Advanced settings at the right end of the bar.
    auto* spacer = new QWidget(typeBar_);
    spacer->setObjectName(QStringLiteral("BtSeparator"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    typeBar_->addWidget(spacer);
    btFillForm_ =
        typeBar_->addAction(SymbolicIcon(QStringLiteral("document-open-recent-symbolic")), QString());
    btFillForm_->setObjectName(QStringLiteral("BtFillForm"));
    connect(btFillForm_, &QAction::triggered, this, &TFormTransaction::BtFillFormClick);
    btExSettings_ = typeBar_->addAction(SymbolicIcon(QStringLiteral("view-dual-symbolic")), QString());
    btExSettings_->setObjectName(QStringLiteral("BtExSettings"));
    btExSettings_->setCheckable(true);
    connect(btExSettings_, &QAction::triggered, this, &TFormTransaction::BtExSettingsClick);
    layout->addWidget(typeBar_);

    rightSplitter_ = new QSplitter(Qt::Horizontal, this);
    rightSplitter_->setObjectName(QStringLiteral("RightSplitter"));
    rightSplitter_->setChildrenCollapsible(false);
    rightSplitter_->setHandleWidth(8);
    rightSplitter_->setOpaqueResize(true);
    rightSplitter_->addWidget(frames_.basicFields->Widget());

    advancedSettings_ = new QScrollArea(rightSplitter_);
    advancedSettings_->setObjectName(QStringLiteral("AdvancedSettingsPanel"));
    advancedSettings_->setWidgetResizable(true);
    advancedSettings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    advancedSettings_->setFrameShape(QFrame::NoFrame);
    // Tab goes through the panels' headers and fields; the scrolling area is no stop of its own.
    advancedSettings_->setFocusPolicy(Qt::NoFocus);
    auto* group = new QWidget(advancedSettings_);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 8, 8, 0);
    groupLayout->setSpacing(2);
    advancedSettings_->setWidget(group);
    rightSplitter_->addWidget(advancedSettings_);
    rightSplitter_->setStretchFactor(0, 1);
    rightSplitter_->setStretchFactor(1, 0);
    layout->addWidget(rightSplitter_, 1);

    struct PanelMade {
        const char* name;
        int tag;
        const char* icon;
    };
    static const PanelMade made[] = {
        {"CategoryPanel", TagCategory, "folder-symbolic"},
        {"ExtraFieldsPanel", TagExtraFields, "document-properties-symbolic"},
        {"FilesPanel", TagFiles, "mail-attachment-symbolic"},
        {"SchedulePanel", TagSchedule, "x-office-calendar-symbolic"},
        {"CurrencyPanel", TagCurrency, "preferences-desktop-locale-symbolic"},
        {"LoanPanel", TagLoan, "mail-send-receive-symbolic"},
    };
    for (const PanelMade& panelMade : made) {
        auto* panel = new TCollapsiblePanel(QString::fromLatin1(panelMade.name), panelMade.tag, group);
        panel->SetHeaderIcon(SymbolicIcon(QString::fromLatin1(panelMade.icon)));
        connect(panel, &TCollapsiblePanel::Expanded, this, &TFormTransaction::CategoryPanelExpand);
        panels_[panelMade.tag] = panel;
        groupLayout->addWidget(panel);
    }
    groupLayout->addStretch(1);

    categorySelector_ = new TFrameCategorySelector();
    panels_[TagCategory]->SetContent(categorySelector_);

    auto* extra = new QWidget();
    extra->setObjectName(QStringLiteral("ExtraFields"));
    auto* extraLayout = new QVBoxLayout(extra);
    extraLayout->setContentsMargins(8, 8, 8, 8);
    auto* checkRow = new QHBoxLayout();
    cbCustom1_ = new QCheckBox(extra);
    cbCustom1_->setObjectName(QStringLiteral("CBCustom1"));
    btSetCustomFields_ = new QPushButton(QStringLiteral("..."), extra);
    btSetCustomFields_->setObjectName(QStringLiteral("BtSetCustomFields"));
    btSetCustomFields_->setFocusPolicy(Qt::NoFocus);
    btSetCustomFields_->setMinimumWidth(28);
    QFont bold = btSetCustomFields_->font();
    bold.setBold(true);
    btSetCustomFields_->setFont(bold);
    checkRow->addWidget(cbCustom1_, 1);
    checkRow->addWidget(btSetCustomFields_);
    extraLayout->addLayout(checkRow);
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
    panels_[TagExtraFields]->SetContent(extra);
    panels_[TagExtraFields]->SetClientHeight(kExtraFieldsHeight);

    fileSelector_ = new TFrameFileSelector();
    panels_[TagFiles]->SetContent(fileSelector_);
    panels_[TagSchedule]->SetContent(frames_.schedule->Widget());
    panels_[TagCurrency]->SetContent(frames_.currency->Widget());

    auto* loan = new QWidget();
    loan->setObjectName(QStringLiteral("Loan"));
    auto* loanLayout = new QVBoxLayout(loan);
    loanLayout->setContentsMargins(8, 8, 8, 8);
    btSelectLoan_ =
        CreateSplitButton(loan, QStringLiteral("BtSelectLoan"), QStringLiteral("none"), menus_->Loans());
    btSelectLoan_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btSelectLoan_->setMinimumHeight(30);
    connect(menus_->Loans(), &QMenu::aboutToShow, this, &TFormTransaction::BuildLoansMenu);
    connect(btSelectLoan_, &QToolButton::clicked, btSelectLoan_, &QToolButton::showMenu);
    loanLayout->addWidget(btSelectLoan_);
    loanLayout->addStretch();
    panels_[TagLoan]->SetContent(loan);
    panels_[TagLoan]->SetClientHeight(kLoanHeight);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(frames_.accessBar->Widget());
    layout->addWidget(bottom);
}

TCollapsiblePanel* TFormTransaction::Panel(PanelTag tag) const {
    const auto found = panels_.find(tag);
    return found != panels_.end() ? found->second : nullptr;
}

void TFormTransaction::Initialize() {
    if (setUpDone_) return;
    Settings::CSettingsStorage* settings = GetSettings();
    QFont font = this->font();
    font.setPointSize(settings->GetFormFontSize());
    setFont(font);
    db_ = GetDataBase();

    captions_.remainder = Text(2056, u"Remainder");
    captions_.none = Text(2030, u"<none>");
    captions_.schedule = Text(2040, u"Schedule");
    captions_.notSet = Text(17001, u"Not set");
    captions_.weekly = Text(17003, u"Weekly");
    captions_.monthly = Text(17004, u"Monthly");
    captions_.regular = Text(17002, u"Regular");
    captions_.files = Text(2057, u"Files");
    captions_.currency = Text(2064, u"Transaction currency");
    captions_.loan = Text(415, u"Loan");

    lbCustom2_->setText(ToQString(db_->GetCustomFieldName(0)));
    cbCustom1_->setText(ToQString(db_->GetCustomFieldName(1)));
    lbCustom3_->setText(ToQString(db_->GetCustomFieldName(2)));

    setWindowTitle(Text(2000, u"Transaction"));
    typeButtons_[0]->setText(Text(14, u"Expense"));
    typeButtons_[1]->setText(Text(13, u"Income"));
    typeButtons_[2]->setText(Text(15, u"Transfer"));
    panels_[TagExtraFields]->SetCaption(Text(16010, u"Extra fields"));
    panels_[TagFiles]->SetCaption(captions_.files);
    panels_[TagSchedule]->SetCaption(captions_.schedule);
    panels_[TagLoan]->SetCaption(captions_.loan);
    panels_[TagCurrency]->SetCaption(captions_.currency);
    panels_[TagCategory]->SetCaption(Text(2069, u"Categorize"));
    btFillForm_->setText(Text(47, u"History"));
    btExSettings_->setText(Text(50, u"Advanced settings"));

    const WindowHandle handle = Handle();
    frames_.basicFields->Initialize(handle);
    frames_.schedule->Initialize(handle);
    categorySelector_->Initialize(handle, 4);
    fileSelector_->Initialize(handle);
    frames_.currency->Initialize(handle);
    frames_.accessBar->Initialize(handle, this);

    // Shown or hidden as it will open, so that the window's minimum counts the group only when shown.
    rightPanelVisible_ = scheduledMode_ || settings->ReadInteger(kSection, "RightPanelVisible", 0) == 1;
    ShowExtraSettings();
    FitToContent();
    RestoreWindowSettings(
        *this,
        [settings](std::string_view key, int fallback) {
            return settings->ReadInteger(kSection, key, fallback);
        },
        QSize(kMinimumWidth, kMinimumHeight));
    const int rightWidth = settings->ReadInteger(kSection, "RightPanelWidth", 300);
    rightSplitter_->setSizes({std::max(0, width() - rightWidth - rightSplitter_->handleWidth()), rightWidth});
    setUpDone_ = true;
}

bool TFormTransaction::IsEntryLocked() const {
    if (db_ == nullptr) return false;
    // An entry the store would refuse to replace is locked as well as one whose accounts or
    // references the user may only read.
    if (db_->IsReadOnlyForCurrentUser(working_.header) || db_->IsHiddenForCurrentUser(working_.header))
        return true;
    for (std::uint64_t account : {working_.sourceAccount, working_.targetAccount}) {
        if (account != 0 && (db_->IsAccountReadOnly(account) || db_->IsAccountHidden(account))) return true;
    }
    return db_->IsEntryReadOnly(working_);
}

void TFormTransaction::RefreshOk() {
    frames_.accessBar->EnableOk(!IsEntryLocked());
}

void TFormTransaction::LoadFromEntry() {
    frames_.accessBar->SetState(working_.header.readOnly != 0, working_.header.hidden != 0,
                                working_.header.owner);
    RefreshOk();
    frames_.basicFields->ReadTransaction(working_);
    const int type = frames_.basicFields->Type();
    for (int i = 0; i < 3; ++i)
        typeButtons_[static_cast<std::size_t>(i)]->setChecked(i == type);
    categorySelector_->LoadFrom(working_, working_.tags);
    cbCustom1_->setChecked(working_.favourite != 0);
    edCustom1_->setText(ToQString(working_.customText1));
    edCustom2_->setText(ToQString(working_.customText2));
    fileSelector_->SetFilesText(ToQString(working_.attachedFiles));
    frames_.schedule->LoadFrom(workingSchedule_.recurrence);
}

void TFormTransaction::StoreToEntry() {
    working_.SetAccess(frames_.accessBar->ReadOnly() ? 1 : 0, frames_.accessBar->Hidden() ? 1 : 0,
                       frames_.accessBar->Owner());
    frames_.basicFields->WriteTransaction(working_);
    categorySelector_->StoreTo(working_, working_.tags);
    working_.favourite = cbCustom1_->isChecked() ? 1 : 0;
    working_.customText1 = ToU16(edCustom1_->text());
    working_.customText2 = ToU16(edCustom2_->text());
    working_.attachedFiles = ToU16(fileSelector_->GetFilesText());
    frames_.schedule->StoreTo(workingSchedule_.recurrence);
    GetSettings()->LastTransactionStatus = working_.status;
}

bool TFormTransaction::QueryAnyAccount() {
    std::vector<tavix::TAccount> accounts;
    db_->QueryAccounts(accounts, 0, false, tavix::ADate::Today());
    return !accounts.empty();
}

bool TFormTransaction::FindTransaction(std::uint64_t id, tavix::TTransaction& out) const {
    const tavix::TBaseEntry* entry = db_->FindEntry(id, out.GetTable());
    if (entry == nullptr || entry->header.typeCode != out.header.typeCode) return false;
    out = static_cast<const tavix::TTransaction&>(*entry);
    out.GetStrings(*db_);
    return true;
}

bool TFormTransaction::FindSchedule(std::uint64_t id, tavix::TScheduledTransaction& out) const {
    const tavix::TBaseEntry* entry = db_->FindEntry(id, out.GetTable());
    if (entry == nullptr || entry->header.typeCode != out.header.typeCode) return false;
    out = static_cast<const tavix::TScheduledTransaction&>(*entry);
    out.GetStrings(*db_);
    return true;
}

bool TFormTransaction::FindSplit(std::uint64_t id, tavix::TSplit& out) const {
    const tavix::TBaseEntry* entry = db_->FindEntry(id, out.GetTable());
    if (entry == nullptr || entry->header.typeCode != out.header.typeCode) return false;
    out = static_cast<const tavix::TSplit&>(*entry);
    out.GetStrings(*db_);
    return true;
}

std::uint64_t TFormTransaction::StoreNewEntry() {
    StoreToEntry();
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    std::uint64_t added = 0;
    if (scheduledMode_ || workingSchedule_.recurrence.kind != tavix::TRecurrence::kNotSet) {
        workingSchedule_.CopyDataFrom(working_);
        workingSchedule_.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        added = db_->AddScheduledTransaction(workingSchedule_);
    } else {
        GetSettings()->LastEntryDate = working_.date.count;
        added = db_->AddTransaction(working_);
    }
    // What the data base refused is not there: the user must not believe it was entered.
    if (added == 0)
        ShowErrorBox(this, QStringLiteral("The transaction could not be added to the data base."));
    return added;
}

std::uint64_t TFormTransaction::ExecuteNew(bool scheduled, bool withdrawSlot, double amount,
                                           std::uint64_t loanId, tavix::TDateTime date,
                                           std::uint64_t accountId) {
    scheduledMode_ = scheduled;
    Initialize();
    if (!QueryAnyAccount()) return 0;
    TransactionEditor::PresetNew(working_, withdrawSlot, amount, loanId, date, accountId, db_->currentUser,
                                 GetSettings()->LastTransactionStatus);
    LoadFromEntry();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    return StoreNewEntry();
}

std::uint64_t TFormTransaction::ExecuteEdit(bool scheduled, std::uint64_t id) {
    scheduledMode_ = scheduled;
    Initialize();
    const QString vanished =
        QStringLiteral("The transaction no longer exists; it may have been deleted meanwhile.");
    if (scheduled) {
        if (!FindSchedule(id, workingSchedule_)) {
            ShowWarningBox(this, vanished);
            return 0;
        }
        tavix::TTransaction::CopyDataTo(workingSchedule_, working_, false);
        working_.SetAccess(workingSchedule_.header.readOnly, workingSchedule_.header.hidden,
                           workingSchedule_.header.owner);
        frames_.basicFields->HideDate();
    } else {
        panels_[TagSchedule]->hide();
        if (!FindTransaction(id, working_)) {
            ShowWarningBox(this, vanished);
            return 0;
        }
    }
    LoadFromEntry();
    if (IsEntryLocked()) frames_.accessBar->Lock();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;

    StoreToEntry();
    const int table = scheduled ? workingSchedule_.GetTable() : working_.GetTable();
    if (db_->FindEntry(id, table) == nullptr) {
        ShowWarningBox(this, vanished);
        return 0;
    }
    tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
    bool stored = false;
    if (scheduled) {
        workingSchedule_.CopyDataFrom(working_);
        workingSchedule_.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        std::unique_ptr<tavix::TBaseEntry> copy = workingSchedule_.Clone();
        stored = db_->StoreEntry(copy);
    } else {
        GetSettings()->LastEntryDate = working_.date.count;
        std::unique_ptr<tavix::TBaseEntry> copy = working_.Clone();
        stored = db_->StoreEntry(copy);
    }
    if (!stored) {
        ShowErrorBox(this,
                     QStringLiteral("The change could not be stored: the transaction may not be changed by "
                                    "the current user."));
        return 0;
    }
    return id;
}

std::uint64_t TFormTransaction::ExecuteCopy(bool scheduled, const std::u16string& description,
                                            std::uint64_t entryId, tavix::TDateTime date,
                                            std::uint64_t withdrawAccount, std::uint64_t targetAccount,
                                            std::uint64_t category, std::uint64_t familyMember,
                                            std::uint64_t payee, double amount) {
    scheduledMode_ = false;
    Initialize();
    if (!QueryAnyAccount()) return 0;
    if (entryId != 0) {
        if (scheduled) {
            FindSchedule(entryId, workingSchedule_);
            tavix::TTransaction::CopyDataTo(workingSchedule_, working_, false);
            working_.scheduleId = 0;
            workingSchedule_.recurrence.kind = tavix::TRecurrence::kNotSet;
        } else {
            FindTransaction(entryId, working_);
        }
        TransactionEditor::PrepareCopy(working_);
    } else {
        TransactionEditor::CopyValues values{description,  withdrawAccount, targetAccount, category,
                                             familyMember, payee,           amount};
        TransactionEditor::PresetFromValues(working_, values, GetSettings()->LastTransactionStatus);
    }
    working_.date.AssignDateTime(date);
    working_.SetAccess(0, 0, db_->currentUser);
    // A copy is a new entry: it starts without the source's id, so nothing can replace the source.
    working_.header.id = 0;
    workingSchedule_.header.id = 0;
    LoadFromEntry();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    return StoreNewEntry();
}

std::uint64_t TFormTransaction::ExecuteNewSplit(std::uint64_t splitId, tavix::TDateTime date,
                                                std::uint64_t accountId) {
    scheduledMode_ = false;
    Initialize();
    if (!QueryAnyAccount()) return 0;
    tavix::TSplit split;
    if (splitId != 0) {
        if (!FindSplit(splitId, split)) {
            ShowWarningBox(this,
                           QStringLiteral("The split no longer exists; it may have been deleted meanwhile."));
            return 0;
        }
        // The part would take the split's access, so a split the user may not change takes no part.
        if (db_->IsReadOnlyForCurrentUser(split.header) || db_->IsHiddenForCurrentUser(split.header)) {
            ShowWarningBox(this, QStringLiteral("The split may not be changed by the current user."));
            return 0;
        }
    }
    TransactionEditor::PresetNew(working_, true, 0, 0, date, accountId, db_->currentUser,
                                 GetSettings()->LastTransactionStatus);
    if (splitId != 0) {
        // Every part of a split carries the split's date, so the part shows no date of its own.
        working_.date = split.date;
        working_.status = split.status;
        working_.SetAccess(split.header.readOnly, split.header.hidden, split.header.owner);
        frames_.basicFields->HideDate();
    }
    // A split is never scheduled.
    panels_[TagSchedule]->hide();
    setWindowTitle(Text(23009, u"Split"));
    LoadFromEntry();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;

    StoreToEntry();
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    std::uint64_t added = 0;
    if (splitId == 0) {
        split.date = working_.date;
        split.status = working_.status;
        split.favourite = working_.favourite;
        split.description = working_.description;
        split.comment = working_.comment;
        split.SetAccess(working_.header.readOnly, working_.header.hidden, working_.header.owner);
        split.parts = {working_};
        if (db_->AddSplit(split)) added = split.parts.front().splitId;
    } else if (db_->FindEntry(splitId, split.GetTable()) != nullptr) {
        working_.splitId = splitId;
        working_.date = split.date;
        working_.status = split.status;
        working_.SetAccess(split.header.readOnly, split.header.hidden, split.header.owner);
        added = db_->AddTransaction(working_);
    }
    if (added == 0) {
        ShowErrorBox(this, QStringLiteral("The split could not be added to the data base."));
        return 0;
    }
    GetSettings()->LastEntryDate = working_.date.count;
    return added;
}

// ---- Frame messages ----

std::int64_t TFormTransaction::Dispatch(unsigned message, std::int64_t, std::int64_t) {
    switch (message) {
    case FrameMessage::AmountChanged:
        AmountChanged();
        break;
    case FrameMessage::CurrencyAmountChanged:
        CurrencyAmountChanged();
        break;
    case FrameMessage::AccountChanged:
        AccountChanged();
        break;
    case FrameMessage::Relayout:
        Relayout();
        break;
    case FrameMessage::QuickExpenseChosen:
        FillFromQuickExpense();
        break;
    case FrameMessage::QuickReferenceChosen:
        ApplyQuickReference();
        break;
    default:
        break;
    }
    return 0;
}

void TFormTransaction::RefreshCurrencyCaption() {
    panels_[TagCurrency]->SetCaption(captions_.currency + QStringLiteral(": ") +
                                     frames_.currency->GetCaption());
}

void TFormTransaction::Relayout() {
    frames_.basicFields->SetDateEnabled(frames_.schedule->Kind() == tavix::TRecurrence::kNotSet);
    frames_.basicFields->SetSearchCategory(
        categorySelector_->Reference(TFrameCategorySelector::PartCategory));
    panels_[TagSchedule]->SetClientHeight(frames_.schedule->GetPreferredHeight());
    frames_.schedule->FitCheckList();
    panels_[TagCategory]->SetPanelHeight(categorySelector_->GetPreferredHeight());
    panels_[TagFiles]->SetPanelHeight(fileSelector_->GetPreferredHeight());
    panels_[TagCurrency]->SetPanelHeight(frames_.currency->GetPreferredHeight());

    tavix::TRecurrence shown;
    frames_.schedule->StoreTo(shown);
    QString kindName;
    switch (shown.kind) {
    case tavix::TRecurrence::kEveryNDays:
        kindName = captions_.regular;
        break;
    case tavix::TRecurrence::kWeekly:
        kindName = captions_.weekly;
        break;
    case tavix::TRecurrence::kMonthly:
        kindName = captions_.monthly;
        break;
    default:
        kindName = captions_.notSet;
        break;
    }
    panels_[TagSchedule]->SetCaption(captions_.schedule + QStringLiteral(": ") + kindName);
    panels_[TagFiles]->SetCaption(captions_.files + QStringLiteral(" (%1)").arg(fileSelector_->FileCount()));
    RefreshCurrencyCaption();
    categorySelector_->StoreTo(working_, working_.tags);
    RefreshOk();
}

void TFormTransaction::AmountChanged() {
    frames_.currency->SetAmount(frames_.basicFields->GetAmount());
    RefreshCurrencyCaption();
}

void TFormTransaction::CurrencyAmountChanged() {
    frames_.basicFields->SetAmount(frames_.currency->GetAmount());
    RefreshCurrencyCaption();
}

void TFormTransaction::AccountChanged() {
    frames_.basicFields->WriteTransaction(working_);
    RefreshOk();
    categorySelector_->SetCategoryKind(TransactionEditor::CategoryKindForType(frames_.basicFields->Type()));
}

void TFormTransaction::SetTransactionType(int type) {
    frames_.basicFields->SetType(type);
    frames_.basicFields->Relayout();
}

void TFormTransaction::CategoryPanelExpand(int tag) {
    switch (tag) {
    case TagCategory:
        panels_[TagCategory]->SetPanelHeight(categorySelector_->GetPreferredHeight());
        break;
    case TagFiles:
        panels_[TagFiles]->SetClientHeight(fileSelector_->GetPreferredHeight());
        break;
    case TagSchedule:
        panels_[TagSchedule]->SetClientHeight(frames_.schedule->GetPreferredHeight());
        frames_.schedule->FitCheckList();
        break;
    default:
        break;
    }
    for (auto& [panelTag, panel] : panels_) {
        if (panelTag != tag) panel->SetCollapsed(true);
    }
    panels_[tag]->SetCollapsed(false);
    advancedSettings_->verticalScrollBar()->setValue(advancedSettings_->verticalScrollBar()->value());
}

void TFormTransaction::FillFromQuickExpense() {
    const std::uint64_t id = frames_.basicFields->ChosenSuggestionId();
    tavix::TTransaction source;
    if (!FindTransaction(id, source)) {
        tavix::TScheduledTransaction schedule;
        FindSchedule(id, schedule);
        tavix::TTransaction::CopyDataTo(schedule, source, false);
    }
    FillFromTransaction(source, false);
    frames_.basicFields->FocusAmount();
}

void TFormTransaction::ApplyQuickReference() {
    const std::uint64_t id = frames_.basicFields->ChosenSuggestionId();
    categorySelector_->StoreTo(working_, working_.tags);
    const TransactionEditor::ReferenceSlot slot =
        TransactionEditor::ClassifyReference(id, [this](std::uint64_t kind, std::uint64_t candidate) {
            return db_->IsCategoryWithin(kind, candidate);
        });
    const int type = TransactionEditor::ApplyReference(working_, slot, id);
    if (type >= 0) {
        SetTransactionType(type);
        typeButtons_[static_cast<std::size_t>(type)]->setChecked(true);
    }
    categorySelector_->LoadFrom(working_, working_.tags);
    RefreshOk();
}

// ---- Fill-from and loans menus ----

void TFormTransaction::BuildFillFromMenu() {
    menus_->BuildFillFrom(*db_, frames_.basicFields->GetWithdrawAccount(),
                          frames_.basicFields->GetTargetAccount(), captions_.none);
}

void TFormTransaction::BtFillFormClick() {
    BuildFillFromMenu();
    QWidget* button = typeBar_->widgetForAction(btFillForm_);
    const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menus_->FillFrom()->popup(at);
}

void TFormTransaction::FillFromStored(std::uint64_t id, bool schedule) {
    tavix::TTransaction source;
    if (schedule) {
        tavix::TScheduledTransaction stored;
        if (!FindSchedule(id, stored)) return;
        tavix::TTransaction::CopyDataTo(stored, source, false);
    } else if (!FindTransaction(id, source)) {
        return;
    }
    FillFromTransaction(source, true);
}

void TFormTransaction::FillFromTransaction(const tavix::TTransaction& source, bool full) {
    frames_.basicFields->WriteTransaction(working_);
    categorySelector_->StoreTo(working_, working_.tags);
    working_.customText1 = ToU16(edCustom1_->text());
    working_.customText2 = ToU16(edCustom2_->text());
    // What the user set in the files list, the recurrence and the access bar survives the fill:
    // the reload below shows the working entries again.
    working_.attachedFiles = ToU16(fileSelector_->GetFilesText());
    frames_.schedule->StoreTo(workingSchedule_.recurrence);
    working_.SetAccess(frames_.accessBar->ReadOnly() ? 1 : 0, frames_.accessBar->Hidden() ? 1 : 0,
                       frames_.accessBar->Owner());
    const TransactionEditor::BasicFieldsNow now{frames_.basicFields->GetAmount(),
                                                frames_.basicFields->GetWithdrawAccount(),
                                                frames_.basicFields->GetTargetAccount()};
    TransactionEditor::MergeFill(working_, source, full, now);
    const bool locked = frames_.accessBar->IsLocked();
    LoadFromEntry();
    if (locked) frames_.accessBar->Lock();
}

void TFormTransaction::BuildLoansMenu() {
    menus_->BuildLoans(*db_, captions_.none);
}

void TFormTransaction::ShowExtraSettings() {
    advancedSettings_->setVisible(rightPanelVisible_);
    btExSettings_->setChecked(rightPanelVisible_);
}

void TFormTransaction::BtExSettingsClick() {
    // The window widens by the panel group as it opens and gives that width back as it closes,
    // so the basic fields keep their room.
    const int handle = rightSplitter_->handleWidth();
    const int panelWidth = rightPanelVisible_
                               ? advancedSettings_->width()
                               : std::max(advancedSettings_->width(), advancedSettings_->minimumWidth());
    const int basicWidth = frames_.basicFields->Widget()->width();
    const int before = width();
    rightPanelVisible_ = !rightPanelVisible_;
    ShowExtraSettings();
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) return;
    FitToContent();
    // The group opens at least as wide as its fields need.
    const int added =
        rightPanelVisible_ ? std::max(panelWidth, advancedSettings_->minimumWidth()) : panelWidth;
    const int room = AvailableClientSize(*this).isValid() ? AvailableClientSize(*this).width() : width();
    const int wanted = rightPanelVisible_ ? before + added + handle : before - added - handle;
    resize(std::clamp(wanted, minimumWidth(), std::max(minimumWidth(), room)), height());
    if (rightPanelVisible_)
        rightSplitter_->setSizes({basicWidth, std::max(0, width() - basicWidth - handle)});
}

void TFormTransaction::SettleButtons() {
    // Enter stores the entry from any single-line field: OK is the one default button. A push
    // button that took the default on getting the focus (as dialogs let them) would make Enter
    // open its menu instead, so only OK and Cancel may take it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QString name = button->objectName();
        button->setAutoDefault(name == QLatin1String("BtOk") || name == QLatin1String("BtCancel"));
    }
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("BtOk"))) {
        // Made default before it was in the dialog, the dialog did not learn of it.
        ok->setDefault(false);
        ok->setDefault(true);
    }
}

namespace {

// The widgets inside `root` that Tab stops at, in their present order.
QList<QWidget*> TabStopsWithin(QWidget* root) {
    QList<QWidget*> stops;
    for (QWidget* widget = root->nextInFocusChain(); widget != root; widget = widget->nextInFocusChain()) {
        if (root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->focusProxy() == nullptr)
            stops.append(widget);
    }
    return stops;
}

} // namespace

void TFormTransaction::SetTabOrder() {
    // Reading order: the basic fields, then each panel's header followed by its fields, then OK
    // and Cancel. Frames put into the panels later would otherwise come after all the headers.
    QList<QWidget*> order = TabStopsWithin(frames_.basicFields->Widget());
    for (auto& [tag, panel] : panels_) {
        Q_UNUSED(tag);
        order.append(panel->Header());
        if (panel->Content() != nullptr) order.append(TabStopsWithin(panel->Content()));
    }
    order.append(TabStopsWithin(frames_.accessBar->Widget()));
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TFormTransaction::FitToContent() {
    // The layouts decide how small the window may be, so larger fonts and the opened panel group
    // widen it instead of clipping the fields.
    QWidget* basic = frames_.basicFields->Widget();
    basic->setMinimumWidth(std::max(kSplitterMinimum, basic->minimumSizeHint().width()));
    if (QWidget* group = advancedSettings_->widget())
        advancedSettings_->setMinimumWidth(
            std::max(kSplitterMinimum, group->minimumSizeHint().width() +
                                           advancedSettings_->verticalScrollBar()->sizeHint().width()));
    // The two panels of a fixed height keep it unless their fields need more.
    for (const auto& [tag, designed] :
         {std::pair{TagExtraFields, kExtraFieldsHeight}, std::pair{TagLoan, kLoanHeight}}) {
        TCollapsiblePanel* panel = panels_[tag];
        const int needed = panel->Content() != nullptr ? panel->Content()->minimumSizeHint().height() : 0;
        if (panel->ClientHeight() != std::max(designed, needed))
            panel->SetClientHeight(std::max(designed, needed));
    }
    if (layout() == nullptr) return;
    layout()->activate();
    setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
}

bool TFormTransaction::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest) FitToContent();
    return handled;
}

void TFormTransaction::accept() {
    if (MayStore()) QDialog::accept();
}

bool TFormTransaction::MayStore() {
    if (QWidget* field = frames_.basicFields->UnreadableAmountField()) {
        field->setFocus();
        ShowWarningBox(this, QStringLiteral("The marked amount is not a number. Correct it or clear it."));
        return false;
    }
    tavix::TTransaction shown = working_;
    frames_.basicFields->WriteTransaction(shown);
    switch (TransactionEditor::CheckEntry(shown, frames_.basicFields->Type())) {
    case TransactionEditor::EntryProblem::NoAccount:
        ShowWarningBox(this, QStringLiteral("Choose the account of the transaction."));
        return false;
    case TransactionEditor::EntryProblem::NoAmount:
        frames_.basicFields->FocusAmount();
        ShowWarningBox(this, QStringLiteral("Enter the amount of the transaction."));
        return false;
    case TransactionEditor::EntryProblem::None:
        break;
    }
    return true;
}

// ---- Showing and closing ----

void TFormTransaction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormTransaction::FormShow() {
    rightPanelVisible_ = scheduledMode_ || GetSettings()->ReadInteger(kSection, "RightPanelVisible", 0) == 1;
    ShowExtraSettings();
    for (auto& [tag, panel] : panels_)
        panel->SetCollapsed(true);
    panels_[TagCategory]->SetCollapsed(scheduledMode_);
    panels_[TagSchedule]->SetCollapsed(!scheduledMode_);
    if (frames_.basicFields->IsDescriptionEmpty())
        frames_.basicFields->FocusDescription();
    else
        frames_.basicFields->FocusAmount();
}

void TFormTransaction::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormTransaction::FormClose() {
    Settings::CSettingsStorage* settings = GetSettings();
    StoreWindowSettings(
        *this, [settings](std::string_view key, int value) { settings->WriteInteger(kSection, key, value); });
    settings->WriteInteger(kSection, "RightPanelWidth", advancedSettings_->width());
    settings->WriteInteger(kSection, "RightPanelVisible", rightPanelVisible_ ? 1 : 0);
}
