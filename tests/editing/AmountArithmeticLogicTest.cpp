// The edit-order arithmetic of price, quantity, amount and tax, and of a transfer's withdrawn
// amount, rate and target amount.
#include <gtest/gtest.h>

#include "AmountArithmetic.h"

namespace {

using A = TAmountArithmetic;

// The edit order runs from the oldest edit to the latest. An edited field moves to the end and the
// field then at the front is recomputed. From {2, 1, 0}, editing the amount gives {1, 0, 2}, so
// the quantity follows: 30 / 5 = 6.
TEST(AmountArithmeticLogicTest, TheLeastRecentlyEditedFieldIsRecomputed) {
    struct Step {
        A::Field edited;
        // Price, quantity, amount and tax, in that order. For a transfer the first three hold the
        // withdrawn amount, the rate and the target amount, so 80 at rate 2 gives 160.
        A::Shown shown;
        A::Field recomputed;
        double value;
    };
    struct Case {
        const char* name;
        A::Kind kind;
        bool priceVisible;
        bool rateDisabled;
        // The order before the first step: 0 is the price, 1 the quantity and 2 the amount.
        std::vector<int> order;
        std::vector<Step> steps;
    };
    // With the price rows off the tax is part of the amount: 4 * 2 + 1.5 = 9.5, and backwards
    // (11.5 - 1.5) / 4 = 2.5. With the rows on, the same input gives 8. Divisions by zero fall
    // back to 1 for a quantity and 0 for a price.
    const Case cases[] = {
        {"expense with quantity 1: price, quantity, then amount",
         A::kExpense,
         true,
         false,
         {2, 0, 1},
         {{A::kPrice, {4, 1, 0, 0}, A::kAmount, 4},
          {A::kQuantity, {4, 3, 4, 0}, A::kAmount, 12},
          {A::kAmount, {4, 3, 15, 0}, A::kPrice, 5}}},
        {"expense with quantity 2: a new amount gives the quantity",
         A::kExpense,
         true,
         false,
         {2, 1, 0},
         {{A::kAmount, {5, 2, 30, 0}, A::kQuantity, 6}}},
        {"transfer between currencies: rate, withdrawn, target",
         A::kTransfer,
         false,
         false,
         {0, 2, 1},
         {{A::kQuantity, {100, 2, 150, 0}, A::kPrice, 75},
          {A::kPrice, {80, 2, 150, 0}, A::kAmount, 160},
          {A::kAmount, {80, 2, 200, 0}, A::kQuantity, 2.5}}},
        {"transfer in one currency: the rate stays, the withdrawn amount follows",
         A::kTransfer,
         false,
         true,
         {0, 2, 1},
         {{A::kAmount, {50, 1, 80, 0}, A::kPrice, 80}}},
        {"a zero price gives the quantity 1",
         A::kExpense,
         true,
         false,
         {1, 0, 2},
         {{A::kAmount, {0, 5, 30, 0}, A::kQuantity, 1}}},
        {"a negative amount gives the quantity 1",
         A::kExpense,
         true,
         false,
         {1, 0, 2},
         {{A::kAmount, {3, 5, -6, 0}, A::kQuantity, 1}}},
        {"a zero quantity gives the price 0",
         A::kExpense,
         true,
         false,
         {0, 1, 2},
         {{A::kAmount, {3, 0, 30, 0}, A::kPrice, 0}}},
        {"tax inside the amount while the price rows are off",
         A::kExpense,
         false,
         false,
         {2, 0, 1},
         {{A::kPrice, {4, 2, 0, 1.5}, A::kAmount, 9.5}, {A::kAmount, {4, 2, 11.5, 1.5}, A::kQuantity, 2.5}}},
        {"tax apart while the price rows are on",
         A::kExpense,
         true,
         false,
         {2, 0, 1},
         {{A::kPrice, {4, 2, 0, 1.5}, A::kAmount, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all steps of a case, because each step continues with the edit order
        // left by the one before.
        A arithmetic;
        arithmetic.kind = c.kind;
        arithmetic.priceVisible = c.priceVisible;
        arithmetic.rateDisabled = c.rateDisabled;
        arithmetic.editOrder = c.order;
        for (const Step& step : c.steps) {
            const A::Change change = arithmetic.Recalculate(step.edited, step.shown);
            EXPECT_EQ(change.field, step.recomputed);
            EXPECT_DOUBLE_EQ(change.value, step.value);
        }
    }
}

TEST(AmountArithmeticLogicTest, TransferRateCarriesTheReverseRateAsHint) {
    A arithmetic;
    arithmetic.kind = A::kTransfer;
    arithmetic.editOrder = {1, 0, 2};
    A::Change change = arithmetic.Recalculate(A::kAmount, {80, 1, 200, 0});
    ASSERT_TRUE(change.hint.has_value());
    EXPECT_DOUBLE_EQ(change.value, 2.5);
    // The rate is 200 / 80 = 2.5 and the hint its reverse, 80 / 200 = 0.4.
    EXPECT_DOUBLE_EQ(*change.hint, 0.4);
    // Makes the rate the oldest edit again, whatever the first call left behind.
    arithmetic.editOrder = {1, 0, 2};
    change = arithmetic.Recalculate(A::kAmount, {0, 1, 200, 0});
    EXPECT_DOUBLE_EQ(change.value, 1);
    // With nothing withdrawn there is no rate to work out, and both directions fall back to 1. The
    // 0 stands in for a missing hint, so that this fails as a plain mismatch.
    EXPECT_DOUBLE_EQ(change.hint.value_or(0), 1);

    A expense;
    expense.editOrder = {1, 0, 2};
    EXPECT_FALSE(expense.Recalculate(A::kAmount, {2, 1, 8, 0}).hint.has_value());
}

TEST(AmountArithmeticLogicTest, NetAmountTaxAndTheTotalForTheCurrencyFrame) {
    A arithmetic;
    arithmetic.priceVisible = false;
    // With the rows off the amount of 10 includes the tax of 2, which leaves 8 net; GetAmount adds
    // the tax back.
    arithmetic.Recalculate(A::kAmount, {0, 1, 10, 2});
    EXPECT_DOUBLE_EQ(arithmetic.netAmount, 8);
    EXPECT_DOUBLE_EQ(arithmetic.GetAmount(), 10);
    arithmetic.priceVisible = true;
    arithmetic.tax = 5;
    EXPECT_DOUBLE_EQ(arithmetic.AmountFieldFor(50), 45) << "the net amount shows while the rows are on";
    arithmetic.kind = A::kTransfer;
    // A transfer hands no total to the currency frame, even with a tax and a net amount still set.
    EXPECT_DOUBLE_EQ(arithmetic.GetAmount(), 0);
}

} // namespace
