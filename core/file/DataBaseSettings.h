#pragma once
// What the data core takes from the user's settings. The shell hands a copy to the data-base object
// at start-up and whenever the settings or the language change; the core reads no settings of its
// own. The defaults are those of a fresh installation in English.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct TDataBaseSettings {
    // Amounts as the user writes numbers; plain fixed decimals with '.' when unset.
    std::function<std::u16string(double value, int decimals)> formatNumber;
    // 0 Monday .. 6 Sunday. Upgraded and converted files, which stored none, take the user's
    // choice; a new data base takes the locale's.
    uint8_t firstDayOfWeek = 0;
    uint8_t localeFirstDayOfWeek = 0;
    // The code page of the eight-bit texts of the oldest files.
    std::string legacyCodePage = "windows-1252";
    // The custom-field names of a new data base, in the user's language.
    std::array<std::u16string, 3> customFieldNames{u"Custom field #1", u"Custom field #2",
                                                   u"Custom field #3"};
    // Where the conflict copies that sync services leave beside a data-base file go once they are
    // merged and the merged file is saved (the backup folder); empty: they stay where they are.
    std::filesystem::path conflictCopiesFolder;
    // Where a copy of what a synchronisation last wrote into the other copy is kept, one per data
    // base and other copy: the version both copies shared, which tells the next one which copy
    // changed what. Empty: none kept, and an entry changed on both copies keeps its later version.
    std::filesystem::path syncBasesFolder;
    // The text of a transaction that holds a statement's own reference of a booking (an OFX
    // FITID), as the OFX import is told to place it; in the order of that dialog's choices. A
    // merge keeps once a booking that both copies imported under one reference.
    enum class TBankIdText : uint8_t { None, CustomText1, CustomText2, Description, Notes };
    TBankIdText bankIdText = TBankIdText::CustomText1;
};
