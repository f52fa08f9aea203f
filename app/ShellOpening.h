#pragma once

// The settings and file layer opens help files and web pages, and shows its rare messages,
// through replaceable functions; the windows route both through the dialog service, whose shell
// open never runs a command line.

#include <QString>

#include <functional>

class QWidget;

void RouteShellRequestsThroughDialogs();

// Runs an opening the user asked for (the help file, a web page). Where no program could be
// started for it, a message says so and gives the address, so that the user can open it another
// way; the address is the one the opening handed to the shell.
void OpenForUser(QWidget* parent, const std::function<bool()>& open);
// The same for an address opened directly through the dialog service.
void ReportUnopened(QWidget* parent, const QString& address);
