#pragma once

// Answers the dialogs of a test in the order the test expects them. While it lives it is the
// current dialog service. A dialog nobody expected, or an expectation nobody asked for, is
// reported through the failure hook (a test passes one that calls ADD_FAILURE) and kept in
// Failures().

#include "DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class DialogKind { Message, OpenFile, SaveFile, Folder, Print, Modal, ShellOpen };

// What a window asked for, as the responder saw it.
struct AskedDialog {
    DialogKind kind = DialogKind::Message;
    QString text; // message text, file dialog or folder picker title, form name, shell target
    MessageKind messageKind = MessageKind::Plain;
    MessageButtons buttons;
    MessageButton defaultButton = MessageButton::None;
    QString filter;
    int filterIndex = 0;
    QString folder; // initial folder of a file dialog, start folder of the folder picker
    QString fileName;
    QString formClass;
};

class TTestResponder final : public DialogService {
public:
    using FailureHook = std::function<void(const QString& failure)>;
    // Runs on the live, shown form; it drives the form (clicks, keys) and must close it.
    using FormScript = std::function<void(QDialog& form)>;
    // Runs while a message box is up, before it is answered: the window behind it is as the user
    // sees it then.
    using WhileShown = std::function<void()>;

    explicit TTestResponder(FailureHook onFailure);
    ~TTestResponder() override;
    TTestResponder(const TTestResponder&) = delete;
    TTestResponder& operator=(const TTestResponder&) = delete;

    // A message box whose text contains `textPart`, closed with `answer`.
    TTestResponder& ExpectMessage(const QString& textPart, MessageButton answer);
    TTestResponder& ExpectMessage(const QString& textPart, MessageButton answer, WhileShown whileShown);
    // File dialogs answered with a path, or cancelled with std::nullopt. A filter index of 0 leaves
    // the filter the window chose.
    TTestResponder& ExpectOpenFile(std::optional<QString> answer, int filterIndex = 0);
    TTestResponder& ExpectSaveFile(std::optional<QString> answer, int filterIndex = 0);
    TTestResponder& ExpectFolder(std::optional<QString> answer);
    TTestResponder& ExpectPrintDialog(bool accept);
    // A modal form whose object name or class name is `formName`; it is really shown, and
    // `script` drives it.
    TTestResponder& ExpectModal(const QString& formName, FormScript script);
    // A shell open whose target contains `targetPart`; answered `opened` for targets the desktop
    // would be given, false for those it refuses.
    TTestResponder& ExpectShellOpen(const QString& targetPart, bool opened = true);

    const std::vector<AskedDialog>& Asked() const { return asked_; }
    const QStringList& Failures() const { return failures_; }
    std::size_t Unanswered() const { return expected_.size(); }
    // Reports every expectation still waiting and forgets it; the destructor does it too.
    void VerifyAllAnswered();

    MessageButton ShowMessage(const MessageRequest& request) override;
    FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                        const QString& startFolder) override;
    bool ShowPrintDialog(QPrinter& printer, QWidget* parent) override;
    int ExecModal(QDialog& dialog) override;
    bool ShellOpen(const QString& target) override;

private:
    struct Expectation {
        DialogKind kind;
        QString match;
        MessageButton button = MessageButton::None;
        std::optional<QString> path;
        int filterIndex = 0;
        bool accept = false;
        FormScript script;
        WhileShown whileShown;
    };

    std::optional<Expectation> TakeMatching(const AskedDialog& asked);
    void Fail(const QString& failure);

    FailureHook onFailure_;
    DialogService* previous_ = nullptr;
    std::deque<Expectation> expected_;
    std::vector<AskedDialog> asked_;
    QStringList failures_;
};
