#pragma once

// The windows a register opens but does not own: the entry editor, the columns chooser and the text
// input of the actions panel live in other parts of the program. The program makes one set of them and each
// host hands it to the registers it embeds; a register without them keeps Add, Copy, Edit and "Customize
// columns" off.

#include "ADate.h"
#include "RegisterColumns.h"

#include <cstdint>
#include <functional>

class QString;
class QWidget;

// What the editor is asked to open: a new entry, a copy, an edit or a part of a split.
struct TRegisterNewEntry {
    bool scheduled = false;
    bool expense = true;
    std::uint64_t sourceId = 0; // copy: the entry copied; 0 for none
    tavix::ADate date;
    std::uint64_t withdrawAccount = 0;
    std::uint64_t targetAccount = 0;
    std::uint64_t category = 0;
    std::uint64_t familyMember = 0;
    std::uint64_t payee = 0;
    bool copy = false;
    // edit: sourceId names the stored entry to change in the editor
    bool edit = false;
    // split: a new part of a split; splitId names the stored split it joins, 0 starts a new one
    bool split = false;
    std::uint64_t splitId = 0;
};

struct TRegisterServices {
    // Returns the id of the stored entry, 0 when cancelled.
    using EntryEditor = std::function<std::uint64_t(QWidget* owner, const TRegisterNewEntry& entry)>;
    using ColumnChooser = TRegisterColumns::Chooser;
    // Asks for a line of text under a caption (the actions panel's Rename); false when cancelled.
    using TextInput = std::function<bool(QWidget* owner, const QString& caption, QString& text)>;

    EntryEditor entryEditor;
    ColumnChooser columnChooser;
    TextInput textInput;
};
