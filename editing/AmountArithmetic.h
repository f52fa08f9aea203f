#pragma once
// Price, quantity, amount and tax of the basic fields kept consistent while the user types (for a
// transfer: withdrawn amount, rate and target amount). Of the three related fields the one edited
// least recently is computed again from the other two.
#include <optional>
#include <vector>

class TAmountArithmetic {
public:
    enum Field : int { kPrice = 0, kQuantity = 1, kAmount = 2 }; // the tax field shares kAmount
    enum Kind : int { kExpense = 0, kIncome = 1, kTransfer = 2 };

    // The numbers the four fields show, as read back from their texts.
    struct Shown {
        double price = 0;
        double quantity = 0;
        double amount = 0;
        double tax = 0;
    };
    // What a recalculation writes: one field, and for the rate its hint (the reverse rate).
    struct Change {
        Field field = kAmount;
        double value = 0;
        std::optional<double> hint; // set for a transfer's rate; empty hint otherwise
    };

    // The field the user changed; returns what to write into the recomputed field.
    Change Recalculate(Field edited, const Shown& shown);

    std::vector<int> editOrder{kPrice, kQuantity, kAmount};
    Kind kind = kExpense;
    bool priceVisible = false;
    bool rateDisabled = false; // a transfer between accounts of one currency
    double netAmount = 0;
    double tax = 0;

    // The total that goes to the currency frame; 0 for a transfer.
    double GetAmount() const { return kind == kTransfer ? 0 : netAmount + tax; }
    // The number the amount field shows for a total handed back by the currency frame.
    double AmountFieldFor(double total) const { return total - (priceVisible ? tax : 0); }
};
