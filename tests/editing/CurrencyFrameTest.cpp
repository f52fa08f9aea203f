// The amount-and-currency frame: amount, rate and base amount kept consistent by the edit order,
// and the messages that hand a recomputed base amount back to the owner.
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include "AmountEdit.h"
#include "EditingGuiSupport.h"
#include "FrameCurrencySelector.h"

namespace {

// Checks that the frame keeps amount = base amount * rate by recomputing whichever of the three
// was edited longest ago. SetUp stores two currencies and a euro to dollar rate of 1.25, then
// connects the frame to a receiver that records the messages it is sent. Tests set the base
// currency first, then edit fields or call Pick, and read the fields back. TakeMessages hands over
// what has arrived and empties the record, so each check sees only the messages since the last
// one.
class CurrencyFrameTest : public EditingGuiTest {
protected:
    void SetUp() override {
        euro = AddCurrency(u"Euro", u"\u20AC");
        dollar = AddCurrency(u"US Dollar", u"$");
        ASSERT_TRUE(db.SetExRate(euro, dollar, 1.25));
        frame.Initialize(receiver.Handle(), &db);
    }
    uint64_t AddCurrency(const char16_t* name, const char16_t* symbol) {
        auto currency = std::make_unique<tavix::TCurrency>();
        currency->name = name;
        currency->symbol = symbol;
        currency->shown = 1;
        currency->decimals = 2;
        return db.AddEntry(currency, tavix::NewEntryId());
    }
    void Pick(const QString& name) {
        const int index = frame.CurrencyList()->findText(name);
        ASSERT_GE(index, 0);
        frame.CurrencyList()->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to make the frame react.
        Q_EMIT frame.CurrencyList()->activated(index);
    }
    std::vector<unsigned> TakeMessages() {
        // Posted messages arrive only when the event loop runs, so it is run before the record is
        // taken.
        QCoreApplication::processEvents();
        return std::exchange(messages, {});
    }

    // Declared before the receiver, and the receiver before the frame, so that on destruction the
    // frame goes first and a late message still finds the vector.
    std::vector<unsigned> messages;
    TMessageReceiver receiver{[this](unsigned message, std::int64_t, std::int64_t) {
        messages.push_back(message);
        return std::int64_t{0};
    }};
    TFrameCurrencySelector frame;
    uint64_t euro = 0, dollar = 0;
};

TEST_F(CurrencyFrameTest, NothingChosenAfterInitialisation) {
    EXPECT_EQ(frame.CurrencyList()->currentIndex(), -1);
    EXPECT_EQ(frame.GetCaption(), QString());
    // The designed height unless the list needs more; the panel's header takes 28 of it.
    EXPECT_GE(frame.GetPreferredHeight(), 65);
    ExpectShownWhole(frame, frame.GetPreferredHeight() - 28);
}

TEST_F(CurrencyFrameTest, ThreeWayConsistencyFollowsTheEditOrder) {
    frame.SetBaseCurrency(euro);
    frame.RateField()->setText(QStringLiteral("2"));
    TakeMessages();
    // The list runs from the oldest edit to the newest: 0 is the amount, 1 the rate, 2 the base
    // amount. The rate was just typed, so 1 stands last.
    EXPECT_EQ(frame.EditOrder(), (std::vector<int>{0, 2, 1}));

    frame.SetBaseAmount(100);
    EXPECT_EQ(frame.EditOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("200.00")) << "the amount was the oldest";
    // A base amount set by the owner is not reported back to it; only the layout message follows.
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{FrameMessage::Relayout}) << "no new base amount posted";

