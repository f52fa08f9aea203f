/*
 * Offers the demo data base and a new file as two large buttons and reports the choice through the
 * dialog's result. The demo button rejects and the create button accepts, so Escape counts the
 * same as choosing the demo. Around the dialog, Execute loads and stores the tick for the next
 * start, in the entry that TFormNewBaseWizard sets to 0 after making a file.
 */
#include "UnitOpenDemoWizard.h"

#include "Basicutils.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "ImageList.h"
#include "Settingsstorage.h"
#include "SymbolicIcons.h"
#include "Translated.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QVBoxLayout>

TFormOpenDemoWizard::TFormOpenDemoWizard(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormOpenDemoWizard"));
    ApplyDefaultFontName(*this);
    setWindowTitle(Tr(30000, u"Open database"));
    UseIconTheme();

    BtOpenDemo = new QCommandLinkButton(Tr(30001, u"Open demo database"),
                                        Tr(30004, u"recommended for beginners"), this);
    BtOpenDemo->setObjectName(QStringLiteral("BtOpenDemo"));
    BtOpenDemo->setIcon(SymbolicIcon(QStringLiteral("x-office-spreadsheet-symbolic")));
    BtOpenDemo->setIconSize(QSize(48, 48));
    BtOpenDemo->setDefault(true);
    BtCreate = new QCommandLinkButton(Tr(30002, u"Create new file"), Tr(30005, u"empty data base"), this);
    BtCreate->setObjectName(QStringLiteral("BtCreate"));
    BtCreate->setIcon(SymbolicIcon(QStringLiteral("document-new-symbolic")));
    BtCreate->setIconSize(QSize(48, 48));
    CBOpenThisDialog = new QCheckBox(Tr(30003, u"Open this dialog on next startup"), this);
    CBOpenThisDialog->setObjectName(QStringLiteral("CBOpenThisDialog"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BtOpenDemo);
    layout->addWidget(BtCreate);
    layout->addSpacing(8);
    layout->addWidget(CBOpenThisDialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtOpenDemo, &QCommandLinkButton::clicked, this, &QDialog::reject);
    connect(BtCreate, &QCommandLinkButton::clicked, this, &QDialog::accept);
}

bool TFormOpenDemoWizard::Execute() {
    ApplyFormFontSize(*this);
    auto* settings = GetSettings();
    // A missing entry reads as 1, so the box is ticked until something else has been stored.
    CBOpenThisDialog->setChecked(settings->ReadInteger("Main", "OpenBaseWizard", 1) == 1);
    // The help opens beside the choice, for a first look around.
    OpenHelpFile();
    const bool create = Dialogs().ExecModal(*this) == QDialog::Accepted;
    // Stored whichever way the dialog was closed, so a changed tick also counts when the demo was
    // chosen.
    settings->WriteInteger("Main", "OpenBaseWizard", CBOpenThisDialog->isChecked() ? 1 : 0);
    return create;
}
