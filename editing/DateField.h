#pragma once
// A date field that Tab leaves at once, as it leaves every other field: the day, month and year
// are reached with the arrow keys or by typing, not by Tab.
//
// Figures typed into it name the date in the order of the user's date pattern ("16.12.2026",
// "12/16", "16"): the long form with the day's name takes no typed figures of its own, so without
// this every figure a typist entered there was lost.
#include <QDate>
#include <QDateEdit>
#include <QString>

class TDateField final : public QDateEdit {
public:
    // Shows the date in the user's date pattern from the program's settings, as the lists and
    // texts write dates; a window that wants the long form with the day's name sets that.
    explicit TDateField(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The mouse (the calendar button, the wheel) changes the date from what was typed.
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The day the typed text names, invalid while it names none the field can hold.
    QDate TypedDate(const QString& typed) const;
    bool MayBecomeDate(const QString& typed) const;
    // Shows the typed date, and marks the field while the text can become none.
    void ShowTyped();
    void MarkNoDate(bool noDate);
    // Takes the typed date; false, with a message, when the text names no date.
    bool FinishTyping();
    // Forgets the typed figures and shows the date from before them again.
    void DropTyping();
    // Whether the keyboard went to the window's Cancel button.
    bool GoingToCancel() const;
    // Before the calendar pop-up can open: it takes no typed figures of its own.
    void KeepCalendarFromTyping();

    QString typed_;
    QDate before_; // the date shown when the typing began
    bool marked_ = false;
};
