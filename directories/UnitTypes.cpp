/*
 * Runs the modal window in which the entries of each category kind are managed, with one category
 * frame shared by all kinds. A table describes the kind buttons, and a click on one goes to
 * SelectKind, which reloads the frame, the title and the checked states together. Execute connects
 * the frame to the window before the first kind is selected, and the destructor finalizes it.
 */
#include "UnitTypes.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "Messages.h"
#include "SymbolicIcons.h"
#include "TavixDB.h"
#include "UnitFrameCategories.h"

#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kSettingsSection = "CategoriesForm";

struct KindButton {
    const char* name;
    std::uint32_t textId;
    const char16_t* text;
    const char* icon;
    std::uint64_t kind;
};

// The order matters twice: the constructor stores the buttons into its slots by position, and the
// separator is placed by position too. A new row needs a slot at the same place.
constexpr KindButton kKindButtons[] = {
    {"BtTransactions", 1011, u"Transactions", "view-list-symbolic", tavix::kRootTransactions},
    {"BtEvents", 58, u"Events", "x-office-calendar-symbolic", tavix::kRootEvents},
    {"BtBudget", 1081, u"Budget", "emoji-objects-symbolic", tavix::kRootBudgets},
    {"BtLoans", 1102, u"Loans", "emblem-documents-symbolic", tavix::kRootLoans},
    {"BtFamily", 7005, u"Family members", "system-users-symbolic", tavix::kRootFamilyMembers},
    {"BtPayee", 33004, u"Payee", "avatar-default-symbolic", tavix::kRootPayees},
    {"BtProjects", 57, u"Projects", "folder-symbolic", tavix::kRootProjects},
    {"BtTags", 7006, u"Tags", "bookmark-new-symbolic", tavix::kRootTags},
};

// The window is named after the kind it shows; the kinds that are categories of something share
// the one name.
constexpr TKindText kCaptions[] = {
    {tavix::kRootFamilyMembers, 7005, u"Family members"},
    {tavix::kRootTags, 7006, u"Tags"},
    {tavix::kRootPayees, 33004, u"Payee"},
    {tavix::kRootProjects, 57, u"Projects"},
    {tavix::kRootTransactions, 7000, u"Categories"},
};

} // namespace

TFormTypes::TFormTypes(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFormTypes"));
    setWindowTitle(DirText(7000, u"Categories"));
    setMinimumSize(400, 350);
    ApplyFormFontName(*this);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    // Runs parallel to kKindButtons: entry 0 of the table fills BtTransactions, entry 7 fills
    // BtTags.
    QToolButton** slots[] = {&BtTransactions, &BtEvents, &BtBudget,   &BtLoans,
                             &BtFamily,       &BtPayee,  &BtProjects, &BtTags};
    int position = 0;
    for (const KindButton& kind : kKindButtons) {
        // Position 4 is BtFamily, so the separator stands between the first four buttons and the
        // last four.
        if (position == 4) ToolBar1->addSeparator();
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(kind.name));
        button->setText(DirText(kind.textId, kind.text));
        button->setIcon(SymbolicIcon(QString::fromLatin1(kind.icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        // The kind is kept as a 64-bit value on the button, where SelectKind reads it back to find
        // the one to check.
        button->setProperty("Tag", QVariant::fromValue<qulonglong>(kind.kind));
        button->setMinimumWidth(103);
        ToolBar1->addWidget(button);
        // The kind is copied into the handler, so each button keeps its own after the loop has
        // moved on.
        connect(button, &QToolButton::clicked, this, [this, k = kind.kind] { SelectKind(k); });
        *slots[position++] = button;
        kindButtons_.push_back(button);
    }

    FrameCategories1 = new TFrameCategories(this);
    FrameCategories1->setObjectName(QStringLiteral("FrameCategories1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 5);
    layout->addWidget(ToolBar1);
    layout->addWidget(FrameCategories1, 1);
    // A double click edits in this window; the chosen-row message means nothing here.
    receiver_ =
        new TMessageReceiver([](unsigned, std::int64_t, std::int64_t) -> std::int64_t { return 0; }, this);
}

// Both calls need the child objects, which Qt deletes later, in the base class destructor.
TFormTypes::~TFormTypes() {
    receiver_->Detach();
    FrameCategories1->Finalize();
}

void TFormTypes::Execute(std::uint64_t kind) {
    ApplyFormFontSizeOf(*this);
    // Every kind button shows at the user's font: none goes behind the bar's extension arrow.
    const QMargins margins = layout()->contentsMargins();
    // The bar's width hint plus the side margins, 8 and 8, becomes the minimum when it is larger:
    // a hint of 900 gives 916, while a hint of 300 leaves the 400 set in the constructor. It is
    // set before the geometry is restored, so a narrower stored size cannot hide buttons.
    setMinimumWidth(
        std::max(minimumWidth(), ToolBar1->sizeHint().width() + margins.left() + margins.right()));
    FrameCategories1->Initialize(receiver_->Handle());
    FrameCategories1->CategoriesTree->header()->resizeSection(1, 420);
    RestoreDialogGeometry(*this, kSettingsSection, QSize(764, 426));
    // Selected before the modal run, so the window opens with its tree, title and checked button
    // in place.
    SelectKind(kind);
    Dialogs().ExecModal(*this);
    StoreDialogGeometry(*this, kSettingsSection);
}

// Serves both the opening kind and the button clicks. The frame is set up in manage mode, with 0
// for no current entry.
void TFormTypes::SelectKind(std::uint64_t kind) {
    FrameCategories1->Setup(false, 0, kind);
    setWindowTitle(KindText(kind, kCaptions));
    // Every button is set, not just the new one. Qt has already toggled a checkable button when it
    // reports the click, so clicking the active kind would otherwise leave it unchecked.
    for (QToolButton* button : kindButtons_)
        button->setChecked(button->property("Tag").toULongLong() == kind);
}

void TFormTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Puts the keyboard in the tree, rather than on a kind button, when the window appears.
    FrameCategories1->CategoriesTree->setFocus();
    FrameCategories1->CategoriesTree->header()->viewport()->update();
}

// Opens the window for a kind, with 0 meaning the transaction categories, and returns once it is
// closed. Without an open data base nothing is shown. The form is a local object, so its
// destructor finalizes the frame before the caller goes on.
void ShowDictionaries(QWidget* owner, std::uint64_t kind) {
    if (!GetDataBase()->IsOpen()) return;
    TFormTypes form(owner);
    form.Execute(kind == 0 ? tavix::kRootTransactions : kind);
}
