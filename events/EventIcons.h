#pragma once

// The pictures of the events list and the event editor, drawn by the program itself as coloured
// discs with a sign, so that every desktop theme shows the same.

#include <memory>

class ImageList;

// Task, event, attached files, read-only, hidden, occurrence, day, awaiting approval, scheduled
// with a next date, scheduled without one (in that order, as the rows index them).
std::unique_ptr<ImageList> MakeEventRowIcons();
// One per priority, very low to very high.
std::unique_ptr<ImageList> MakePriorityIcons();
// One per status: failed, in progress, completed.
std::unique_ptr<ImageList> MakeStatusIcons();
