// Texts of the data base itself: the custom field names and the password hint in the header slots.
#include "TavixDB.h"

namespace tavix {

std::u16string TTavixDB::GetText(uint64_t textId) const {
    return GetString(textId);
}

std::u16string TTavixDB::GetCustomFieldName(int slot) const {
    if (slot < 0 || slot >= kTextSlotCount) return {};
    return GetText(textSlots[slot].textId);
}

void TTavixDB::SetCustomFieldName(int slot, const std::u16string& text) {
    // The names and the password hint are the data base's, read by every user: only the
    // administrator changes them.
    if (slot < 0 || slot >= kTextSlotCount || currentUser != 0) return;
    // A renamed field is not the user's to undo: the step is opened only to be dropped.
    BeginUndoStep(kUndoEdit);
    TTextSlot& target = textSlots[slot];
    target.textId = PutString(target.textId, text);
    target.stamp = NextStampAfter(target.stamp);
    DropUndoStep();
}

} // namespace tavix
