#pragma once

// The controls the account and account group editors build alike, and their icon choice.

#include <QRect>
#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// Chooses one of the 32-pixel entry icons in the icon picker: true with the chosen index.
bool PickEntryIcon(QWidget* owner, std::int32_t& index);

QToolButton* AddIconButton(QWidget* form, const QString& caption, QRect place);
// Shows the entry icon on the Icon button; enabled once the main window has made the icons.
void ShowEntryIcon(QToolButton& button, std::int32_t index);
QLineEdit* AddLabelledEdit(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place);
QComboBox* AddLabelledList(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place);
QToolButton* AddSideButton(QWidget* form, const char* name, QRect place, const QString& hint);
QPlainTextEdit* AddCommentEdit(QWidget* form, const QString& label, QRect labelPlace, QRect place);
