/*
 * Edits one entry of a category kind in a modal form, with EditedCategory_ as the working copy.
 * Execute loads or starts that copy, fills the widgets, runs the dialog and, on OK, stores a
 * changed or new entry in an undo step. The type menu and the icon picker write into the copy at
 * once through SetType and BtIconClick, while name, notes and access are read from the widgets
 * after OK. For a read-only category the form still opens, but Execute stores nothing and returns
 * 0.
 */
#include "UnitEditType.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "EntryIds.h"
#include "FrameAccessRestrictions.h"
#include "ImageList.h"
#include "MenuMnemonics.h"
#include "QtStrings.h"
#include "StoredContent.h"
#include "StoredPlainText.h"
#include "SymbolicIcons.h"
#include "UndoStepScope.h"
#include "UnitImagePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTextLimit = 65535;

// True for the three roots themselves, so for the parent of a top-level category. A category below
// another one has that category's id as its parent and gets false, which hides the type button.
bool IsTransactionRoot(std::uint64_t id) {
    return id == tavix::kRootTransactions || id == tavix::kRootIncome || id == tavix::kRootExpense;
}

QIcon TypeImage(std::uint64_t parent) {
    switch (parent) {
    case tavix::kRootIncome:
        return SymbolicIcon(QStringLiteral("list-add-symbolic"));
    case tavix::kRootExpense:
        return SymbolicIcon(QStringLiteral("list-remove-symbolic"));
    // Covers kRootTransactions, and also parents that are no transaction root; for those
    // UpdateTypeButton hides the button, so the image is not seen.
    default:
        return SymbolicIcon(QStringLiteral("view-refresh-symbolic"));
    }
}

// One entry of the kind: the window's title.
constexpr TKindText kCaptions[] = {
    {tavix::kRootFamilyMembers, 407, u"Family member"},
    {tavix::kRootPayees, 419, u"Payee"},
    {tavix::kRootProjects, 427, u"Project"},
    {tavix::kRootTags, 1079, u"Tag"},
    {tavix::kRootTransactions, 406, u"Category"},
};

} // namespace

TFormEditType::TFormEditType(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFormEditType"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ApplyFormFontName(*this);

    BtIcon = new QToolButton(this);
    BtIcon->setObjectName(QStringLiteral("BtIcon"));
    BtIcon->setText(DirText(6007, u"Icon"));
    BtIcon->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtIcon->setIconSize(QSize(24, 24));
    BtIcon->setMinimumSize(57, 50);
    // With no focus policy the button stays out of the Tab order, and a click on it leaves the
    // focus in the field being edited.
    BtIcon->setFocusPolicy(Qt::NoFocus);
    LbName = new QLabel(DirText(9, u"Name"), this);
    EdName = new QLineEdit(this);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->setMaxLength(kTextLimit);
    TypeButton = EdName->addAction(TypeImage(tavix::kRootTransactions), QLineEdit::LeadingPosition);
    TypeButton->setObjectName(QStringLiteral("TypeButton"));
    // The button inside the name field is no Tab stop: its menu opens by Alt+Down as well.
    TypeButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    LbComment = new QLabel(DirText(405, u"Notes"), this);
    EdComment = new QPlainTextEdit(this);
    EdComment->setObjectName(QStringLiteral("EdComment"));
    // Tab goes on to the next field, as in the other editors, rather than into the notes.
    EdComment->setTabChangesFocus(true);
    // Two lines show at once.
    EdComment->setFixedHeight(EdComment->fontMetrics().lineSpacing() * 2 + 2 * EdComment->frameWidth() + 12);

    // The access bar holds the dialog's OK and Cancel.
    FrameAccessRestrictions1 = new TFrameAccessRestrictions(this);
    FrameAccessRestrictions1->setObjectName(QStringLiteral("FrameAccessRestrictions1"));
    BtOk = FrameAccessRestrictions1->OkButton();
    BtCancel = FrameAccessRestrictions1->CancelButton();

    TypeMenu = new QMenu(this);
    TypeMenu->setObjectName(QStringLiteral("TypeMenu"));
    // UpdateTypeButton copies the texts of these three actions onto TypeButton, so a caption
    // changed here changes there too.
    BtAll = TypeMenu->addAction(TypeImage(tavix::kRootTransactions), DirText(23003, u"Income and expenses"));
    BtAll->setObjectName(QStringLiteral("BtAll"));
    BtIncome = TypeMenu->addAction(TypeImage(tavix::kRootIncome), DirText(1038, u"Income"));
    BtIncome->setObjectName(QStringLiteral("BtIncome"));
    BtExpenses = TypeMenu->addAction(TypeImage(tavix::kRootExpense), DirText(1039, u"Expenses"));
    BtExpenses->setObjectName(QStringLiteral("BtExpenses"));

    auto* top = new QHBoxLayout();
    top->addWidget(BtIcon, 0, Qt::AlignTop);
    auto* name = new QVBoxLayout();
    name->addWidget(LbName);
    name->addWidget(EdName);
    name->addStretch(1);
    top->addLayout(name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(top);
    layout->addWidget(LbComment);
    layout->addWidget(EdComment);
    layout->addWidget(FrameAccessRestrictions1);
    // As large as the fields need at the user's font, and no larger.
    EdName->setMinimumWidth(EdName->fontMetrics().averageCharWidth() * 44);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtIcon, &QToolButton::clicked, this, [this] { BtIconClick(); });
    connect(TypeButton, &QAction::triggered, this,
            [this] { TypeMenu->popup(EdName->mapToGlobal(QPoint(0, EdName->height()))); });
    connect(BtAll, &QAction::triggered, this, [this] { SetType(tavix::kRootTransactions); });
    connect(BtIncome, &QAction::triggered, this, [this] { SetType(tavix::kRootIncome); });
    connect(BtExpenses, &QAction::triggered, this, [this] { SetType(tavix::kRootExpense); });
}