    frame.RateField()->setText(QStringLiteral("4")); // now the amount is oldest again
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("400.00"));
    TakeMessages();

    // Clearing and each key count as edits of their own, so several messages may be posted. That
    // is why only the last two are checked below. The final text gives 50 / 4 = 12.5.
    frame.AmountField()->clear();
    QTest::keyClicks(frame.AmountField(), QStringLiteral("50"));
    EXPECT_EQ(frame.EditOrder(), (std::vector<int>{2, 1, 0}));
    EXPECT_DOUBLE_EQ(frame.GetBaseAmount(), 12.5) << "base amount = amount / rate";
    const std::vector<unsigned> posted = TakeMessages();
    // Must stop the test here, because size() - 2 would wrap round for a shorter list.
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted[posted.size() - 2], FrameMessage::CurrencyAmountChanged);
    EXPECT_EQ(posted.back(), FrameMessage::Relayout);

    frame.SetBaseAmount(10); // the rate is oldest now: 50 / 10
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("5"));
    frame.SetBaseAmount(0);
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("0")) << "no rate from a zero base amount";
}

TEST_F(CurrencyFrameTest, PickingACurrencyStartsFromTheStoredRate) {
    frame.SetBaseCurrency(euro);
    frame.SetBaseAmount(80);
    Pick(QStringLiteral("US Dollar"));
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("1.25"));
    // 80 * 1.25: picking a currency recomputes the amount and leaves the owner's base amount
    // alone.
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(frame.AmountField()->isVisibleTo(&frame));
    EXPECT_EQ(frame.GetCaption(), QStringLiteral("US Dollar ($100.00)"));
    const int withRows = frame.GetPreferredHeight();
    EXPECT_GE(withRows, 177);
    ExpectShownWhole(frame, withRows - 28);

    Pick(QStringLiteral("Euro"));
    EXPECT_FALSE(frame.AmountField()->isVisibleTo(&frame)) << "the base currency needs no conversion";
    EXPECT_EQ(frame.GetCaption(), QStringLiteral("Euro"));
    EXPECT_GE(frame.GetPreferredHeight(), 65);
    // The rows for rate and amount are hidden for the base currency, so the frame must ask for
    // less height again.
    EXPECT_LT(frame.GetPreferredHeight(), withRows);
}

TEST_F(CurrencyFrameTest, ClearedRateMakesTheOldestAmountZero) {
    frame.SetBaseCurrency(euro);
    frame.SetBaseAmount(100);
    Pick(QStringLiteral("US Dollar"));
    frame.RateField()->clear(); // read as 0, not as the default 1
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("0.00"));
}

// A minus typed into the rate neither opens the calculator nor makes a negative rate, except as an
// exponent's sign; the amount beside it still takes a leading sign.
TEST_F(CurrencyFrameTest, TheRateRefusesAMinusTheAmountTakesASign) {
    frame.SetBaseCurrency(euro);
    frame.SetBaseAmount(80);
    Pick(QStringLiteral("US Dollar"));
    // Any dialog that opens, such as the calculator, fails the test.
    TTestResponder dialogs(FailTheTest());
    frame.RateField()->selectAll();
    // The minus is dropped and the 2 replaces the selected rate, so the amount becomes 80 * 2 =
    // 160.
    QTest::keyClicks(frame.RateField(), QStringLiteral("-2"));
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("2"));
    QTest::keyClicks(frame.RateField(), QStringLiteral("-"));
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("2"));
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("160.00"));
    // A tiny rate shows with an exponent; its minus typed is the exponent's sign.
    frame.RateField()->selectAll();
    // 5E-1 is 0.5, and 80 * 0.5 gives 40.
    QTest::keyClicks(frame.RateField(), QStringLiteral("5E-1"));
    EXPECT_EQ(frame.RateField()->text(), QStringLiteral("5E-1"));
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("40.00"));
    frame.AmountField()->clear();
    QTest::keyClicks(frame.AmountField(), QStringLiteral("-4"));
    EXPECT_EQ(frame.AmountField()->text(), QStringLiteral("-4"));
    dialogs.VerifyAllAnswered();
}

TEST_F(CurrencyFrameTest, Screenshot) {
    frame.SetBaseCurrency(euro);
    frame.SetBaseAmount(80);
    Pick(QStringLiteral("US Dollar"));
    frame.resize(300, frame.GetPreferredHeight());
    frame.show();
    SaveScreenshot(frame, QStringLiteral("editing-currency-frame"));
}

} // namespace
