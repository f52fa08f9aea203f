#pragma once
// The data base's share of the user's settings and language, gathered for handing over.
#include "DataBaseSettings.h"

// Reads the settings store and the loaded language; the number format is copied, so later changes
// reach the data base only when this is called again.
TDataBaseSettings DataBaseSettingsOfShell();
// Where the OFX import puts a booking's bank id now; the import dialog changes it at any time.
TDataBaseSettings::TBankIdText BankIdTextOfShell();
