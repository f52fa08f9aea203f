// The currencies window, the currency editor and the exchange-rate editor, driven through their
// real widgets; every dialog they open is answered by the test responder.

#include "CalculatorLink.h"
#include "CurrencyRules.h"
#include "DataBaseAccess.h"
#include "DirectoriesTestSupport.h"
#include "LayoutChecks.h"
#include "ScheduledTransaction.h"
#include "ScreenshotFolder.h"
#include "Transaction.h"
#include "TypedNumbers.h"
#include "UnitCurrences.h"
#include "UnitDownloadRates.h"
#include "UnitEditCurrency.h"
#include "UnitExchangeRate.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class CurrencyWindows : public DirectoriesTest {
protected:
    CurrencyWindows() {
        euro = AddCurrency(u"Euro", u"EUR");
        pound = AddCurrency(u"Pound", u"GBP", true, false);
        dollar = AddCurrency(u"US dollar", u"USD", true, true, true);
        yen = AddCurrency(u"Yen", u"JPY");
    }

    std::vector<std::u16string> Names(const TFormCurrences& form) const {
        std::vector<std::u16string> names;
        for (const tavix::TCurrency& currency : form.Rows())
            names.push_back(currency.name);
        return names;
    }

    // The window shown without its modal run, so the test drives it directly.
    std::unique_ptr<TFormCurrences> OpenManager() {
        auto form = std::make_unique<TFormCurrences>(nullptr);
        form->Refresh();
        form->show();
        return form;
    }

    // The rate window on the pair euro to US dollar, as a click in its lists shows it.
    static void ShowEuroToDollar(TFormExchangeRate& form) {
        form.CurrenciesList1->setCurrentIndex(form.CurrenciesList1->findText(QStringLiteral("Euro")));
        form.CurrenciesList2->setCurrentIndex(form.CurrenciesList2->findText(QStringLiteral("US dollar")));
        form.CurrenciesList1Click();
    }

    void Select(TFormCurrences& form, const std::u16string& name) {
        for (std::size_t row = 0; row < form.Rows().size(); ++row)
            if (form.Rows()[row].name == name) form.LBCurrences->setCurrentRow(static_cast<int>(row));
    }

    std::uint64_t euro = 0;
    std::uint64_t pound = 0;
    std::uint64_t dollar = 0;
    std::uint64_t yen = 0;
};

TEST_F(CurrencyWindows, SearchMatchesNameOrCodeIgnoringCase) {
    TTestResponder dialogs(FailTheTest());
    auto form = OpenManager();
    // Shown currencies first, then hidden ones, each by name.
    EXPECT_EQ(Names(*form), (std::vector<std::u16string>{u"Euro", u"US dollar", u"Yen", u"Pound"}));
    EXPECT_FALSE(form->SearchRightButton->isVisible());

    struct Case {
        const char* typed;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {"usd", {u"US dollar"}},
        {"E", {u"Euro", u"Yen"}},
        {"gbp", {u"Pound"}}, // hidden currencies are found too
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form->EdSearch->clear();
        QTest::keyClicks(form->EdSearch, QString::fromLatin1(c.typed));
        EXPECT_EQ(Names(*form), c.names);
        EXPECT_TRUE(form->SearchRightButton->isVisible());
        EXPECT_EQ(form->LBCurrences->currentRow(), c.names.empty() ? -1 : 0);
        EXPECT_EQ(form->BtEdit->isEnabled(), !c.names.empty());
        EXPECT_EQ(form->BtSetDefault->isEnabled(), !c.names.empty());
    }
    // Nothing listed: the row commands do nothing, from the buttons and from the keyboard.
    EXPECT_FALSE(form->BtDel->isEnabled());
    form->BtEnableClick();
    QTest::keyClick(form->LBCurrences, Qt::Key_Delete);
    EXPECT_EQ(Stored(euro).shown, 1);

    form->EdSearchRightButtonClick();
    EXPECT_TRUE(form->EdSearch->text().isEmpty());
    EXPECT_EQ(form->Rows().size(), 4u);
    EXPECT_EQ(form->LBCurrences->currentRow(), 0);
}

