// The download dialog against quote services served on 127.0.0.1: starting by itself, the
// messages it shows, the settings it keeps, and its Cancel button.

#include "CivilDate.h"
#include "Clock.h"
#include "DirectoriesTestSupport.h"
#include "ScreenshotFolder.h"
#include "UnitDownloadRates.h"

#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class DownloadDialog : public DirectoriesTest {
protected:
    static void SavePicture(QWidget& window, const char* name) {
        const QString folder = ScreenshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window.grab().toImage().save(folder + QLatin1Char('/') + QString::fromLatin1(name) +
                                                 QStringLiteral(".png")));
    }

    DownloadDialog() {
        euro = AddCurrency(u"Euro", u"EUR");
        dollar = AddCurrency(u"US dollar", u"USD");
        yen = AddCurrency(u"Yen", u"JPY");
    }

    std::int32_t Setting(const char* key) const { return GetSettings()->ReadInteger("Main", key, -1); }

    // The user opens the dialog and presses Download at once; `running` follows the shown dialog.
    // The dialog asks without a pause between requests.
    static void RunPressingDownload(TTestResponder& dialogs, TFormDownloadRates& dialog,
                                    QPointer<TFormDownloadRates>& running) {
        dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&running](QDialog& shown) {
            running = static_cast<TFormDownloadRates*>(&shown);
            running->BtDownload->click();
            EXPECT_FALSE(running->isVisible());
        });
        dialog.Source().SetPause(std::chrono::milliseconds(0));
        dialog.Execute(false);
    }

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

// A plain user's download of a rate that is read-only for him: it is not stored, and the window
// names it as it names the currencies it cannot update; the other rates are stored.
TEST_F(DownloadDialog, RatesTheUserMayNotChangeAreNamedAsNotStored) {
    AddRateReadOnlyForTheUser(euro, dollar, 1.05);
    LocalHttpServer server([](const QUrl&) {
        return ServedReply{200, "\"EURUSD=X\",1.0876\r\n\"USDJPY=X\",151.2\r\n\"EURJPY=X\",160\r\n"};
    });
    PointServicesAt(server);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&dialogs](QDialog& dialog) {
        dialogs.ExpectMessage(
            QStringLiteral("Can't update:\n\nEUR : USD\n\nThese rates are read-only for you "
                           "and were not stored."),
            MessageButton::Ok);
        static_cast<TFormDownloadRates&>(dialog).BtDownload->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    TFormDownloadRates dialog(nullptr);
    dialog.Execute(false);
    dialogs.VerifyAllAnswered();
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.05);
    EXPECT_DOUBLE_EQ(Rate(dollar, yen), 151.2);
    EXPECT_DOUBLE_EQ(Rate(euro, yen), 160);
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
    LocalHttpServer server([](const QUrl&) {
        ServedReply reply;
        reply.refuse = true;
        return reply;
    });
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
    EXPECT_GE(server.Requests().size(), 1u);
    EXPECT_EQ(Setting("LastUpdateExRates"), DateTimeDaysFromDayCount(Today()));
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0);
}

// A box after a download comes up over a window that is idle again: the button reads "Download"
// and can be pressed, as before the download, so a key pressed right after the box is closed never
// acts on a "Cancel" that is no longer true. Failure, server error, refused rates and a cancelled
// download alike.
TEST_F(DownloadDialog, MessagesAfterADownloadShowTheWindowIdle) {
    AddRateReadOnlyForTheUser(euro, dollar, 1.05);
    enum class Reply { Refuse, ServerError, Rates };
    struct Case {
        const char* name;
        std::int32_t server;
        Reply reply;
        int cancelAtRequest; // the user presses Cancel while this request runs; 0: never
        const char* message;
    };
    const Case cases[] = {
        {"no connection", 1, Reply::Refuse, 0, "Can't establish connection."},
        {"server error", 0, Reply::ServerError, 0, "Server reports error while updating:\nEUR : USD\n"},
        {"rates not stored", 0, Reply::Rates, 0, "Can't update:\n\nEUR : USD\n"},
        {"cancelled with rates not stored", 1, Reply::Rates, 2, "Can't update:\n\nEUR : USD\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->WriteInteger("Main", "ExRateServer", c.server);
        TFormDownloadRates dialog(nullptr);
        dialog.Source().SetPause(std::chrono::milliseconds(0));
        int requests = 0;
        LocalHttpServer server([&c, &dialog, &requests](const QUrl&) {
            if (++requests == c.cancelAtRequest) dialog.BtDownload->click();
            ServedReply reply;
            if (c.reply == Reply::Refuse)
                reply.refuse = true;
            else if (c.reply == Reply::ServerError)
                reply = ServedReply{500, "Internal error"};
            else
                reply.body = c.server == 1 ? "1 EUR = 1.08 USD" : "\"EURUSD=X\",1.0876\r\n";
            return reply;
        });
        PointServicesAt(server);

        bool boxShown = false;
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&](QDialog& shown) {
            dialogs.ExpectMessage(QString::fromUtf8(c.message), MessageButton::Ok, [&dialog, &boxShown] {
                boxShown = true;
                EXPECT_FALSE(dialog.IsRunning());
                EXPECT_TRUE(dialog.BtDownload->isEnabled());
                EXPECT_EQ(dialog.BtDownload->text().toStdString(), "Download");
            });
            dialog.BtDownload->click();
            if (shown.isVisible()) shown.reject();
        });
        dialog.Execute(false);
        dialogs.VerifyAllAnswered();
        EXPECT_TRUE(boxShown);
    }
}

