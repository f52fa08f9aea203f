#pragma once
// An amount field: right-aligned, with a calculator button at its right end. The button, and
// "*", "+", "/", "=" and "-" (except as a leading sign) typed into it, open the calculator on the
// field's value; the operator never reaches the field, and on OK the field shows the result.
// The keypad's decimal key types the user's decimal mark.
#include <QLineEdit>

#include <initializer_list>

class QAction;
class QKeyEvent;

class TAmountEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TAmountEdit(QWidget* parent = nullptr);

    QAction* CalculatorButton() const { return calculator_; }
    // The value as ParseAmount reads it, 0 for unreadable text.
    double Value() const;
    // Takes the text shown now as the one a form showed for a stored figure: Untouched holds until
    // the user edits the field or the text changes otherwise. A figure the user left alone goes
    // back as stored, not as its text rounded it (to its currency's decimals, say).
    void MarkShown();
    bool Untouched() const;
    // Shows a stored figure in the given text; KeptValue gives the figure itself while the field is
    // untouched, else the text as read.
    void ShowStored(double figure, const QString& text);
    double KeptValue() const;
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
    double storedFigure_ = 0;
    QString shownText_;
    bool shown_ = false;
    bool marked_ = false;
    bool neverNegative_ = false;
};

// The keypad's decimal key types the user's decimal mark into the field; true when it did so, and the
// key is then spent.
bool TypeKeypadDecimalMark(QLineEdit& field, const QKeyEvent& event);

// The first enabled field of the list whose text is no number, or null. A form checks its fields
// before it takes them: read as 0, a rate typed with the wrong decimal mark would be stored as
// none at all.
TAmountEdit* FirstUnreadableAmount(std::initializer_list<TAmountEdit*> fields);
// Tells the user that the field's text is no number and puts the caret there.
void RefuseUnreadableAmount(QWidget& form, TAmountEdit& field);