TEST_F(CurrencyWindows, DeleteIsRefusedWhileTheCurrencyIsInUse) {
    // The user logged in cannot see the other user's hidden account; it still counts.
    Db().currentUser = 77;
    AddAccount(u"Visible", euro);
    Db().currentUser = 88;
    AddAccount(u"Someone else's", pound, 88, true);
    Db().currentUser = 77;
    auto group = std::make_unique<tavix::TAccGroup>();
    group->currencyId = yen;
    EXPECT_NE(Db().AddEntry(group, tavix::NewEntryId()), 0u);
    const std::uint64_t franc = AddCurrency(u"Franc", u"CHF");
    const std::uint64_t krone = AddCurrency(u"Krone", u"DKK");
    Db().defaultCurrency = krone;
    // A loan hidden from the user and a budget count as an account does: their amounts are in
    // the currency. Before, deleting it left them without one.
    const std::uint64_t rupee = AddCurrency(u"Rupee", u"INR");
    const std::uint64_t peso = AddCurrency(u"Peso", u"MXN");
    auto loan = std::make_unique<tavix::TLoan>();
    loan->currencyId = rupee;
    loan->SetAccess(0, 1, 88);
    EXPECT_NE(Db().AddEntry(loan, tavix::NewEntryId()), 0u);
    auto budget = std::make_unique<tavix::TBudget>();
    budget->currencyId = peso;
    EXPECT_NE(Db().AddEntry(budget, tavix::NewEntryId()), 0u);
    // So do a payment entered in a currency of its own, hidden from the user, and a schedule: the
    // register shows their amounts in it. Before, deleting it left a bare figure that read as one
    // of the account's currency.
    const std::uint64_t baht = AddCurrency(u"Baht", u"THB");
    const std::uint64_t randCurrency = AddCurrency(u"Rand", u"ZAR");
    auto payment = std::make_unique<tavix::TTransaction>();
    payment->secondCurrency = baht;
    payment->secondAmount = 1000;
    payment->SetAccess(0, 1, 88);
    EXPECT_NE(Db().AddEntry(payment, tavix::NewEntryId()), 0u);
    auto schedule = std::make_unique<tavix::TScheduledTransaction>();
    schedule->secondCurrency = randCurrency;
    schedule->secondAmount = 50;
    EXPECT_NE(Db().AddEntry(schedule, tavix::NewEntryId()), 0u);

    TTestResponder dialogs(FailTheTest());
    auto form = OpenManager();
    struct Case {
        std::u16string name;
        std::uint64_t id;
        QString warning;
    };
    const Case cases[] = {
        {u"Euro", euro, QStringLiteral("at least one account use it")},
        {u"Pound", pound, QStringLiteral("at least one account use it")},
        {u"Yen", yen, QStringLiteral("at least one account use it")},
        {u"Krone", krone, QStringLiteral("default currency")},
        {u"Rupee", rupee, QStringLiteral("at least one loan or budget uses it")},
        {u"Peso", peso, QStringLiteral("at least one loan or budget uses it")},
        {u"Baht", baht, QStringLiteral("at least one transaction has an amount in it")},
        {u"Rand", randCurrency, QStringLiteral("at least one transaction has an amount in it")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        Select(*form, c.name);
        dialogs.ExpectMessage(c.warning, MessageButton::Ok);
        form->BtDel->click();
        EXPECT_NE(Db().FindEntry(c.id, tavix::kTableGeneral), nullptr);
    }

    // A built-in currency offers no Delete, neither by button nor by key.
    Select(*form, u"US dollar");
    EXPECT_FALSE(form->BtDel->isEnabled());
    QTest::keyClick(form->LBCurrences, Qt::Key_Delete);
    EXPECT_NE(Db().FindEntry(dollar, tavix::kTableGeneral), nullptr);

    // A free one asks first; No keeps it, Yes deletes it as one step that Undo takes back.
    Select(*form, u"Franc");
    dialogs.ExpectMessage(QStringLiteral("Delete currency \"Franc\"?"), MessageButton::No);
    QTest::keyClick(form->LBCurrences, Qt::Key_Delete);
    EXPECT_NE(Db().FindEntry(franc, tavix::kTableGeneral), nullptr);
    Select(*form, u"Franc");
    dialogs.ExpectMessage(QStringLiteral("Delete currency \"Franc\"?"), MessageButton::Yes);
    form->BtDel->click();
    EXPECT_EQ(Db().FindEntry(franc, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(form->LBCurrences->currentRow(), 0);
    EXPECT_EQ(Db().GetUndoKind(), 4);
    UndoStep(Db());
    EXPECT_EQ(Stored(franc).name, u"Franc");
}

TEST_F(CurrencyWindows, DefaultAndShowHideChangeAtOnce) {
    TTestResponder dialogs(FailTheTest());
    auto form = OpenManager();

    Select(*form, u"Yen");
    form->BtSetDefault->click();
    EXPECT_EQ(Db().defaultCurrency, yen);
    // The default is no undo step.
    EXPECT_EQ(Db().GetUndoKind(), 0);

    Select(*form, u"Euro");
    EXPECT_EQ(form->BtEnable->text(), QStringLiteral("Disable"));
    form->BtEnable->click();
    EXPECT_EQ(Stored(euro).shown, 0);
    // The list is refilled: the hidden Euro moves among the hidden ones, the first row selected.
    EXPECT_EQ(Names(*form), (std::vector<std::u16string>{u"US dollar", u"Yen", u"Euro", u"Pound"}));
    EXPECT_EQ(form->LBCurrences->currentRow(), 0);
    Select(*form, u"Euro");
    EXPECT_EQ(form->BtEnable->text(), QStringLiteral("Enable"));

    EXPECT_EQ(Db().GetUndoKind(), 3);
    UndoStep(Db());
    EXPECT_EQ(Stored(euro).shown, 1);
    EXPECT_EQ(Db().defaultCurrency, yen);
}

TEST_F(CurrencyWindows, AddAndEditGoThroughTheEditor) {
    TTestResponder dialogs(FailTheTest());
    auto form = OpenManager();

    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditCurrency&>(dialog);
        // A new currency opens blank, two decimals, shown, and as default while there is none.
        EXPECT_TRUE(editor.EdFullName->text().isEmpty());
        EXPECT_TRUE(editor.FormatItems[2]->isChecked());
        EXPECT_TRUE(editor.AlignItems[0]->isChecked());
        EXPECT_FALSE(editor.CBHidden->isChecked());
        EXPECT_TRUE(editor.CBDefault->isChecked());
        EXPECT_TRUE(editor.EdCode->isEnabled());
        EXPECT_EQ(layoutchecks::Faults(editor), QStringList());
        EXPECT_TRUE(layoutchecks::SaveShot(editor, "currency-editor"));
        QTest::keyClicks(editor.EdFullName, QStringLiteral("Franc"));
        QTest::keyClicks(editor.EdCode, QStringLiteral("CH"));
        editor.CBUpdateExRate->click();
        editor.FormatItems[3]->click();
        editor.BtOk->click();
    });
    form->BtAdd->click();
    ASSERT_EQ(Names(*form).size(), 5u);
    ASSERT_GE(form->LBCurrences->currentRow(), 0);
    EXPECT_EQ(form->Rows()[static_cast<std::size_t>(form->LBCurrences->currentRow())].name, u"Franc")
        << "the new currency is the selected row";
    const tavix::TCurrency franc = form->Rows()[static_cast<std::size_t>(form->LBCurrences->currentRow())];
    EXPECT_EQ(franc.GetCode(), u"CH");
    EXPECT_EQ(franc.code[2], 0);
    EXPECT_EQ(franc.decimals, 3);
    EXPECT_EQ(franc.updateRate, 1);
    EXPECT_EQ(franc.shown, 1);
    EXPECT_EQ(Db().defaultCurrency, franc.header.id);
    EXPECT_EQ(Db().GetUndoKind(), 2);

    // Enter on a built-in row edits it: the code stays locked; Cancel changes nothing.
    Select(*form, u"US dollar");
    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditCurrency&>(dialog);
        EXPECT_EQ(editor.EdCode->text(), QStringLiteral("USD"));
        EXPECT_FALSE(editor.EdCode->isEnabled());
        QTest::keyClicks(editor.EdFullName, QStringLiteral(" changed"));
        editor.BtCancel->click();
    });
    QTest::keyClick(form->LBCurrences, Qt::Key_Return);
    EXPECT_EQ(Stored(dollar).name, u"US dollar");
    EXPECT_EQ(Db().GetUndoKind(), 2);

    // Editing and hiding is one step; Undo restores the fields but not the default.
    Select(*form, u"Euro");
    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditCurrency&>(dialog);
        editor.EdFullName->setText(QStringLiteral("Euro area"));
        editor.CBHidden->click();
        editor.CBDefault->click();
        editor.BtOk->click();
    });
    form->BtEdit->click();
    EXPECT_EQ(form->Rows()[static_cast<std::size_t>(form->LBCurrences->currentRow())].header.id, euro)
        << "the edited currency stays selected where it moved to";
    EXPECT_EQ(Stored(euro).name, u"Euro area");
    EXPECT_EQ(Stored(euro).shown, 0);
    EXPECT_EQ(Db().defaultCurrency, euro);
    UndoStep(Db());
    EXPECT_EQ(Stored(euro).name, u"Euro");
    EXPECT_EQ(Stored(euro).shown, 1);
    EXPECT_EQ(Db().defaultCurrency, euro);
}