void TFormEditType::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdName->setFocus();
}

std::uint64_t TFormEditType::Execute(std::uint64_t id, std::uint64_t parent) {
    ApplyFormFontSizeOf(*this);
    db_ = GetDataBase();
    FrameAccessRestrictions1->Initialize(WindowHandle(this), db_);
    CategoryIcons = CategoryIcons24();

    const tavix::TBaseEntry* stored = db_->FindEntry(id, EditedCategory_.GetTable());
    // The type code guards the cast: a non-zero id that finds an entry of another type falls
    // through to the next branch and ends the call with 0 before the dialog opens.
    if (stored != nullptr && stored->header.typeCode == tavix::kTypeCategory) {
        EditedCategory_ = static_cast<const tavix::TCategory&>(*stored);
        EditedCategory_.GetStrings(*db_);
    } else if (id != 0) {
        // Nothing to edit: the id names no category.
        return 0;
    } else {
        // A new entry starts neither read-only nor hidden and belongs to the current user; the
        // arguments stand in the same order as in the call after OK.
        EditedCategory_.SetAccess(0, 0, db_->currentUser);
        EditedCategory_.parentId = parent;
    }
    // A new entry has no id to ask about yet, so its parent decides whether it may be added.
    locked_ = db_->IsCategoryReadOnly(id != 0 ? id : parent);
    if (locked_) FrameAccessRestrictions1->Lock();

    setWindowTitle(KindText(EditedCategory_.parentId, kCaptions));
    EdName->setText(ToQString(EditedCategory_.name));
    ShowStoredPlainText(*EdComment, EditedCategory_.comment);
    UpdateTypeButton();
    FrameAccessRestrictions1->SetState(EditedCategory_.header.readOnly != 0,
                                       EditedCategory_.header.hidden != 0, EditedCategory_.header.owner);
    ShowIcon();
    // Texts, font size and the type button's visibility are settled by now, so the size is worked
    // out last.
    adjustSize();

    if (Dialogs().ExecModal(*this) != QDialog::Accepted || locked_) return 0;

    // Type and icon are already in EditedCategory_, put there as they were picked; access, name
    // and notes still have to be collected.
    EditedCategory_.SetAccess(FrameAccessRestrictions1->ReadOnly() ? 1 : 0,
                              FrameAccessRestrictions1->Hidden() ? 1 : 0, FrameAccessRestrictions1->Owner());
    EditedCategory_.name = ToU16(EdName->text());
    EditedCategory_.comment = StoredPlainTextOf(*EdComment);
    if (id != 0) {
        // Compared before the undo step is opened, so OK on an unchanged entry opens no step and
        // still returns its id.
        if (tavix::SameAsStored(*db_, EditedCategory_)) return id; // nothing to store
        tavix::UndoStepScope step(*db_, tavix::kUndoEdit);
        auto copy = std::make_unique<tavix::TCategory>(EditedCategory_);
        return db_->StoreEntry(copy) ? id : 0;
    }
    tavix::UndoStepScope step(*db_, tavix::kUndoAdd);
    auto copy = std::make_unique<tavix::TCategory>(EditedCategory_);
    return db_->AddEntry(copy, tavix::NewEntryId());
}

// Changes the parent in the working copy alone: the stored entry follows on OK, and a cancelled
// dialog stores nothing of the choice.
void TFormEditType::SetType(std::uint64_t parent) {
    EditedCategory_.parentId = parent;
    UpdateTypeButton();
}

// Brings the button in line with parentId. For kRootIncome it is visible, with the list-add image
// and the text of BtIncome; for a category below another one it is hidden, and the BtAll text it
// receives goes unseen.
void TFormEditType::UpdateTypeButton() {
    TypeButton->setVisible(IsTransactionRoot(EditedCategory_.parentId));
    TypeButton->setIcon(TypeImage(EditedCategory_.parentId));
    const std::uint64_t parent = EditedCategory_.parentId;
    TypeButton->setText((parent == tavix::kRootIncome    ? BtIncome
                         : parent == tavix::kRootExpense ? BtExpenses
                                                         : BtAll)
                            ->text());
    ShowShortcutInHint(*TypeButton);
}

void TFormEditType::ShowIcon() {
    // CategoryIcons is null until Execute has fetched it; without it the button keeps its present
    // look.
    if (CategoryIcons != nullptr) SetButtonImage(*BtIcon, *CategoryIcons, EditedCategory_.icon);
}

void TFormEditType::BtIconClick() {
    if (CategoryIcons == nullptr) return;
    TFormImagePicker picker(this);
    // Pick works on a local, so a picker closed without a choice leaves the entry's icon as it
    // was.
    std::int32_t icon = EditedCategory_.icon;
    if (picker.Pick(*CategoryIcons, icon)) {
        EditedCategory_.icon = icon;
        ShowIcon();
    }
}
