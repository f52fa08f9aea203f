// The program's entry: the application object, the main window and the message loop. An
// exception that escapes a command is shown in an error box and the program goes on; one that
// reaches this level is shown before the program ends.

#include "CalculatorLink.h"
#include "DialogService.h"
#include "FormCalculator.h"
#include "KeysAhead.h"
#include "PressOnEnter.h"
#include "ProgramWindows.h"
#include "TransactionFrames.h"
#include "UnitMain.h"
#include "UnitSelectType.h"

#include <QApplication>
#include <QIcon>

#include <exception>

namespace {

class TApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowErrorBox(activeWindow(), QString::fromLocal8Bit(error.what()));
        } catch (...) {
            ShowErrorBox(activeWindow(), QString());
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verodavo"));
    // Installed, the desktop knows the program by its entry and its icon by that name.
    QGuiApplication::setDesktopFileName(QStringLiteral("verodavo"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("verodavo")));
    // Before the keys-ahead pacing: the filter installed last sees each key first, and the pacing
    // must see every key, Enter on a button included.
    InstallPressOnEnter();
    // From the first key on: a command may open a modal window while keys behind it are read.
    StartHoldingKeysAhead();
    TProgramWindows windows;
    InstallShellWindows(&windows);
    InstallTransactionFrames();
    InstallCategoryPicker();
    SetCalculatorRunner(
        [](QWidget* owner, double& value, QChar key) { return ShowCalculator(owner, value, key.unicode()); });
    try {
        TFormMain window(QApplication::arguments().mid(1));
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        ShowErrorBox(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(nullptr, QString());
    }
    return 1;
}