// Every figure the editor shows is written as the user writes figures: under a decimal comma
// with points between thousands the alignment examples must not read as a hundred thousand.
TEST_F(CurrencyWindows, EditorShowsItsFiguresInTheUsersNumberFormat) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    TTestResponder dialogs(FailTheTest());
    auto form = OpenManager();
    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditCurrency&>(dialog);
        EXPECT_EQ(editor.AlignItems[0]->text(), QStringLiteral("Left ($100,00)"));
        EXPECT_EQ(editor.AlignItems[1]->text(), QStringLiteral("Right (100,00$)"));
        EXPECT_EQ(editor.FormatItems[0]->text(), QStringLiteral("1.000"));
        EXPECT_EQ(editor.FormatItems[2]->text(), QStringLiteral("1.000,00"));
        editor.BtCancel->click();
    });
    form->BtAdd->click();
    dialogs.VerifyAllAnswered();
}

TEST_F(CurrencyWindows, RefusedStoreIsReportedAndLeavesTheDefaultAlone) {
    // Another user's read-only currency: the logged-in user may not change it.
    Db().currentUser = 88;
    const std::uint64_t theirs = AddCurrency(u"Their money", u"THM");
    auto entry = std::make_unique<tavix::TCurrency>(Stored(theirs));
    entry->header.readOnly = 1;
    ASSERT_TRUE(Db().StoreEntry(entry));
    Db().currentUser = 77;
    Db().defaultCurrency = yen;

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormEditCurrency"), [](QDialog& dialog) {
        auto& editor = static_cast<TFormEditCurrency&>(dialog);
        editor.EdFullName->setText(QStringLiteral("Mine now"));
        editor.CBDefault->click();
        editor.BtOk->click();
    });
    dialogs.ExpectMessage(QStringLiteral("could not be saved"), MessageButton::Ok);
    TFormEditCurrency editor(nullptr);
    EXPECT_EQ(editor.Execute(theirs), 0u);
    EXPECT_EQ(Stored(theirs).name, u"Their money");
    EXPECT_EQ(Db().defaultCurrency, yen);
}

