/*
 * Stands in for the dialog service with a queue of scripted answers. The Expect calls append to
 * the queue; each service call describes its dialog in an AskedDialog and hands it to
 * TakeMatching, which compares it with the front entry only. A match is removed and supplies the
 * answer, while a mismatch goes to Fail and the caller gets the cancelling answer, so a test
 * carries on without blocking.
 */
#include "TestResponder.h"

#include "Shellhelper.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace {

QString KindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Message:
        return QStringLiteral("message box");
    case DialogKind::OpenFile:
        return QStringLiteral("open dialog");
    case DialogKind::SaveFile:
        return QStringLiteral("save dialog");
    case DialogKind::Folder:
        return QStringLiteral("folder picker");
    case DialogKind::Print:
        return QStringLiteral("print dialog");
    case DialogKind::Modal:
        return QStringLiteral("modal form");
    case DialogKind::ShellOpen:
        return QStringLiteral("shell open");
    }
    return QStringLiteral("dialog");
}

QString Describe(DialogKind kind, const QString& text) {
    // Both values go into one arg() call, which fills them in a single pass, so a "%1" inside a
    // dialog's own text stays as it is.
    return text.isEmpty() ? KindName(kind) : QStringLiteral("%1 \"%2\"").arg(KindName(kind), text);
}

QString FormNameOf(const QDialog& dialog) {
    return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                         : dialog.objectName();
}

} // namespace

TTestResponder::TTestResponder(FailureHook onFailure) : onFailure_(std::move(onFailure)) {
    // The service in place until now is kept for the destructor to put back, so nested responders
    // must be destroyed in reverse order of their making.
    previous_ = InstallDialogService(this);
}

TTestResponder::~TTestResponder() {
    // This can still call the failure hook, so whatever the hook refers to must outlive the
    // responder.
    VerifyAllAnswered();
    InstallDialogService(previous_);
}

TTestResponder& TTestResponder::ExpectMessage(const QString& textPart, MessageButton answer) {
    return ExpectMessage(textPart, answer, {});
}

TTestResponder& TTestResponder::ExpectMessage(const QString& textPart, MessageButton answer,
                                              WhileShown whileShown) {
    // The values go by position in the order of Expectation's fields; a field added in the middle
    // there has to be added in every Expect method.
    expected_.push_back({DialogKind::Message, textPart, answer, {}, 0, false, {}, std::move(whileShown)});
    return *this;
}

TTestResponder& TTestResponder::ExpectOpenFile(std::optional<QString> answer, int filterIndex) {
    // The match text stays empty, and since every string contains the empty one, any title passes:
    // only the kind and the place in the queue count.
    expected_.push_back(
        {DialogKind::OpenFile, {}, MessageButton::None, std::move(answer), filterIndex, false, {}, {}});
    return *this;
}

TTestResponder& TTestResponder::ExpectSaveFile(std::optional<QString> answer, int filterIndex) {
    expected_.push_back(
        {DialogKind::SaveFile, {}, MessageButton::None, std::move(answer), filterIndex, false, {}, {}});
    return *this;
}

TTestResponder& TTestResponder::ExpectFolder(std::optional<QString> answer) {
    expected_.push_back({DialogKind::Folder, {}, MessageButton::None, std::move(answer), 0, false, {}, {}});
    return *this;
}

TTestResponder& TTestResponder::ExpectPrintDialog(bool accept) {
    expected_.push_back({DialogKind::Print, {}, MessageButton::None, {}, 0, accept, {}, {}});
    return *this;
}

TTestResponder& TTestResponder::ExpectModal(const QString& formName, FormScript script) {
    expected_.push_back(
        {DialogKind::Modal, formName, MessageButton::None, {}, 0, false, std::move(script), {}});
    return *this;
}

TTestResponder& TTestResponder::ExpectShellOpen(const QString& targetPart, bool opened) {
    // `accept` carries `opened` here, as it carries the answer for a print dialog.
    expected_.push_back({DialogKind::ShellOpen, targetPart, MessageButton::None, {}, 0, opened, {}, {}});
    return *this;
}

void TTestResponder::VerifyAllAnswered() {
    while (!expected_.empty()) {
        const Expectation& left = expected_.front();
        // `left` refers into the queue, so the entry is popped only after its description is
        // built.
        Fail(QStringLiteral("expected %1 was never shown").arg(Describe(left.kind, left.match)));
        expected_.pop_front();
    }
}

void TTestResponder::Fail(const QString& failure) {
    // Recorded before the hook runs, so Failures() has the entry even with an empty hook.
    failures_.append(failure);
    if (onFailure_) onFailure_(failure);
}

