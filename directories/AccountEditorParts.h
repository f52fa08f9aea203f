#pragma once

// The controls the account and account group editors build alike, and their link to the icon
// picker.

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// Chooses an icon of the 32-pixel entry icons: true with the chosen index. The icon picker
// installs itself here; while none is installed the editors' Icon buttons are disabled.
using IconPickerRunner = std::function<bool(QWidget* owner, std::int32_t& index)>;
void SetIconPickerRunner(IconPickerRunner runner);
bool PickEntryIcon(QWidget* owner, std::int32_t& index);

QToolButton* AddIconButton(QWidget* form, const QString& caption, QRect place);
// Shows the entry icon on the Icon button; enabled only while an icon picker is installed.
void ShowEntryIcon(QToolButton& button, std::int32_t index);
QLineEdit* AddLabelledEdit(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place);
QComboBox* AddLabelledList(QWidget* form, const char* name, const QString& label, QRect labelPlace,
                           QRect place);
QToolButton* AddSideButton(QWidget* form, const char* name, QRect place, const QString& hint);
QPlainTextEdit* AddCommentEdit(QWidget* form, const QString& label, QRect labelPlace, QRect place);
