#pragma once

// Every modal form, message box, file, folder and print dialog and every shell open goes through
// one service, so that tests can answer them in order instead of blocking on a real dialog.

#include <QFlags>
#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

enum class MessageButton : unsigned { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest {
    QWidget* parent = nullptr;
    MessageKind kind = MessageKind::Plain;
    QString title; // empty: the application's name
    QString text;
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::None; // None: the first offered of Ok, Cancel, Yes, No
};

// What Escape answers a box offering `buttons`: Cancel, else No, else Ok; None when it offers none.
MessageButton EscapeButtonOf(MessageButtons buttons);

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    QWidget* parent = nullptr;
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString filter;      // "Description (*.ext)|*.ext|..."
    int filterIndex = 1; // the pair chosen at first, counted from 1
    QString initialFolder;
    QString fileName;      // preset name, shown in the name field
    QString defaultSuffix; // added by the dialog when the user types a name without one
};

struct FileDialogResult {
    bool accepted = false;
    QString path;
    int filterIndex = 0; // the pair the user left chosen, counted from 1
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // The button that closed the box; closing it otherwise counts as its Cancel, No or Ok button,
    // in that order of preference.
    virtual MessageButton ShowMessage(const MessageRequest& request) = 0;
    virtual FileDialogResult ShowFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                                const QString& startFolder) = 0;
    virtual bool ShowPrintDialog(QPrinter& printer, QWidget* parent) = 0;
    // Shows the form modally and returns its result code (QDialog::Accepted, QDialog::Rejected or
    // whatever the form passed to done()).
    virtual int ExecModal(QDialog& dialog) = 0;
    // Opens a document or an http, https or mailto address with the desktop's program for it.
    // Never runs a command line; false when the target is refused or could not be opened.
    virtual bool ShellOpen(const QString& target) = 0;
};

// The service every window calls: the one installed last, else the desktop's real dialogs.
DialogService& Dialogs();

// Makes `service` the current one and returns the one it replaces; nullptr goes back to the
// desktop's dialogs. User-interface thread only.
DialogService* InstallDialogService(DialogService* service);

// The real dialogs of the desktop.
class DesktopDialogService final : public DialogService {
public:
    MessageButton ShowMessage(const MessageRequest& request) override;
    FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                        const QString& startFolder) override;
    bool ShowPrintDialog(QPrinter& printer, QWidget* parent) override;
    int ExecModal(QDialog& dialog) override;
    bool ShellOpen(const QString& target) override;
};

// Shorthands for the boxes the windows show most.
void ShowPlainMessage(QWidget* parent, const QString& text);
void ShowInformationBox(QWidget* parent, const QString& text);
void ShowWarningBox(QWidget* parent, const QString& text);
void ShowErrorBox(QWidget* parent, const QString& text);
// A confirmation with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, MessageButton defaultButton = MessageButton::No);
