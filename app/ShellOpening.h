#pragma once

// The settings and file layer opens help files and web pages, and shows its rare messages,
// through replaceable functions; the windows route both through the dialog service, whose shell
// open never runs a command line.
void RouteShellRequestsThroughDialogs();
