/*
 * Recomputes one of price, quantity and amount from the other two after an edit, and stores the
 * tax and net amount that GetAmount() and AmountFieldFor() then work from.
 */
#include "AmountArithmetic.h"

#include <algorithm>

TAmountArithmetic::Change TAmountArithmetic::Recalculate(Field edited, const Shown& shown) {
    // Moving the edited field to the back leaves the least recently edited one in front: from
    // price, quantity, amount, editing the price makes quantity the target.
    editOrder.erase(std::remove(editOrder.begin(), editOrder.end(), static_cast<int>(edited)),
                    editOrder.end());
    editOrder.push_back(edited);
    tax = shown.tax;
    netAmount = shown.amount - (priceVisible ? 0 : tax);

    int target = editOrder.front();
    if (kind == kTransfer && rateDisabled && target == kQuantity) target = kPrice;
    // While the price rows are off the amount field holds the tax too.
    const double net = shown.amount - (priceVisible ? 0 : shown.tax);
    Change change;
    switch (target) {
    case kQuantity:
        change.field = kQuantity;
        if (shown.price > 0 && net > 0) {
            change.value = net / shown.price;
            if (kind == kTransfer) change.hint = shown.price / net;
        } else {
            // A zero or negative price or net amount gives 1, which avoids dividing by zero.
            change.value = 1;
            if (kind == kTransfer) change.hint = 1;
        }
        break;
    case kAmount:
        change.field = kAmount;
        change.value = shown.price * shown.quantity;
        if (kind != kTransfer && !priceVisible) change.value += shown.tax;
        break;
    default:
        change.field = kPrice;
        change.value = shown.quantity > 0 ? net / shown.quantity : 0;
        break;
    }
    return change;
}
