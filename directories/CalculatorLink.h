#pragma once

// The pop-up calculator belongs to transaction editing; the rate field reaches it through this
// link, installed at start-up. While none is installed the calculator button is disabled.

#include <QChar>

#include <functional>

class QWidget;

// Opens the calculator on the value with the typed key (0 for none) as its first key; true with
// the result in the value when the user confirmed.
using CalculatorRunner = std::function<bool(QWidget* owner, double& value, QChar key)>;

void SetCalculatorRunner(CalculatorRunner runner);
const CalculatorRunner& GetCalculatorRunner();
