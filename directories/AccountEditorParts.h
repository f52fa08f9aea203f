#pragma once

// The controls the account and account group editors build alike, laid out alike: the Icon button
// left of a column of captioned fields, the comment below both and the access frame along the
// bottom. The window takes the size its fields need at the user's font.

#include <QString>

#include <cstdint>

class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Chooses one of the 32-pixel entry icons in the icon picker: true with the chosen index.
bool PickEntryIcon(QWidget* owner, std::int32_t& index);

struct TAccountForm {
    QToolButton* icon;
    QVBoxLayout* fields; // the column right of the icon
    QVBoxLayout* body;   // below the icon and the column
};
TAccountForm NewAccountForm(QDialog& form, const QString& iconCaption);
// Puts the access frame along the bottom, from edge to edge.
void AddBottomFrame(QDialog& form, QWidget& frame);

// Shows the entry icon on the Icon button; enabled once the main window has made the icons.
void ShowEntryIcon(QToolButton& button, std::int32_t index);
QLineEdit* AddLabelledEdit(QVBoxLayout& column, const char* name, const QString& label);
// A field of the column that opens a further window by the button at its right.
void AddLabelledField(QVBoxLayout& column, const QString& label, QWidget& field,
                      QWidget* sideButton = nullptr);
QComboBox* NewList(QWidget& form, const char* name);
QToolButton* NewSideButton(QWidget& form, const char* name, const QString& hint);
QPlainTextEdit* AddCommentEdit(QVBoxLayout& column, const QString& label);
