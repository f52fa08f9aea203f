#pragma once
// A date field that Tab leaves at once, as it leaves every other field: the day, month and year
// are reached with the arrow keys or by typing, not by Tab.
#include <QDateEdit>

class TDateField final : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
