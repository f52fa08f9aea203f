/*
 * Gathers the user's settings and translated texts into one TDataBaseSettings. Numbers from the
 * settings store are forced into range before they are narrowed or turned into an enum.
 */
#include "DataBaseSettingsOfShell.h"

#include <algorithm>

#include "Basicutils.h"
#include "Localizationkit.h"
#include "NumberFormatting.h"
#include "Settingsstorage.h"

namespace {

constexpr std::uint32_t kCustomFieldTextIds[] = {16007, 16008, 16009};

} // namespace

TDataBaseSettings DataBaseSettingsOfShell() {
    TDataBaseSettings result;
    // The same slot indexes kCustomFieldTextIds, so the settings must not have more custom fields
    // than the table has ids.
    for (std::size_t slot = 0; slot < result.customFieldNames.size(); ++slot)
        result.customFieldNames[slot] = Translate(kCustomFieldTextIds[slot], result.customFieldNames[slot]);
    const Settings::CSettingsStorage* settings = GetSettings();
    result.formatNumber = [formats = settings->FormatSettings](double value, int decimals) {
        return Settings::FormatNumberWith(value, decimals, formats);
    };
    // Clamped before the narrowing cast: a stored 9 becomes 6 and -1 becomes 0, where a bare cast
    // would turn -1 into 255.
    result.firstDayOfWeek = static_cast<std::uint8_t>(std::clamp(settings->GetFirstDayOfWeek(), 0, 6));
    result.localeFirstDayOfWeek = static_cast<std::uint8_t>(settings->LocaleFormats().FirstDayOfWeek);
    result.legacyCodePage = settings->GetAnsiCodePage();
    result.conflictCopiesFolder = GetBackupFolder();
    result.syncBasesFolder = GetBackupFolder() / "Synchronization";
    result.bankIdText = BankIdTextOfShell();
    return result;
}

TDataBaseSettings::TBankIdText BankIdTextOfShell() {
    // Where the OFX import puts the bank's id of a booking: the item of its dialog's list.
    return static_cast<TDataBaseSettings::TBankIdText>(
        std::clamp(GetSettings()->ReadInteger("OFXImport", "TransactionID", 1), 0, 4));
}
