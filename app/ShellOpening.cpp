/*
 * Routes the lower layer's shell openings and messages to the windows, and remembers the last
 * target so that a failed opening can name it. RouteShellRequestsThroughDialogs has to run before
 * OpenForUser, since only the opener it installs records the target.
 */
#include "ShellOpening.h"

#include "DialogService.h"
#include "QtStrings.h"
#include "ShellHooks.h"
#include "Translated.h"

#include <QApplication>

#include <string>

namespace {

// What the last opening handed to the shell, for the message when nothing opened it.
std::string& LastTarget() {
    static std::string target;
    return target;
}

} // namespace

void RouteShellRequestsThroughDialogs() {
    SetShellOpener([](ShellTarget, const std::string& target) {
        LastTarget() = target;
        return Dialogs().ShellOpen(QString::fromStdString(target));
    });
    SetMessageShower([](std::u16string_view message) {
        ::ShowPlainMessage(QApplication::activeWindow(), ToQString(message));
    });
}

void OpenForUser(QWidget* parent, const std::function<bool()>& open) {
    // Cleared first, so that an opening which fails before reaching the shell does not show the
    // address of an earlier one.
    LastTarget().clear();
    if (open()) return;
    ReportUnopened(parent, QString::fromStdString(LastTarget()));
}

void ReportUnopened(QWidget* parent, const QString& address) {
    ShowWarningBox(parent, Tr(21050, u"No program could be started to open this:") + QStringLiteral("\n\n") +
                               address + QStringLiteral("\n\n") +
                               Tr(21051, u"Open it yourself, for example by copying the address into a web "
                                         u"browser."));
}