TEST_F(CurrencyWindows, RateEditorStoresEveryChangeOfTheField) {
    Db().defaultCurrency = euro;
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [this](QDialog& dialog) {
        auto& form = static_cast<TFormExchangeRate&>(dialog);
        // Only shown currencies; without a choice the first one other than the default, in the
        // default one.
        ASSERT_EQ(form.CurrenciesList1->count(), 3);
        EXPECT_EQ(form.CurrenciesList1->currentText(), QStringLiteral("US dollar"));
        EXPECT_EQ(form.CurrenciesList2->currentText(), QStringLiteral("Euro"));
        EXPECT_TRUE(form.EdRateValue->isEnabled());
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("1"));
        EXPECT_EQ(form.LbCode->text(), QStringLiteral("1 USD ="));

        // One currency in both lists: the field is off and shows 1.
        form.CurrenciesList1->setCurrentIndex(0);
        form.CurrenciesList2->setCurrentIndex(0);
        form.CurrenciesList1Click();
        EXPECT_FALSE(form.EdRateValue->isEnabled());
        EXPECT_EQ(form.LbCode->text(), QStringLiteral("1 EUR ="));

        form.CurrenciesList2->setCurrentIndex(1); // US dollar
        form.CurrenciesList1Click();
        ASSERT_TRUE(form.EdRateValue->isEnabled());
        form.EdRateValue->selectAll();
        QTest::keyClicks(form.EdRateValue, TypedNumber(QStringLiteral("1.2")));
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.2);
        QTest::keyClicks(form.EdRateValue, QStringLiteral("5"));
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.25);
        // Operators never reach the field.
        QTest::keyClicks(form.EdRateValue, QStringLiteral("*"));
        EXPECT_EQ(form.EdRateValue->text(), TypedNumber(QStringLiteral("1.25")));

        form.CurrenciesList1->setCurrentIndex(1);
        form.CurrenciesList2->setCurrentIndex(0);
        form.CurrenciesList1Click();
        EXPECT_EQ(form.EdRateValue->text(), TypedNumber(QStringLiteral("0.8")));
        EXPECT_EQ(form.LbCode->text(), QStringLiteral("1 USD ="));

        form.EdRateValue->clear();
        EXPECT_DOUBLE_EQ(Rate(dollar, euro), 1.0);
        EXPECT_EQ(form.EdRateValue->palette().color(QPalette::Text), QColor(Qt::red));
        // A rate is never negative: a minus is refused wherever it is typed, and opens no
        // calculator either (the responder fails on any dialog not expected).
        QTest::keyClicks(form.EdRateValue, QStringLiteral("-2"));
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(Rate(dollar, euro), 2.0);
        EXPECT_NE(form.EdRateValue->palette().color(QPalette::Text), QColor(Qt::red));
        QTest::keyClick(form.EdRateValue, Qt::Key_Minus);
        QTest::keyClick(form.EdRateValue, Qt::Key_Home);
        QTest::keyClick(form.EdRateValue, Qt::Key_Minus);
        form.EdRateValue->selectAll();
        QTest::keyClick(form.EdRateValue, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("2"));
        form.EdRateValue->setText(TypedNumber(QStringLiteral("0.9")));
        EXPECT_NE(form.EdRateValue->palette().color(QPalette::Text), QColor(Qt::red));
        form.BtExit->click();
    });
    TFormExchangeRate form(nullptr);
    form.Execute();
    EXPECT_DOUBLE_EQ(Rate(dollar, euro), 0.9);
    // Everything typed is one step.
    EXPECT_EQ(Db().GetUndoKind(), 3);
    UndoStep(Db());
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0);
    EXPECT_EQ(Db().GetUndoKind(), 0);
}

