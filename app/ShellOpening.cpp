#include "ShellOpening.h"

#include "DialogService.h"
#include "QtStrings.h"
#include "ShellHooks.h"

#include <QApplication>

void RouteShellRequestsThroughDialogs() {
    SetShellOpener([](ShellTarget, const std::string& target) {
        return Dialogs().ShellOpen(QString::fromStdString(target));
    });
    SetMessageShower([](std::u16string_view message) {
        ::ShowPlainMessage(QApplication::activeWindow(), ToQString(message));
    });
}
