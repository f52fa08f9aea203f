#pragma once
// A date picker wide enough for every day of the year in its format, not only for the day it
// shows: a long format's day and month names differ in width, and a window sized for one day
// would cut the name of another.

class QDateEdit;

// Sets the picker's minimum width to its size hint grown by how much wider the widest day of a
// year writes than the days the hint was measured on.
void FitLongestDate(QDateEdit& picker);