std::optional<TTestResponder::Expectation> TTestResponder::TakeMatching(const AskedDialog& asked) {
    // Noted before any check, so Asked() also lists the dialogs that were not expected.
    asked_.push_back(asked);
    if (expected_.empty()) {
        Fail(
            QStringLiteral("unexpected %1: nothing more was expected").arg(Describe(asked.kind, asked.text)));
        return std::nullopt;
    }
    const Expectation& next = expected_.front();
    bool matches = next.kind == asked.kind;
    // A form must match by its whole object name or class name; the other kinds need only a part,
    // case-sensitive: "changes" matches "Save changes?", "Changes" does not.
    if (matches && asked.kind == DialogKind::Modal)
        matches = next.match == asked.text || next.match == asked.formClass;
    else if (matches)
        matches = asked.text.contains(next.match);
    if (!matches) {
        // The expectation stays, so a test that goes on sees the dialog it was waiting for.
        Fail(QStringLiteral("unexpected %1 while waiting for %2")
                 .arg(Describe(asked.kind, asked.text), Describe(next.kind, next.match)));
        return std::nullopt;
    }
    // Taken off the queue before the answer is played, so a dialog opened from a form script or a
    // WhileShown callback meets the next expectation.
    Expectation taken = std::move(expected_.front());
    expected_.pop_front();
    return taken;
}

MessageButton TTestResponder::ShowMessage(const MessageRequest& request) {
    AskedDialog asked;
    asked.kind = DialogKind::Message;
    asked.text = request.text;
    asked.messageKind = request.kind;
    asked.buttons = request.buttons;
    asked.defaultButton = request.defaultButton;
    const MessageButton escape = EscapeButtonOf(request.buttons);

    const std::optional<Expectation> expectation = TakeMatching(asked);
    if (!expectation) return escape;
    // Runs before the button check, so it has its effect even when the scripted answer then turns
    // out not to be offered.
    if (expectation->whileShown) expectation->whileShown();
    if (!request.buttons.testFlag(expectation->button)) {
        Fail(QStringLiteral("message box \"%1\" offers no button for the scripted answer").arg(request.text));
        return escape;
    }
    return expectation->button;
}

FileDialogResult TTestResponder::ShowFileDialog(const FileDialogRequest& request) {
    AskedDialog asked;
    asked.kind = request.kind == FileDialogKind::Save ? DialogKind::SaveFile : DialogKind::OpenFile;
    asked.text = request.title;
    asked.filter = request.filter;
    asked.filterIndex = request.filterIndex;
    asked.folder = request.initialFolder;
    asked.fileName = request.fileName;

    const std::optional<Expectation> expectation = TakeMatching(asked);
    // A scripted cancel and an unexpected dialog both end here; only the latter has been reported
    // as a failure.
    if (!expectation || !expectation->path) return {};
    return {true, *expectation->path,
            expectation->filterIndex > 0 ? expectation->filterIndex : request.filterIndex};
}

std::optional<QString> TTestResponder::ChooseFolder(QWidget*, const QString& title,
                                                    const QString& startFolder) {
    AskedDialog asked;
    asked.kind = DialogKind::Folder;
    asked.text = title;
    asked.folder = startFolder;
    const std::optional<Expectation> expectation = TakeMatching(asked);
    return expectation ? expectation->path : std::nullopt;
}

bool TTestResponder::ShowPrintDialog(QPrinter&, QWidget*) {
    AskedDialog asked;
    asked.kind = DialogKind::Print;
    const std::optional<Expectation> expectation = TakeMatching(asked);
    return expectation && expectation->accept;
}

int TTestResponder::ExecModal(QDialog& dialog) {
    AskedDialog asked;
    asked.kind = DialogKind::Modal;
    asked.text = FormNameOf(dialog);
    asked.formClass = QString::fromLatin1(dialog.metaObject()->className());

    std::optional<Expectation> expectation = TakeMatching(asked);
    if (!expectation) {
        // exec() never runs on this path, so the result is set by hand for callers that read
        // dialog.result() afterwards.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }

    // The script runs from the form's own event loop, once exec() has shown it. The flags outlive
    // this call in case the form closes itself before the script gets its turn.
    auto execReturned = std::make_shared<bool>(false);
    auto scriptRan = std::make_shared<bool>(false);
    QPointer<QDialog> form(&dialog);
    FormScript script = std::move(expectation->script);
    const QString name = asked.text;
    // Queued before exec(), which blocks until the form closes. With the dialog as context, Qt
    // drops the call if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        &dialog,
        [this, form, script, name, execReturned, scriptRan] {
            // A form that closed early can leave this call pending after ExecModal has returned;
            // it then ends here without touching the responder.
            if (*execReturned || form.isNull()) return;
            *scriptRan = true;
            if (script) script(*form);
            // The script may have deleted the form, hence the second null check. An empty script
            // also arrives here with the form still open.
            if (!form.isNull() && form->isVisible()) {
                Fail(QStringLiteral("modal form \"%1\" was left open by its script").arg(name));
                // Without this, exec() would go on waiting and the test would hang.
                form->reject();
            }
        },
        Qt::QueuedConnection);

    const int result = dialog.exec();
    *execReturned = true;
    if (!*scriptRan)
        Fail(QStringLiteral("modal form \"%1\" closed before its script could drive it").arg(name));
    return result;
}

bool TTestResponder::ShellOpen(const QString& target) {
    AskedDialog asked;
    asked.kind = DialogKind::ShellOpen;
    asked.text = target;
    const std::optional<Expectation> expectation = TakeMatching(asked);
    // With `opened` false the target is not resolved at all; with true it must also resolve. The
    // expectation is used up either way.
    return expectation && expectation->accept && ResolveShellTarget(target).has_value();
}
