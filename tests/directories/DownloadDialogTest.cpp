// The download dialog against quote services served on 127.0.0.1: starting by itself, the
// messages it shows, the settings it keeps, and its Cancel button.

#include "CivilDate.h"
#include "Clock.h"
#include "DirectoriesTestSupport.h"
#include "UnitDownloadRates.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class DownloadDialog : public DirectoriesTest {
protected:
    DownloadDialog() {
        euro = AddCurrency(u"Euro", u"EUR");
        dollar = AddCurrency(u"US dollar", u"USD");
        yen = AddCurrency(u"Yen", u"JPY");
    }

    std::int32_t Setting(const char* key) const { return GetSettings()->ReadInteger("Main", key, -1); }

    std::uint64_t euro = 0;
    std::uint64_t dollar = 0;
    std::uint64_t yen = 0;
};

TEST_F(DownloadDialog, StartsByItselfStoresRatesAndListsFailedPairs) {
    LocalHttpServer server([](const QUrl&) {
        return ServedReply{
            200, "\"EURUSD=X\",1.0876\r\n\"USDJPY=X\",151.2\r\n\"EURJPY=X\",0\r\n\"JPYEUR=X\",N/A\r\n"};
    });
    PointServicesAt(server);
    GetSettings()->WriteInteger("Main", "AutoUpdateExRates", 1);
    // The user writes numbers with a decimal comma; the service's points still mean decimals.
    GetSettings()->SetNumberFormats(u"dd.MM.yyyy", u',', u'.');
    // A currency without a code is skipped without a word when the download starts by itself.
    AddCurrency(u"No code", u"");

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& dialog) {
        auto& form = static_cast<TFormDownloadRates&>(dialog);
        EXPECT_TRUE(form.CBAutoUpdate->isChecked());
        EXPECT_TRUE(form.RBQuotes->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
        EXPECT_EQ(form.UpdateProgress->value(), 16);
        EXPECT_EQ(form.UpdateProgress->maximum(), 16);
    });
    dialogs.ExpectMessage(QStringLiteral("Server reports error while updating:\nJPY : EUR\n"),
                          MessageButton::Ok);
    TFormDownloadRates dialog(nullptr);
    EXPECT_TRUE(dialog.Execute(true));

    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0876);
    EXPECT_DOUBLE_EQ(Rate(dollar, yen), 151.2);
    EXPECT_EQ(Setting("LastUpdateExRates"), DateTimeDaysFromDayCount(Today()));
    EXPECT_EQ(Setting("ExRateServer"), 0);
    EXPECT_EQ(Setting("AutoUpdateExRates"), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DownloadDialog, MissingCodesAreNamedWhenTheUserOpensIt) {
    AddCurrency(u"No code", u"");
    AddCurrency(u"Odd code", u"$$");
    AddCurrency(u"Not updated", u"", false);
    GetSettings()->WriteInteger("Main", "ExRateServer", 7);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectMessage(
        QStringLiteral("Can't update:\n\nNo code\nOdd code\n\nCurrency code(s) not assigned."),
        MessageButton::Ok);
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& dialog) {
        auto& form = static_cast<TFormDownloadRates&>(dialog);
        // A server choice beyond the two is held to the last; the user picks the quote list.
        EXPECT_TRUE(form.RBConverter->isChecked());
        form.RBQuotes->click();
        form.CBAutoUpdate->click();
        form.BtClose->click();
    });
    TFormDownloadRates dialog(nullptr);
    dialog.Execute(false);
    EXPECT_EQ(Setting("ExRateServer"), 0);
    EXPECT_EQ(Setting("AutoUpdateExRates"), 1);
    EXPECT_EQ(Setting("LastUpdateExRates"), -1);
}

TEST_F(DownloadDialog, ConnectionFailureKeepsTheDialogOpen) {
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, QByteArray(400, '1'), 0, true}; });
    PointServicesAt(server);
    GetSettings()->WriteInteger("Main", "ExRateServer", 1);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&dialogs](QDialog& dialog) {
        auto& form = static_cast<TFormDownloadRates&>(dialog);
        dialogs.ExpectMessage(QStringLiteral("Can't establish connection."), MessageButton::Ok);
        form.BtDownload->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.IsRunning());
        EXPECT_TRUE(form.BtDownload->isEnabled());
        EXPECT_EQ(form.BtDownload->text(), QStringLiteral("Download"));
        form.BtClose->click();
    });
    TFormDownloadRates dialog(nullptr);
    dialog.Execute(false);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Setting("LastUpdateExRates"), DateTimeDaysFromDayCount(Today()));
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0);
}

TEST_F(DownloadDialog, CancelButtonStopsTheConverterAndCloseEndsTheRunningRequest) {
    GetSettings()->WriteInteger("Main", "ExRateServer", 1);
    QPointer<TFormDownloadRates> running;
    int answered = 0;
    LocalHttpServer server([&running, &answered](const QUrl&) {
        // The first answer arrives while the user presses Cancel.
        if (answered++ == 0 && running) {
            EXPECT_EQ(running->BtDownload->text(), QStringLiteral("Cancel"));
            running->BtDownload->click();
            EXPECT_FALSE(running->BtDownload->isEnabled());
        }
        return ServedReply{200, "1 EUR = 1.08 USD"};
    });
    PointServicesAt(server);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&running](QDialog& dialog) {
        running = static_cast<TFormDownloadRates*>(&dialog);
        running->BtDownload->click();
        EXPECT_FALSE(running->isVisible());
    });
    TFormDownloadRates dialog(nullptr);
    dialog.Source().SetPause(std::chrono::milliseconds(0));
    dialog.Execute(false);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.08);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Closing the window while a slow request runs ends that request at once.
    LocalHttpServer slow([](const QUrl&) { return ServedReply{200, "1", 30000}; });
    PointServicesAt(slow);
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& dialog) {
        auto& form = static_cast<TFormDownloadRates&>(dialog);
        QTimer::singleShot(100, &form, [&form] { form.BtClose->click(); });
        form.BtDownload->click();
        EXPECT_FALSE(form.isVisible());
    });
    TFormDownloadRates closing(nullptr);
    closing.Source().SetPause(std::chrono::milliseconds(0));
    closing.Execute(false);
    EXPECT_EQ(closing.result(), QDialog::Rejected);
    EXPECT_EQ(slow.Requests().size(), 1u);
}

} // namespace
