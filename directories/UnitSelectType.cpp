/*
 * Wraps the category frame in a modal dialog that returns one chosen entry or several. Both entry
 * points follow the same order: Prepare connects the frame to the dialog, a setup call fills it
 * for the kind, Run shows it, and the selection is then read from the frame. A double click in the
 * tree comes back as a message that accepts the dialog.
 */
#include "UnitSelectType.h"

#include "DialogService.h"
#include "DirectoryForms.h"
#include "Messages.h"
#include "TavixDB.h"
#include "UnitFrameCategories.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

constexpr const char* kSettingsSection = "SelectCategoryWindow";

constexpr TKindText kCaptions[] = {
    {tavix::kRootFamilyMembers, 7005, u"Family members"},
    {tavix::kRootTags, 408, u"Tags"},
    {tavix::kRootPayees, 33004, u"Payee"},
    {tavix::kRootProjects, 57, u"Projects"},
    {tavix::kRootTransactions, 1007, u"Categories"},
};

} // namespace

TFormSelectType::TFormSelectType(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFormSelectType"));
    setMinimumSize(333, 300);
    ApplyFormFontName(*this);
    FrameCategories1 = new TFrameCategories(this);
    FrameCategories1->setObjectName(QStringLiteral("FrameCategories1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(FrameCategories1);
    // The frame knows its owner only as a window handle, so its messages arrive here and are
    // turned into a call on the dialog.
    receiver_ = new TMessageReceiver(
        [this](unsigned message, std::int64_t, std::int64_t) -> std::int64_t {
            if (message == kCategoryChosenMessage) CloseWithOk();
            return 0;
        },
        this);
}

// The message handler captures this dialog, so the receiver is detached first, while the dialog's
// members still exist.
TFormSelectType::~TFormSelectType() {
    receiver_->Detach();
}

void TFormSelectType::Prepare(std::uint64_t kind) {
    ApplyFormFontSizeOf(*this);
    setWindowTitle(KindText(kind, kCaptions));
    // Has to come before Setup or SetupMany, which both callers run straight after Prepare.
    FrameCategories1->Initialize(receiver_->Handle());
    RestoreDialogGeometry(*this, kSettingsSection, QSize(426, 361));
}

bool TFormSelectType::Run() {
    const bool accepted = Dialogs().ExecModal(*this) == QDialog::Accepted;
    // Closing: the frame keeps its column width, the window its size.
    FrameCategories1->Finalize();
    StoreDialogGeometry(*this, kSettingsSection);
    return accepted;
}

std::uint64_t TFormSelectType::SelectOne(std::uint64_t currentId, std::uint64_t kind) {
    Prepare(kind);
    FrameCategories1->Setup(true, currentId, kind);
    // Cancel gives back the id passed in, so a caller cannot tell it from choosing the same entry
    // again.
    if (!Run()) return currentId;
    // The rows outlive Finalize; the focus is still on the chosen one.
    return FrameCategories1->GetSelectedId();
}

bool TFormSelectType::SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t kind) {
    Prepare(kind);
    FrameCategories1->SetupMany(ids, kind);
    // Returning here leaves the caller's list as it was; it is written only after OK.
    if (!Run()) return false;
    FrameCategories1->GetSelectedIds(ids);
    return true;
}

void TFormSelectType::CloseWithOk() {
    accept();
}

void TFormSelectType::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the focus in the tree, typed letters reach its keyboard search at once.
    FrameCategories1->CategoriesTree->setFocus();
    FrameCategories1->CategoriesTree->header()->viewport()->update();
}

void InstallCategoryPicker() {
    // Registers a maker instead of a dialog: a new picker is built for each request and belongs to
    // the caller through the unique_ptr.
    SetCategoryPickerMaker([](QWidget* owner) { return std::make_unique<TFormSelectType>(owner); });
}