// A pair whose rate the user may only read, or may not see, shows a rate he cannot type over, and
// its calculator is off: typed, the text only turned red and was dropped. A rate of another's that
// is open to him stays open to typing.
TEST_F(CurrencyWindows, ARateClosedToTheUserIsShownForReadingOnly) {
    Db().defaultCurrency = euro;
    const struct {
        const char* name;
        std::uint8_t readOnly;
        std::uint8_t hidden;
        bool typed;
    } cases[] = {
        {"read-only for him", 1, 0, false},
        {"hidden from him", 0, 1, false},
        {"another's, open to him", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db().currentUser = 0;
        std::vector<tavix::TExRate> rates;
        ASSERT_TRUE(Db().GetExRates(rates, false));
        for (const tavix::TExRate& rate : rates)
            ASSERT_TRUE(Db().DeleteExRate(rate));
        auto closed = std::make_unique<tavix::TExRate>();
        closed->firstCurrencyId = euro;
        closed->secondCurrencyId = dollar;
        closed->rate = 1.5;
        closed->SetAccess(c.readOnly, c.hidden, 77);
        ASSERT_NE(Db().AddEntry(closed, tavix::NewEntryId()), 0u);
        Db().currentUser = 78;
        Db().RebuildExRateCache();

        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormExchangeRate&>(dialog);
            ShowEuroToDollar(form);
            EXPECT_TRUE(form.EdRateValue->isEnabled());
            EXPECT_EQ(form.EdRateValue->isReadOnly(), !c.typed);
            EXPECT_EQ(form.EdRateValue->palette().color(QPalette::Base) ==
                          form.palette().color(QPalette::Window),
                      !c.typed)
                << "drawn as a read-only field";
            if (!c.typed) {
                EXPECT_FALSE(form.BtCalc->isEnabled());
                EXPECT_FALSE(form.BtCalc->isVisible());
                if (c.hidden == 0) ExpectScreenshot(form, QStringLiteral("exchange_rate_read_only.png"));
            }
            form.EdRateValue->setFocus();
            form.EdRateValue->selectAll();
            QTest::keyClicks(form.EdRateValue, TypedNumber(QStringLiteral("2.5")));
            EXPECT_NE(form.EdRateValue->palette().color(QPalette::Text), QColor(Qt::red));
            // A pair of one currency twice is off, whoever's rates there are.
            form.CurrenciesList2->setCurrentIndex(form.CurrenciesList1->currentIndex());
            form.CurrenciesList1Click();
            EXPECT_FALSE(form.EdRateValue->isEnabled());
            form.BtExit->click();
        });
        TFormExchangeRate form(nullptr);
        form.Execute();
        Db().currentUser = 0;
        Db().RebuildExRateCache();
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), c.typed ? 2.5 : 1.5);
    }
}

// A rate field left holding no rate above 0 (a point typed under a decimal comma, nothing, letters)
// does not leave the stand-in rate 1 behind: however it is left, the pair gets back the rate it
// had, the user is told, and a window about to close stays open to be corrected.
TEST_F(CurrencyWindows, ALeftRateThatIsNoNumberGivesThePairItsRateBack) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    Db().defaultCurrency = euro;
    enum class Leave { CloseButton, Escape, OtherPair };
    const struct {
        const char* name;
        QString typed;
        Leave leave;
        QString message;
    } cases[] = {
        {"a point under a decimal comma, Close", QStringLiteral("1.2345"), Leave::CloseButton,
         QStringLiteral("\"1.2345\" is not a rate. The rate stays 1,2608.")},
        {"an emptied field, Escape", QString(), Leave::Escape,
         QStringLiteral("No rate was typed. The rate stays 1,2608.")},
        {"letters, another pair", QStringLiteral("1,2x"), Leave::OtherPair,
         QStringLiteral("\"1,2x\" is not a rate. The rate stays 1,2608.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Db().SetExRate(euro, dollar, 1.2608));
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormExchangeRate&>(dialog);
            ShowEuroToDollar(form);
            ASSERT_EQ(form.EdRateValue->text(), QStringLiteral("1,2608"));
            form.EdRateValue->setFocus();
            form.EdRateValue->selectAll();
            if (c.typed.isEmpty())
                QTest::keyClick(form.EdRateValue, Qt::Key_Backspace);
            else
                QTest::keyClicks(form.EdRateValue, c.typed);
            EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.0) << "the stand-in while the text is no rate";
            dialogs.ExpectMessage(c.message, MessageButton::Ok);
            switch (c.leave) {
            case Leave::CloseButton:
                form.BtExit->click();
                break;
            case Leave::Escape:
                QTest::keyClick(form.EdRateValue, Qt::Key_Escape);
                break;
            case Leave::OtherPair:
                form.CurrenciesList2->setCurrentIndex(form.CurrenciesList2->findText(QStringLiteral("Yen")));
                form.CurrenciesList1Click();
                break;
            }
            EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.2608);
            if (c.leave != Leave::OtherPair) {
                EXPECT_TRUE(form.isVisible()) << "the window stays open to be corrected";
                EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("1,2608"));
                EXPECT_NE(form.EdRateValue->palette().color(QPalette::Text), QColor(Qt::red));
            }
            form.BtExit->click();
            EXPECT_FALSE(form.isVisible());
        });
        TFormExchangeRate form(nullptr);
        form.Execute();
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.2608);
    }
}

