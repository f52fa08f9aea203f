#pragma once

// A multi-line field shows a stored text and hands back what it holds. The field takes "\r\n"
// (as older files and statements bring it) for one line break and gives back "\n", so a text
// the user left alone would come back changed and the entry be stored anew for nothing: a text
// shown through here comes back as it was stored while the field still holds what it showed.

#include <QPlainTextEdit>

#include <string>
#include <string_view>

void ShowStoredPlainText(QPlainTextEdit& field, std::u16string_view stored);
std::u16string StoredPlainTextOf(const QPlainTextEdit& field);
