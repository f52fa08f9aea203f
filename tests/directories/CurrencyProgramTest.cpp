// The currency windows inside the running program: opened from the main window's command over a
// real data-base file, and rendered over the demo data base for people to look at.

#include "DirectoriesTestSupport.h"
#include "ProgramTestSupport.h"
#include "TypedNumbers.h"
#include "UnitCurrences.h"
#include "UnitDownloadRates.h"
#include "UnitEditCurrency.h"
#include "UnitExchangeRate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrlQuery>

namespace {

using CurrencyProgram = ProgramWindowsTest;

// Each window is answered by a handler registered before the click that opens it, because that
// click returns only once the window has closed. The handlers therefore nest as the windows do,
// and what they store is checked in Db() after the outermost one ends.
TEST_F(CurrencyProgram, UserAddsACurrencyTypesARateAndDownloads) {
    // The quote list answers every pair that starts with the new currency with 3.
    LocalHttpServer server([](const QUrl& url) {
        // The s parameter holds comma-separated pair symbols. One such as TSTEUR=X yields the line
        // "TSTEUR=X",3; any other symbol gets no line at all, which the program must report as a
        // pair left out.
        QByteArray lines;
        for (const QString& symbol :
             QUrlQuery(url).queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded).split(QLatin1Char(',')))
            if (symbol.startsWith(QStringLiteral("TST"))) lines += "\"" + symbol.toLatin1() + "\",3\r\n";
        return ServedReply{200, lines};
    });
    TFormMain& main = Start({PathToQString(MakeDataBase(folder / "Home.lgd"))});
    ASSERT_TRUE(Db().IsOpen());
    PointServicesAt(server);
    // A disabled action ignores trigger(), so the window expected below would never open.
    ASSERT_TRUE(main.Action("BtCurrencies")->isEnabled());

    TTestResponder dialogs(FailTheTest());
    // Stays 0 if the handler stops early: a failed ASSERT inside the lambda leaves only the
    // lambda, so the id is checked again after the window closes.
    std::uint64_t added = 0;
    dialogs.ExpectModal(QStringLiteral("FormCurrences"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormCurrences&>(dialog);
        dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& editor) {
            auto& edit = static_cast<TFormEditCurrency&>(editor);
            QTest::keyClicks(edit.EdFullName, QStringLiteral("Test money"));
            QTest::keyClicks(edit.EdSymbol, QStringLiteral("T$"));
            QTest::keyClicks(edit.EdCode, QStringLiteral("TST"));
            // Turns on rate updating for the new currency; the download below counts on its pairs
            // being requested.
            edit.CBUpdateExRate->click();
            edit.BtOk->click();
        });
        form.BtAdd->click();
        // The search ignores case and also looks at codes, so "tst" narrows the list to the new
        // currency and front() is sure to be that row.
        QTest::keyClicks(form.EdSearch, QStringLiteral("tst"));
        ASSERT_EQ(form.Rows().size(), 1u);
        added = form.Rows().front().header.id;

        dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [](QDialog& window) {
            auto& rates = static_cast<TFormExchangeRate&>(window);
            rates.CurrenciesList1->setCurrentIndex(
                rates.CurrenciesList1->findText(QStringLiteral("Test money")));
            rates.CurrenciesList2->setCurrentIndex(rates.CurrenciesList2->findText(QStringLiteral("Euro")));
            // Setting an index from code is not a user's click, so the handler is run by hand,
            // after both lists are set, to load this pair into the rate field.
            rates.CurrenciesList1Click();
            // Selected text is replaced by the typing; otherwise the digits would join the rate
            // already shown.
            rates.EdRateValue->selectAll();
            // 2.5 differs from the served 3, so the final check can tell the downloaded rate from
            // the typed one.
            QTest::keyClicks(rates.EdRateValue, TypedNumber(QStringLiteral("2.5")));
            rates.BtExit->click();
        });
        form.BtExRate->click();

        dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& window) {
            static_cast<TFormDownloadRates&>(window).BtDownload->click();
        });
        // The pairs the service left out are named.
        dialogs.ExpectMessage(
            QStringLiteral("Server reports error while updating:\nGBP : EUR\nGBP : USD\nEUR : USD\n"),
            MessageButton::Ok);
        form.BtDownloadExRates->click();
        form.BtExit->click();
    });
    main.Action("BtCurrencies")->trigger();

    ASSERT_NE(added, 0u);
    // All pairs travel in a single request.
    ASSERT_EQ(server.Requests().size(), 1u);
    // Every pair of the new currency came back as 3, the Euro's too, over the typed 2.5.
    std::uint64_t euro = 0;
    std::vector<tavix::TCurrency> currencies;
    Db().GetCurrenciesSorted(currencies, false);
    for (const tavix::TCurrency& currency : currencies)
        if (currency.GetCode() == u"EUR") euro = currency.header.id;
    ASSERT_NE(euro, 0u);
    EXPECT_DOUBLE_EQ(static_cast<double>(Db().GetExRate(added, euro)), 3.0);
    // The opposite direction reads as the inverse: 3 one way gives 1/3 the other.
    EXPECT_DOUBLE_EQ(static_cast<double>(Db().GetExRate(euro, added)), 1 / 3.0);
}

// Each dialog's handler takes the picture and then rejects, which lets the blocking Execute()
// return.
TEST_F(CurrencyProgram, WindowsOverTheDemoDataBase) {
    InstallDemoFolder();
    TTestResponder dialogs(FailTheTest());
    Start();
    ASSERT_TRUE(Db().IsOpen());

    TFormCurrences currencies(nullptr);
    currencies.resize(450, 500);
    currencies.Refresh();
    // Shown without a modal run, so control comes back here to select a row and take the picture.
    currencies.show();
    if (currencies.Rows().size() > 2) currencies.LBCurrences->setCurrentRow(2);
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    SavePicture(currencies, "currencies");

    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& editor) {
        SavePicture(editor, "currency_editor");
        editor.reject();
    });
    TFormEditCurrency editor(nullptr);
    // Needs at least one currency in the demo data base, as front() is undefined on an empty list.
    editor.Execute(currencies.Rows().front().header.id);

    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [](QDialog& window) {
        auto& rates = static_cast<TFormExchangeRate&>(window);
        rates.CurrenciesList2->setCurrentIndex(1);
        // Reloads the rate and its label for the pair just chosen, so the picture matches the
        // lists.
        rates.CurrenciesList1Click();
        SavePicture(rates, "exchange_rate");
        rates.reject();
    });
    TFormExchangeRate rates(nullptr);
    rates.Execute();

    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& window) {
        SavePicture(window, "download_rates");
        window.reject();
    });
    TFormDownloadRates download(nullptr);
    download.Execute(false);
}

} // namespace