// The calculator opens on the rate the field holds: on a text that is no number (a point under a
// decimal comma) it does not open on 0, to put its result in place of the rate; the pair gets its
// rate back and the user is told, as on leaving the field. An emptied field opens it on 0.
TEST_F(CurrencyWindows, TheCalculatorOpensOnlyOnARate) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    Db().defaultCurrency = euro;
    std::vector<double> openedOn;
    SetCalculatorRunner([&openedOn](QWidget*, double& value, QChar) {
        openedOn.push_back(value);
        value += 1;
        return true;
    });
    ASSERT_TRUE(Db().SetExRate(euro, dollar, 1.2608));
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormExchangeRate&>(dialog);
        ShowEuroToDollar(form);
        form.EdRateValue->setFocus();
        form.EdRateValue->selectAll();
        QTest::keyClicks(form.EdRateValue, QStringLiteral("1.5"));
        dialogs.ExpectMessage(QStringLiteral("\"1.5\" is not a rate. The rate stays 1,2608."),
                              MessageButton::Ok);
        QTest::keyClick(form.EdRateValue, Qt::Key_Plus);
        EXPECT_TRUE(openedOn.empty());
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("1,2608"));
        EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.2608);

        form.EdRateValue->selectAll();
        QTest::keyClicks(form.EdRateValue, QStringLiteral("1,5"));
        QTest::keyClick(form.EdRateValue, Qt::Key_Plus);
        EXPECT_EQ(openedOn, std::vector<double>{1.5});
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("2,5"));

        // An emptied field is no figure misread: the calculator opens on 0.
        form.EdRateValue->selectAll();
        QTest::keyClick(form.EdRateValue, Qt::Key_Backspace);
        form.BtCalc->trigger();
        EXPECT_EQ(openedOn, (std::vector<double>{1.5, 0}));
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("1"));
        form.EdRateValue->selectAll();
        QTest::keyClicks(form.EdRateValue, QStringLiteral("2,5"));
        form.BtExit->click();
    });
    TFormExchangeRate form(nullptr);
    form.Execute();
    dialogs.VerifyAllAnswered();
    SetCalculatorRunner(nullptr);
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 2.5);
}

