/*
 * Asks how a new data-base file should start out, asks for its name and writes it. The constructor
 * builds the widgets once; each run of Execute then adjusts them to whether a data base is open,
 * since only an open one can be copied. When both the choice and the file name are accepted, the
 * open data base is saved and the new file is made from its content, from a template or from
 * scratch. Cancelling either dialog returns before anything is saved or replaced.
 */
#include "UnitNewBaseWizard.h"

#include "Basicutils.h"
#include "DataBaseAccess.h"
#include "DataFolderDialogs.h"
#include "DialogButtons.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "MainWindowTexts.h"
#include "Settingsstorage.h"
#include "StartupRules.h"
#include "TextEncoding.h"
#include "Translated.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The box starts ticked, so a copy takes all four parts unless the user clears some. The parent
// widget owns it.
QCheckBox* MakePartBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(true);
    return box;
}

} // namespace

TFormNewBaseWizard::TFormNewBaseWizard(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormNewBaseWizard"));
    ApplyDefaultFontName(*this);
    setWindowTitle(Tr(31000, u"New data base"));

    RBCreateEmpty = new QRadioButton(Tr(31001, u"Create empty data base"), this);
    RBCreateEmpty->setObjectName(QStringLiteral("RBCreateEmpty"));
    RBCreateEmpty->setChecked(true);
    RBCopy = new QRadioButton(Tr(31002, u"Copy structure"), this);
    RBCopy->setObjectName(QStringLiteral("RBCopy"));
    CBAccounts = MakePartBox(this, "CBAccounts", Tr(1005, u"Accounts"));
    CBCurrencies = MakePartBox(this, "CBCurrencies", Tr(1003, u"Currencies"));
    CBCategories = MakePartBox(this, "CBCategories", Tr(1007, u"Categories"));
    CBUsers = MakePartBox(this, "CBUsers", Tr(1117, u"Users"));
    QDialogButtonBox* buttons = NewOkCancelButtons(this, Tr(1, u"OK"), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* parts = new QVBoxLayout;
    // The left margin sets the part boxes in under the copy choice they depend on.
    parts->setContentsMargins(24, 0, 0, 0);
    for (QCheckBox* box : {CBAccounts, CBCurrencies, CBCategories, CBUsers})
        parts->addWidget(box);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RBCreateEmpty);
    layout->addWidget(RBCopy);
    layout->addLayout(parts);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The two radio buttons exclude each other as children of one parent, so one click toggles
    // both and RBCopyClick runs twice. It works from the current state alone, so the second run
    // settles the result.
    connect(RBCreateEmpty, &QRadioButton::toggled, this, [this] { RBCopyClick(); });
    connect(RBCopy, &QRadioButton::toggled, this, [this] { RBCopyClick(); });
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Disabled boxes keep their ticks, so going to the empty choice and back brings the same selection
// of parts back.
void TFormNewBaseWizard::RBCopyClick() {
    const bool copy = RBCopy->isChecked();
    for (QCheckBox* box : {CBAccounts, CBCurrencies, CBCategories, CBUsers})
        box->setEnabled(copy);
}

// `fileName` is written only on success; after a false return the caller's text is as it was.
bool TFormNewBaseWizard::Execute(QString& fileName) {
    ApplyFormFontSize(*this);
    TDataBase& db = TheDataBase();
    const bool open = IsOpen(db);
    RBCopy->setEnabled(open);
    // A copy choice left from an earlier run would stay checked even though its button is now
    // disabled.
    if (!open) RBCreateEmpty->setChecked(true);
    // Called directly because setChecked sends no toggled signal when the state does not change,
    // as on a first run, where the part boxes would otherwise still be enabled.
    RBCopyClick();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;

    const FileDialogResult chosen =
        Dialogs().ShowFileDialog(DataFolderFileRequest(this, FileDialogKind::Save, kDataBaseFilter));
    if (!chosen.accepted || chosen.path.isEmpty()) return false;
    const std::filesystem::path path = QStringToPath(ToQString(WithDataFileExtension(ToU16(chosen.path))));

    const MainMessageTable messages = LoadMainMessageTable();
    // Both ways below replace the open data base's content: its changes must be on disk first,
    // unless the user, told why they are not, lets them go.
    if (IsOpen(db)) {
        const DataBaseResult saved = SaveFile(db, false);
        if (saved != DataBaseResult::Done &&
            !AskYesNo(this,
                      ToQString(messages.saveFailedCloseAnyway) + QStringLiteral("\n\n") +
                          ToQString(FailureText(messages, saved, TextFromPath(FileNameOf(db)),
                                                LastFileReport(db).error)),
                      MessageButton::No))
            return false;
    }
    DataBaseResult created = DataBaseResult::Done;
    // The state is asked again and not taken from `open`, which was read before the dialogs ran.
    if (RBCopy->isChecked() && IsOpen(db)) {
        tavix::TKeptContent kept;
        kept.currencies = CBCurrencies->isChecked();
        kept.accounts = CBAccounts->isChecked();
        kept.categories = CBCategories->isChecked();
        kept.users = CBUsers->isChecked();
        created = CreateFileFromContent(db, path, kept);
    } else if (OpenFile(db, GetTemplateFileName()) == DataBaseResult::Done && LogIn(db, 0)) {
        // Logging in loads the template's own defaults (its default currency above all); without
        // it the new file would keep those of whatever was open before, or none at first start.
        created = CreateFileFromContent(
            db, path, {.currencies = true, .accounts = true, .categories = true, .users = true});
    } else {
        // Without a usable template the new file gets the built-in content.
        created = CreateNewFile(db, path);
    }
    // One check serves all three ways of making the file.
    if (created != DataBaseResult::Done) {
        ShowErrorBox(this, ToQString(messages.saveFailed) + QStringLiteral("\n") +
                               ToQString(FailureText(messages, created, TextFromPath(path),
                                                     LastFileReport(db).error)));
        return false;
    }
    fileName = PathToQString(path);
    // TFormOpenDemoWizard reads this entry, and a 0 makes its box start unticked. It is written
    // only once a file exists, so a failed or cancelled run leaves the start-up choice alone.
    GetSettings()->WriteInteger("Main", "OpenBaseWizard", 0);
    return true;
}
