/*
 * Keeps, for each data base, the path of another copy to synchronize with and whether that should
 * happen automatically, and lets the user edit both. ReadSyncSetUp and WriteSyncSetUp convert
 * between a TSyncSetUp and three settings entries; Execute shows what is stored and writes it back
 * on OK. The automatic tick depends on the path field, so automaticWanted_ remembers the user's
 * wish while the field is empty and the box cannot show it. The merging itself is not done here.
 */
#include "UnitSynchronization.h"

#include "DataFolderDialogs.h"
#include "DialogButtons.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "Settingsstorage.h"
#include "TextEncoding.h"
#include "Translated.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr const char* kSection = "Synchronization";

// Data base 42 has its path under "42" and its two switches under "42_enabled" and "42_auto".
// Changing this form would leave stored set-ups unfound.
std::string Key(std::uint64_t dataBaseId, const char* suffix) {
    return std::to_string(dataBaseId) + suffix;
}

} // namespace

// Each value depends on the one before: the path is read only when enabled is 1, and automatic can
// be true only with a path. A set-up that is turned off therefore comes back with an empty path,
// whatever the other entries hold.
TSyncSetUp ReadSyncSetUp(std::uint64_t dataBaseId) {
    auto* settings = GetSettings();
    TSyncSetUp setUp;
    setUp.enabled = settings->ReadInteger(kSection, Key(dataBaseId, "_enabled"), 0) == 1;
    if (setUp.enabled)
        setUp.otherCopy = PathFromText(settings->ReadString(kSection, Key(dataBaseId, ""), u""));
    setUp.automatic =
        !setUp.otherCopy.empty() && settings->ReadInteger(kSection, Key(dataBaseId, "_auto"), 0) == 1;
    return setUp;
}

void WriteSyncSetUp(std::uint64_t dataBaseId, const TSyncSetUp& setUp) {
    auto* settings = GetSettings();
    settings->WriteString(kSection, Key(dataBaseId, ""), TextFromPath(setUp.otherCopy));
    // Derived from the path and not from setUp.enabled, so a caller such as Execute need not fill
    // that field in.
    settings->WriteInteger(kSection, Key(dataBaseId, "_enabled"), setUp.otherCopy.empty() ? 0 : 1);
    settings->WriteInteger(kSection, Key(dataBaseId, "_auto"), setUp.automatic ? 1 : 0);
}

TFormSynchronization::TFormSynchronization(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormSynchronization"));
    setWindowTitle(Tr(1118, u"Synchronize"));
    ApplyDefaultFontName(*this);

    auto* explanation = new QLabel(
        Tr(38170, u"Sync now merges the open data base with another copy of it, for example one on a "
                  u"memory stick or a shared folder, and writes the result into both. Where the other "
                  u"copy does not exist yet, it is written there."),
        this);
    explanation->setWordWrap(true);
    auto* label = new QLabel(Tr(38171, u"Other copy (leave empty to turn synchronization off):"), this);
    EdOtherCopy = new QLineEdit(this);
    EdOtherCopy->setObjectName(QStringLiteral("EdOtherCopy"));
    EdOtherCopy->setMinimumWidth(380);
    label->setBuddy(EdOtherCopy);
    BtBrowse = new QPushButton(Tr(38172, u"Browse..."), this);
    BtBrowse->setObjectName(QStringLiteral("BtBrowse"));
    CbAutomatic = new QCheckBox(
        Tr(38173, u"Synchronize automatically after opening and before closing the data base"), this);
    CbAutomatic->setObjectName(QStringLiteral("CbAutomatic"));
    QDialogButtonBox* buttons = NewOkCancelButtons(this, Tr(1, u"OK"), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EdOtherCopy, 1);
    fileRow->addWidget(BtBrowse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addWidget(CbAutomatic);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    connect(EdOtherCopy, &QLineEdit::textChanged, this, [this] { ShowAutomaticChoice(); });
    // The clicked signal comes from the user alone, while toggled would also follow the setChecked
    // in ShowAutomaticChoice and overwrite the remembered wish as soon as the path is emptied.
    connect(CbAutomatic, &QCheckBox::clicked, this, [this](bool checked) { automaticWanted_ = checked; });
    connect(BtBrowse, &QPushButton::clicked, this, [this] { BtBrowseClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
}

// A true `automatic` ticks the box beforehand even where the stored set-up has it off. It is a
// suggestion only: nothing is stored until OK.
bool TFormSynchronization::Execute(std::uint64_t dataBaseId, const std::filesystem::path& openFile,
                                   bool automatic) {
    ApplyFormFontSize(*this);
    openFile_ = openFile;
    const TSyncSetUp setUp = ReadSyncSetUp(dataBaseId);
    automaticWanted_ = setUp.automatic || automatic;
    EdOtherCopy->setText(PathToQString(setUp.otherCopy));
    // Called directly because setText sends no textChanged when the text stays the same, for
    // example empty both times, although automaticWanted_ may have changed.
    ShowAutomaticChoice();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    TSyncSetUp chosen;
    chosen.otherCopy = QStringToPath(EdOtherCopy->text().trimmed());
    chosen.automatic = !chosen.otherCopy.empty() && CbAutomatic->isChecked();
    WriteSyncSetUp(dataBaseId, chosen);
    return true;
}

// With the wish on, emptying the path clears and disables the box, and typing a path ticks it
// again. Spaces alone count as no path, as they do in Execute and BtOkClick.
void TFormSynchronization::ShowAutomaticChoice() {
    const bool named = !EdOtherCopy->text().trimmed().isEmpty();
    CbAutomatic->setEnabled(named);
    CbAutomatic->setChecked(named && automaticWanted_);
}

void TFormSynchronization::BtBrowseClick() {
    // A save dialog: the other copy may be a file still to be written.
    FileDialogRequest request = DataFolderFileRequest(this, FileDialogKind::Save, kDataBaseFilter);
    request.defaultSuffix = QStringLiteral("lgd");
    request.fileName = EdOtherCopy->text();
    const FileDialogResult chosen = Dialogs().ShowFileDialog(request);
    // Cancelling keeps the typed path. A new one goes through setText, whose textChanged signal
    // updates the automatic choice as typing does.
    if (chosen.accepted && !chosen.path.isEmpty()) EdOtherCopy->setText(chosen.path);
}

void TFormSynchronization::BtOkClick() {
    const QString text = EdOtherCopy->text().trimmed();
    // An empty field skips the comparison, since turning synchronization off is a valid answer.
    if (!text.isEmpty()) {
        // The overloads taking an error_code return instead of throwing. When the other copy does
        // not exist yet, equivalent gives false, and the comparison of the weakly_canonical paths
        // still decides by name. For existing files, equivalent also recognizes one file reached
        // by two names, such as a link.
        std::error_code error;
        const std::filesystem::path other = QStringToPath(text);
        // Merging a file into itself would only rewrite it; the user meant another copy.
        if (std::filesystem::equivalent(other, openFile_, error) ||
            std::filesystem::weakly_canonical(other, error) ==
                std::filesystem::weakly_canonical(openFile_, error)) {
            ShowWarningBox(this, Tr(38174, u"The other copy must be another file than the open data base."));
            return;
        }
    }
    accept();
}
