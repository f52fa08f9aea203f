#pragma once
// The modal pop-up calculator that every amount field can open.
#include <QDialog>

#include "CalculatorEngine.h"

class QLabel;
class QListWidget;
class QPushButton;

class QGridLayout;
class QHBoxLayout;

class TFormCalculator : public QDialog {
    Q_OBJECT

public:
    explicit TFormCalculator(QWidget* owner);

    // Shows the dialog modally on the value, feeding it the typed key first (0 for none). True
    // with the result in the value on OK; false on Cancel, the value unchanged.
    bool Execute(double& value, char16_t key);

    const TCalculatorEngine& Engine() const { return engine_; }
    QListWidget* History() const { return history_; }
    QLabel* MemoryLabel() const { return lbMemory_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key of the keypad in the grid's row and column.
    QPushButton* AddButton(const QString& name, const QString& caption, int row, int column, int rowSpan = 1);
    // OK or Cancel in the row at the foot.
    QPushButton* AddFootButton(const QString& name, const QString& caption);
    void Refresh();
    void OkClicked();
    // A typed character; true when the calculator took it.
    bool TypeKey(const QString& text, int key);

    TCalculatorEngine engine_;
    QListWidget* history_ = nullptr;
    QLabel* lbMemory_ = nullptr;
    QGridLayout* keypad_ = nullptr;
    QHBoxLayout* foot_ = nullptr;
};

// Opens the calculator on an amount; true with the result in the value when the user confirms.
bool ShowCalculator(QWidget* owner, double& value, char16_t key);