// Rates typed under a decimal comma with points between thousands are stored as the figure typed
// and read back the same when the pair is chosen again, in either direction; a rate below 0.0001
// shows with an exponent, and that text typed is the same rate, its exponent's minus included.
TEST_F(CurrencyWindows, RatesTypedUnderADecimalCommaReadBackTheSame) {
    GetSettings()->FormatSettings.DecimalSeparator = u',';
    GetSettings()->FormatSettings.ThousandSeparator = u'.';
    Db().defaultCurrency = euro;
    const struct {
        const char* name;
        QString typed;
        double stored;
        QString shown;
    } cases[] = {
        {"four decimals", QStringLiteral("1,0875"), 1.0875, QStringLiteral("1,0875")},
        {"a small rate", QStringLiteral("0,000123"), 0.000123, QStringLiteral("0,000123")},
        {"thousands with a point", QStringLiteral("1.234,5"), 1234.5, QStringLiteral("1234,5")},
        {"thousands with a space", QStringLiteral("1 234,5"), 1234.5, QStringLiteral("1234,5")},
        {"a tiny rate, shown with an exponent", QStringLiteral("0,0000012"), 0.0000012,
         QStringLiteral("1,2E-6")},
        {"a rate typed with an exponent", QStringLiteral("3,6E-5"), 0.000036, QStringLiteral("3,6E-5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestResponder dialogs(FailTheTest());
        dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormExchangeRate&>(dialog);
            const auto choose = [&form](const QString& from, const QString& to) {
                form.CurrenciesList1->setCurrentIndex(form.CurrenciesList1->findText(from));
                form.CurrenciesList2->setCurrentIndex(form.CurrenciesList2->findText(to));
                form.CurrenciesList1Click();
            };
            choose(QStringLiteral("Yen"), QStringLiteral("Euro"));
            form.EdRateValue->setFocus();
            form.EdRateValue->selectAll();
            QTest::keyClicks(form.EdRateValue, c.typed);
            EXPECT_DOUBLE_EQ(Rate(yen, euro), c.stored);
            choose(QStringLiteral("Euro"), QStringLiteral("Yen"));
            EXPECT_NEAR(ParseAmount(ToU16(form.EdRateValue->text()), -1) * c.stored, 1.0, 1e-9)
                << "the other way round, the inverse";
            choose(QStringLiteral("Yen"), QStringLiteral("Euro"));
            EXPECT_EQ(form.EdRateValue->text(), c.shown);
            // The shown text typed again is the same rate.
            form.EdRateValue->selectAll();
            QTest::keyClicks(form.EdRateValue, form.EdRateValue->text());
            EXPECT_DOUBLE_EQ(Rate(yen, euro), c.stored);
            form.BtExit->click();
        });
        TFormExchangeRate form(nullptr);
        form.Execute();
        EXPECT_DOUBLE_EQ(Rate(yen, euro), c.stored);
    }
    // The keypad's decimal key types the decimal comma, though a US keypad puts a point on it.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&](QDialog& dialog) {
        auto& form = static_cast<TFormExchangeRate&>(dialog);
        form.CurrenciesList1->setCurrentIndex(form.CurrenciesList1->findText(QStringLiteral("Yen")));
        form.CurrenciesList2->setCurrentIndex(form.CurrenciesList2->findText(QStringLiteral("Euro")));
        form.CurrenciesList1Click();
        form.EdRateValue->setFocus();
        form.EdRateValue->selectAll();
        QTest::keyClick(form.EdRateValue, Qt::Key_1, Qt::KeypadModifier);
        QTest::keyClick(form.EdRateValue, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(form.EdRateValue, Qt::Key_5, Qt::KeypadModifier);
        EXPECT_EQ(form.EdRateValue->text(), QStringLiteral("1,5"));
        form.BtExit->click();
    });
    TFormExchangeRate form(nullptr);
    form.Execute();
    EXPECT_DOUBLE_EQ(Rate(yen, euro), 1.5);
}

// The currencies window's Exchange rates button opens on the selected currency, priced in the
// default one; the default currency itself is priced in the first other one. The keys go to the
// rate at once: a rate typed straight away and Enter store it and close the window.
TEST_F(CurrencyWindows, RateEditorOpensOnTheSelectedCurrency) {
    Db().defaultCurrency = euro;
    ASSERT_TRUE(Db().SetExRate(yen, euro, 0.0062));
    const struct {
        const char16_t* selected;
        const char* first;
        const char* second;
        const char* code;
        std::uint64_t from;
        std::uint64_t to;
    } cases[] = {{u"Yen", "Yen", "Euro", "1 JPY =", yen, euro},
                 {u"US dollar", "US dollar", "Euro", "1 USD =", dollar, euro},
                 {u"Euro", "Euro", "US dollar", "1 EUR =", euro, dollar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TTestResponder dialogs(FailTheTest());
        auto form = OpenManager();
        Select(*form, c.selected);
        dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&c](QDialog& dialog) {
            auto& rates = static_cast<TFormExchangeRate&>(dialog);
            EXPECT_EQ(rates.CurrenciesList1->currentText(), QString::fromLatin1(c.first));
            EXPECT_EQ(rates.CurrenciesList2->currentText(), QString::fromLatin1(c.second));
            EXPECT_EQ(rates.LbCode->text(), QString::fromLatin1(c.code));
            EXPECT_TRUE(rates.EdRateValue->isEnabled());
            QWidget* keys = rates.focusWidget();
            ASSERT_EQ(keys, rates.EdRateValue);
            QTest::keyClicks(keys, TypedNumber(QStringLiteral("0.75")));
            EXPECT_EQ(rates.EdRateValue->text(), TypedNumber(QStringLiteral("0.75")));
            QTest::keyClick(keys, Qt::Key_Return);
            EXPECT_FALSE(rates.isVisible());
        });
        form->BtExRate->click();
        dialogs.VerifyAllAnswered();
        EXPECT_DOUBLE_EQ(Rate(c.from, c.to), 0.75);
    }
    // A hidden currency is not in the lists: the window shows another pair, and the keys stay on
    // the first list rather than change that pair's rate.
    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [](QDialog& dialog) {
        auto& rates = static_cast<TFormExchangeRate&>(dialog);
        EXPECT_EQ(rates.focusWidget(), rates.CurrenciesList1);
        rates.BtExit->click();
    });
    auto form = OpenManager();
    Select(*form, u"Pound");
    form->BtExRate->click();
    dialogs.VerifyAllAnswered();
}