// Someone who has just created a data base gets no error box from a download they did not ask
// for: the failure is a note in the progress bar. Their own try still reports.
TEST_F(DownloadDialog, AStartByItselfThatCannotConnectLeavesANoteNotABox) {
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const std::u16string nobody = QStringLiteral("http://127.0.0.1:%1").arg(port).toStdU16String();
    GetSettings()->WriteString("Main", "ExRateQuotesAddress", nobody);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&dialogs](QDialog& dialog) {
        auto& form = static_cast<TFormDownloadRates&>(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(form.UpdateProgress->isTextVisible(), 10000);
        EXPECT_EQ(form.UpdateProgress->text(), QStringLiteral("Can't establish connection."));
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.IsRunning());
        EXPECT_EQ(form.BtDownload->text(), QStringLiteral("Download"));
        SavePicture(form, "download_rates_no_connection");

        dialogs.ExpectMessage(QStringLiteral("Can't establish connection."), MessageButton::Ok);
        form.BtDownload->click();
        EXPECT_FALSE(form.UpdateProgress->isTextVisible());
        form.BtClose->click();
    });
    TFormDownloadRates dialog(nullptr);
    dialog.Execute(true);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Cancel ends the request that hangs at once; while it hangs the bar shows a busy wait.
TEST_F(DownloadDialog, CancelEndsAHangingRequestAtOnce) {
    for (const int service : {0, 1}) {
        SCOPED_TRACE(service);
        GetSettings()->WriteInteger("Main", "ExRateServer", service);
        // Far below the server's delay: a cancel that waited for the request would end in a box.
        GetSettings()->WriteInteger("Main", "ExRateTimeout", 3);
        QPointer<TFormDownloadRates> running;
        bool busy = false;
        LocalHttpServer server([&running, &busy](const QUrl&) {
            if (running) {
                busy = running->UpdateProgress->minimum() == 0 && running->UpdateProgress->maximum() == 0;
                running->BtDownload->click();
                EXPECT_FALSE(running->BtDownload->isEnabled());
            }
            return ServedReply{200, "\"EURUSD=X\",1.1\r\n1 EUR = 1.1 USD", 30000};
        });
        PointServicesAt(server);

        TTestResponder dialogs(FailTheTest());
        TFormDownloadRates dialog(nullptr);
        RunPressingDownload(dialogs, dialog, running);
        EXPECT_TRUE(busy);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0);
        EXPECT_EQ(dialog.UpdateProgress->maximum(), 9);
    }
}

TEST_F(DownloadDialog, OnlyAServiceWithAWebAddressIsSetUp) {
    struct Case {
        const char* name;
        std::int32_t server;
        std::u16string quotes;
        std::u16string converter;
        bool setUp;
    };
    const Case cases[] = {
        {"nothing", 0, u"", u"", false},
        {"quote list", 0, u"https://quotes.test", u"", true},
        {"quote list with spaces", 0, u"  http://127.0.0.1:8080/ ", u"", true},
        {"converter", 1, u"", u"http://converter.test", true},
        {"only the service not chosen", 1, u"https://quotes.test", u"", false},
        {"no scheme", 0, u"quotes.test", u"", false},
        {"another scheme", 0, u"ftp://quotes.test", u"", false},
        {"no host", 0, u"https://", u"", false},
        {"no host but a path", 0, u"http:///x", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetSettings()->WriteInteger("Main", "ExRateServer", c.server);
        GetSettings()->WriteString("Main", "ExRateQuotesAddress", c.quotes);
        GetSettings()->WriteString("Main", "ExRateConverterAddress", c.converter);
        EXPECT_EQ(RateServiceSetUp(), c.setUp);
    }
}

TEST_F(DownloadDialog, CancelButtonStopsTheConverterAndCloseEndsTheRunningRequest) {
    GetSettings()->WriteInteger("Main", "ExRateServer", 1);
    QPointer<TFormDownloadRates> running;
    int answered = 0;
    LocalHttpServer server([&running, &answered](const QUrl&) {
        // The user presses Cancel while the first answer is on its way: it is not waited for.
        if (answered++ == 0 && running) {
            EXPECT_EQ(running->BtDownload->text(), QStringLiteral("Cancel"));
            running->BtDownload->click();
            EXPECT_FALSE(running->BtDownload->isEnabled());
        }
        return ServedReply{200, "1 EUR = 1.08 USD"};
    });
    PointServicesAt(server);

    TTestResponder dialogs(FailTheTest());
    TFormDownloadRates dialog(nullptr);
    RunPressingDownload(dialogs, dialog, running);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0);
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
