#pragma once
// An amount field: right-aligned, with a calculator button at its right end. The button, and
// "*", "+", "/", "=" and "-" (except as a leading sign) typed into it, open the calculator on the
// field's value; the operator never reaches the field, and on OK the field shows the result.
#include <QLineEdit>

#include <initializer_list>

class QAction;

class TAmountEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TAmountEdit(QWidget* parent = nullptr);

    QAction* CalculatorButton() const { return calculator_; }
    // The value as ParseAmount reads it, 0 for unreadable text.
    double Value() const;
    // An empty field reads as 0; other text must be a number. The field is marked while it is not.
    bool IsReadable() const;
    // A rate is never negative: such a field refuses "-" outright, neither typing a sign nor
    // opening the calculator to subtract, which a fast typist would not expect of it.
    void SetNeverNegative(bool on) { neverNegative_ = on; }

Q_SIGNALS:
    // After the field took a result of the calculator.
    void Calculated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenCalculator(char16_t key);
    void MarkUnreadable();

    QAction* calculator_ = nullptr;
    bool marked_ = false;
    bool neverNegative_ = false;
};

// The first enabled field of the list whose text is no number, or null. A form checks its fields
// before it takes them: read as 0, a rate typed with the wrong decimal mark would be stored as
// none at all.
TAmountEdit* FirstUnreadableAmount(std::initializer_list<TAmountEdit*> fields);
// Tells the user that the field's text is no number and puts the caret there.
void RefuseUnreadableAmount(QWidget& form, TAmountEdit& field);
