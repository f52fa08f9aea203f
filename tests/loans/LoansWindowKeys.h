#pragma once
// A loans page inside a window whose keys run the page's commands, as the main window's do.

#include "GuiTestSupport.h"
#include "TreeRows.h"
#include "UnitLoansViewFrame.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <utility>

// A loans page inside a window whose Enter and Delete run the page's Edit and Delete commands when
// the page offers them, as the main window's Edit menu does.
class TWindowKeysAroundPage {
public:
    explicit TWindowKeysAroundPage(TFrameLoansView& page) : page_(page) {
        auto* layout = new QVBoxLayout(&host);
        page.setParent(&host);
        layout->addWidget(&page);
        for (const auto& [key, command] : {std::pair{Qt::Key_Return, PanelCommand::Edit},
                                           std::pair{Qt::Key_Delete, PanelCommand::Delete}}) {
            auto* action = new QAction(&host);
            action->setShortcut(QKeySequence(key));
            QObject::connect(action, &QAction::triggered, &host, [&page, command] {
                if (page.CommandAvailable(static_cast<int>(command)))
                    page.ExecuteCommand(static_cast<int>(command));
            });
            host.addAction(action);
        }
        host.resize(1100, 700);
    }
    ~TWindowKeysAroundPage() { page_.setParent(nullptr); }

    // A closed dialog leaves the window inactive, and its keys dead, until it is activated again.
    [[nodiscard]] bool Activate() {
        host.show();
        host.activateWindow();
        return QTest::qWaitForWindowActive(&host);
    }

    // Puts the keyboard on the repayment's row of the lower list; false when it shows no such row.
    [[nodiscard]] bool FocusRepayment(std::uint64_t id) {
        if (!Activate()) return false;
        TVirtualDrawTree& repayments = page_.TransactionsFrame1->Tree();
        TVTNode* row = FindRowBelow(repayments.Nodes().Root(), VTUtils::kRowEntry, id);
        if (row == nullptr) return false;
        repayments.setFocus();
        repayments.FocusNode(row);
        Settle();
        return true;
    }

    // The key pressed on the widget that has the keyboard.
    void Press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        Settle();
    }

    QWidget host;

private:
    TFrameLoansView& page_;
};
