/*
 * Asks the user through real Qt dialogs unless another service is installed in their place. The
 * shorthand functions at the end build a request and send it through Dialogs(), which picks the
 * current service anew on each call, so a replacement takes effect at once. The desktop service
 * translates buttons and filter positions to Qt's terms and back. Each dialog it runs gets a key
 * hold just before exec(), which lasts until the method returns.
 */
#include "DialogService.h"

#include "FileFilter.h"
#include "KeysAhead.h"
#include "Shellhelper.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Not owned: nothing here deletes it, so whoever installs a service keeps it alive until it is
// replaced.
DialogService* installedService = nullptr;

struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

// The order of the rows matters: ShowMessage takes the first offered one as the default button
// when the request names none that fits.
constexpr ButtonPair buttonPairs[] = {
    {MessageButton::Ok, QMessageBox::Ok},
    {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
};

QMessageBox::StandardButton ToQt(MessageButton button) {
    for (const ButtonPair& pair : buttonPairs) {
        if (pair.ours == button) return pair.qt;
    }
    return QMessageBox::NoButton;
}

// Takes an int because that is what exec() returns. A value outside the table becomes None, which
// ShowMessage replaces with the Escape answer.
MessageButton FromQt(int button) {
    for (const ButtonPair& pair : buttonPairs) {
        if (pair.qt == button) return pair.ours;
    }
    return MessageButton::None;
}

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Leaves the title empty, so the service fills in its own, and goes through Dialogs() so that an
// installed service sees the shorthands too.
MessageButton ShowBox(QWidget* parent, MessageKind kind, const QString& text, MessageButtons buttons,
                      MessageButton defaultButton = MessageButton::None) {
    MessageRequest request;
    request.parent = parent;
    request.kind = kind;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return Dialogs().ShowMessage(request);
}

} // namespace

// Yes is not tried, so a box offering only Yes gives None. For Yes and No the answer is No, which
// makes closing a question count as declining it.
MessageButton EscapeButtonOf(MessageButtons buttons) {
    for (MessageButton button : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok}) {
        if (buttons.testFlag(button)) return button;
    }
    return MessageButton::None;
}

DialogService& Dialogs() {
    static DesktopDialogService desktop;
    return installedService != nullptr ? *installedService : desktop;
}

// Handing the returned pointer back in a later call restores the earlier state, including null for
// the desktop's dialogs.
DialogService* InstallDialogService(DialogService* service) {
    DialogService* previous = installedService;
    installedService = service;
    return previous;
}

MessageButton DesktopDialogService::ShowMessage(const MessageRequest& request) {
    MessageButtons buttons = request.buttons;
    if (buttons == MessageButton::None)
        buttons = MessageButton::Ok; // a box without buttons could never be closed

    QMessageBox box(IconOf(request.kind),
                    request.title.isEmpty() ? QApplication::applicationDisplayName() : request.title,
                    request.text, QMessageBox::NoButton, request.parent);
    for (const ButtonPair& pair : buttonPairs) {
        if (buttons.testFlag(pair.ours)) box.addButton(pair.qt);
    }
    MessageButton defaultButton = request.defaultButton;
    // A default that is not offered is ignored: with Yes and No offered and Cancel asked for, the
    // loop settles on Yes, the first offered row of the table.
    if (defaultButton == MessageButton::None || !buttons.testFlag(defaultButton)) {
        for (const ButtonPair& pair : buttonPairs) {
            if (buttons.testFlag(pair.ours)) {
                defaultButton = pair.ours;
                break;
            }
        }
    }
    box.setDefaultButton(ToQt(defaultButton));
    box.setEscapeButton(ToQt(EscapeButtonOf(buttons)));

    // Declared after the box so that it is destroyed first: its destructor may still use the
    // window it was given. The other dialogs below keep the same order.
    const TKeysAheadHold typedAhead(box);
    const MessageButton answer = FromQt(box.exec());
    return answer != MessageButton::None ? answer : EscapeButtonOf(buttons);
}

FileDialogResult DesktopDialogService::ShowFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent, request.title, request.initialFolder);
    const bool saving = request.kind == FileDialogKind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);

    const QStringList nameFilters = ToQtNameFilters(ParseFileFilter(request.filter));
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // Positions count from 1, the list from 0: with three filters, 2 selects nameFilters[1],
        // while 0 or 4 falls back to the first.
        const int chosen =
            request.filterIndex >= 1 && request.filterIndex <= nameFilters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(nameFilters[chosen - 1]);
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);

    FileDialogResult result;
    const TKeysAheadHold typedAhead(dialog);
    // A cancelled dialog returns the untouched result: not accepted, an empty path and filter
    // position 0.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
    result.accepted = true;
    result.path = dialog.selectedFiles().first();
    // Looks the chosen text up in the list given to the dialog: the third filter is found at 2 and
    // reported as 3. Without filters indexOf gives -1, so the position is 0.
    result.filterIndex = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    return result;
}

std::optional<QString> DesktopDialogService::ChooseFolder(QWidget* parent, const QString& title,
                                                          const QString& startFolder) {
    // A dialog object rather than the static chooser, so that the keys typed while it opens are held.
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const TKeysAheadHold typedAhead(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString folder = dialog.selectedFiles().first();
    // An empty path counts as cancelling, so a returned value is never an empty string.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

// Accepting stores the user's choices in the caller's printer; the printing itself is left to the
// caller.
bool DesktopDialogService::ShowPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    const TKeysAheadHold typedAhead(dialog);
    return dialog.exec() == QDialog::Accepted;
}

int DesktopDialogService::ExecModal(QDialog& dialog) {
    const TKeysAheadHold typedAhead(dialog);
    return dialog.exec();
}

// A target that resolves to no address stops here, before the desktop is asked to open anything.
bool DesktopDialogService::ShellOpen(const QString& target) {
    const std::optional<QUrl> url = ResolveShellTarget(target);
    return url && QDesktopServices::openUrl(*url);
}

// The answer is dropped here and in the next three, since Ok is the only button.
void ShowPlainMessage(QWidget* parent, const QString& text) {
    ShowBox(parent, MessageKind::Plain, text, MessageButton::Ok);
}

void ShowInformationBox(QWidget* parent, const QString& text) {
    ShowBox(parent, MessageKind::Information, text, MessageButton::Ok);
}

void ShowWarningBox(QWidget* parent, const QString& text) {
    ShowBox(parent, MessageKind::Warning, text, MessageButton::Ok);
}

void ShowErrorBox(QWidget* parent, const QString& text) {
    ShowBox(parent, MessageKind::Error, text, MessageButton::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text, MessageButton defaultButton) {
    return ShowBox(parent, MessageKind::Confirmation, text, MessageButton::Yes | MessageButton::No,
                   defaultButton) == MessageButton::Yes;
}