TEST_F(CurrencyWindows, RatesTypedAfterADownloadAreAStepOfTheirOwn) {
    // An unrelated earlier step that the typed rates must not join.
    Db().BeginUndoStep(2);
    const std::uint64_t franc = AddCurrency(u"Franc", u"CHF", false);
    LocalHttpServer server([](const QUrl&) { return ServedReply{200, "\"EURUSD=X\",1.1\r\n"}; });
    PointServicesAt(server);

    TTestResponder dialogs(FailTheTest());
    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&dialogs, this](QDialog& dialog) {
        auto& form = static_cast<TFormExchangeRate&>(dialog);
        dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& download) {
            static_cast<TFormDownloadRates&>(download).BtDownload->click();
        });
        dialogs.ExpectMessage(QStringLiteral("Server reports error while updating:\nEUR : JPY\nUSD : JPY\n"),
                              MessageButton::Ok);
        form.BtDownload->click();
        form.CurrenciesList1->setCurrentIndex(form.CurrenciesList1->findText(QStringLiteral("Euro")));
        form.CurrenciesList2->setCurrentIndex(form.CurrenciesList2->findText(QStringLiteral("Yen")));
        form.CurrenciesList1Click();
        form.EdRateValue->setText(QStringLiteral("160"));
        form.BtExit->click();
    });
    TFormExchangeRate form(nullptr);
    form.Execute();
    EXPECT_DOUBLE_EQ(Rate(euro, yen), 160);
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.1);

    ASSERT_EQ(Db().GetUndoKind(), 3);
    UndoStep(Db());
    EXPECT_DOUBLE_EQ(Rate(euro, yen), 1.0);
    // The download itself is no step.
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.1);
    EXPECT_NE(Db().FindEntry(franc, tavix::kTableGeneral), nullptr);
    EXPECT_EQ(Db().GetUndoKind(), 2);
}

// A typist tabs onto a download button and presses Enter: the currencies window and the download
// dialog have no default button, and Qt dropped the key on their buttons; in the exchange-rate
// editor Enter on its download button pressed Close, the default, instead.
TEST_F(CurrencyWindows, EnterOnAFocusedDownloadButtonRunsIt) {
    LocalHttpServer server([](const QUrl&) {
        return ServedReply{200, "\"EURUSD=X\",1.1\r\n\"EURJPY=X\",160\r\n\"USDJPY=X\",150\r\n"};
    });
    PointServicesAt(server);
    const auto pressByKeys = [](QPushButton& button) {
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Return);
    };

    TTestResponder dialogs(FailTheTest());
    auto manager = OpenManager();
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&pressByKeys](QDialog& dialog) {
        auto& download = static_cast<TFormDownloadRates&>(dialog);
        pressByKeys(*download.BtDownload);
        EXPECT_FALSE(download.isVisible());
    });
    pressByKeys(*manager->BtDownloadExRates);
    dialogs.VerifyAllAnswered();
    EXPECT_DOUBLE_EQ(Rate(euro, dollar), 1.1);
    EXPECT_DOUBLE_EQ(Rate(dollar, yen), 150);
    ASSERT_EQ(server.Requests().size(), 1u);

    // Enter on Close ends the download dialog without a download.
    dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [&pressByKeys](QDialog& dialog) {
        pressByKeys(*static_cast<TFormDownloadRates&>(dialog).BtClose);
        EXPECT_FALSE(dialog.isVisible());
    });
    pressByKeys(*manager->BtDownloadExRates);
    dialogs.VerifyAllAnswered();
    EXPECT_EQ(server.Requests().size(), 1u);

    dialogs.ExpectModal(QStringLiteral("FormExchangeRate"), [&dialogs, &pressByKeys](QDialog& dialog) {
        auto& form = static_cast<TFormExchangeRate&>(dialog);
        dialogs.ExpectModal(QStringLiteral("FormDownloadRates"), [](QDialog& download) {
            static_cast<TFormDownloadRates&>(download).BtClose->click();
        });
        pressByKeys(*form.BtDownload);
        dialogs.VerifyAllAnswered();
        EXPECT_TRUE(form.isVisible());
        // Back in the rate field Enter closes the editor, as Close is its default button.
        form.EdRateValue->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.EdRateValue, Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    });
    manager->BtExRate->click();
    dialogs.VerifyAllAnswered();
}

} // namespace
