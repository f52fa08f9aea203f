#pragma once
// What the library asks of the user interface, behind replaceable functions: opening a file or
// web address with the user's program for it, and showing a plain message. Until the GUI sets
// them, opening reports false and messages go nowhere.
#include <functional>
#include <string>
#include <string_view>

enum class ShellTarget { File, WebAddress };

using ShellOpener = std::function<bool(ShellTarget kind, const std::string& target)>;
using MessageShower = std::function<void(std::u16string_view message)>;

void SetShellOpener(ShellOpener opener);
// True when the opener took the file (a path) or web address (a URL).
bool ShellOpen(ShellTarget kind, const std::string& target);

void SetMessageShower(MessageShower shower);
void ShowPlainMessage(std::u16string_view message);
