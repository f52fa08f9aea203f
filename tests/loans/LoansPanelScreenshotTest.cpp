// The Loans panel over the demo data base, rendered for people to look at; the demo's loan is
// listed with what remains of it.
#include "GuiTestSupport.h"
#include "InfraTestSupport.h"
#include "NamedChild.h"

#include "DataBase.h"
#include "DemoDataBase.h"
#include "ImageList.h"
#include "LoanRows.h"
#include "ScreenshotFolder.h"
#include "Settingsstorage.h"
#include "UnitLoansViewFrame.h"
#include "UnitTransactionsFrame.h"
#include "VirtualTree.h"

#include <QCoreApplication>
#include <QDir>

#include <filesystem>

namespace {

class LoansPanelScreenshotTest : public GuiTest {
protected:
    LoansPanelScreenshotTest() {
        CreateSettings(folder / "verodavo.ini");
        for (int i = 0; i < 700; ++i)
            icons.Add(DrawPlaceholderIcon(QSize(24, 24), i));
        GetSettings()->CategoriesIcons24 = &icons;
        db = OpenDemoDataBase();
        db->SetCurrentUser(0);
    }
    ~LoansPanelScreenshotTest() override {
        ReleaseDataBaseHolder();
        GetSettings()->CategoriesIcons24 = nullptr;
        FreeSettings();
    }

    TemporaryFolder folder;
    ImageList icons{QSize(24, 24)};
    TDataBase* db = nullptr;
};

TEST_F(LoansPanelScreenshotTest, TheDemoLoanWithItsRepayments) {
    TFrameLoansView page;
    page.resize(1100, 650);
    page.Initialize();
    page.show();
    Settle();
    // The demo's loan, borrowed, under its category in the creditors' section, focused with its
    // repayments below.
    TVTNodeTree& nodes = page.LoansTree->Nodes();
    TVTNode* creditors = nodes.FindChildByKey(nodes.Root(), kLoanKeyCreditors);
    ASSERT_NE(creditors, nullptr);
    TVTNode* loan = creditors;
    while (loan != nullptr && loan->Row.Kind != VTUtils::kRowEntry)
        loan = loan->FirstChild();
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(loan->Row.CellOf(kLoanColName)->Text.str(), u"Car loan");
    EXPECT_LT(loan->Row.CellOf(kLoanColRemainder)->Value, 0);
    page.LoansTree->FocusNode(loan);
    Settle();
    EXPECT_FALSE(page.TransactionsFrame1->Tree().Nodes().Root()->Children.empty());
    // The repayments' list lines up with the loans above it.
    const auto right = [&](const QWidget* list) { return list->mapTo(&page, QPoint(list->width(), 0)).x(); };
    EXPECT_EQ(right(&page.TransactionsFrame1->Tree()), right(page.LoansTree));
    const QString shots = ScreenshotFolder();
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(page.grab().toImage().save(shots + QStringLiteral("/LoansPanel.png")));
}

} // namespace
