// Renders the Transactions panel's register over the demo data base for people to look at.

#include "DataBase.h"
#include "GuiTestSupport.h"
#include "ImageList.h"
#include "SymbolicIcons.h"
#include "TransactionsPanelView.h"
#include "UnitTransactionsFrame.h"

#include <QDir>
#include <QHelpEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class RegisterScreenshot : public GuiTest {
protected:
    RegisterScreenshot() : icons(QSize(24, 24)) {
        for (const char* name : {"folder-symbolic", "user-home-symbolic", "emoji-food-symbolic"})
            icons.Add(SymbolicIcon(QString::fromLatin1(name)));
        GetSettings()->CategoriesIcons24 = &icons;
    }
    ~RegisterScreenshot() override {
        GetSettings()->CategoriesIcons24 = nullptr;
        ReleaseDataBaseHolder();
    }
    void Save(QWidget& widget, const char* name) {
        const QString folder = QStringLiteral(VERODAVO_SCREENSHOT_FOLDER);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + '/' + QString::fromLatin1(name);
        ASSERT_TRUE(widget.grab().toImage().save(file));
        EXPECT_EQ(QImage(file).size(), widget.size());
    }
    ImageList icons;
};

TEST_F(RegisterScreenshot, TransactionsPanelOverTheDemo) {
    TDataBase* db = CreateDataBaseHolder();
    ASSERT_EQ(db->Open(std::filesystem::path(VERODAVO_DEMO_FOLDER) / "demo_english.lgd"),
              DataBaseResult::Done);
    TTransactionsPanelView view;
    view.resize(1100, 650);
    view.Attach({}, db, "RegisterScreenshot");
    view.Activate();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GT(view.Register()->TransactionsTreeView->model()->rowCount(), 0);
    Save(view, "register.png");

    // The same register by days, with running balances on the date rows.
    TTransactionsFrame& frame = *view.Register();
    frame.SetContentFlags(true, false, false, false, true, false);
    frame.SetGrouping(false, false, false, false, false, false);
    frame.ShowAccounts({}, false, db->GetFirstTransactionDate(), tavix::ADate::Today(), db->defaultCurrency,
                       0);
    QCoreApplication::processEvents();
    Save(view, "register_days.png");

    // The hint of an entry row, drawn by the register.
    TVirtualDrawTree& tree = *frame.TransactionsTreeView;
    // The first date row: after the awaiting-approval and Total rows.
    QModelIndex day;
    for (int row = 0; row < tree.model()->rowCount() && !day.isValid(); ++row)
        if (tree.NodeAt(tree.model()->index(row, 0))->Row.GroupType == VTUtils::kGroupDate)
            day = tree.model()->index(row, 0);
    ASSERT_TRUE(day.isValid());
    const QModelIndex entry = tree.model()->index(0, 0, day);
    const QRect rect = tree.visualRect(entry);
    ASSERT_FALSE(rect.isEmpty());
    QHelpEvent help(QEvent::ToolTip, rect.center(), tree.viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(tree.viewport(), &help);
    ASSERT_TRUE(tree.HintWindow()->isVisible());
    EXPECT_GT(tree.HintWindow()->height(), 40);
    Save(*tree.HintWindow(), "register_hint.png");
}

} // namespace
