#pragma once

// What the main window's commands stand for, decided without widgets: the panel table, which
// commands are on, and which importer a filter of the import dialog picks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

struct PanelInfo {
    int number;
    const char* frameName;
    const char* buttonName;
    const char* viewItemName;
    const char* settingsSection;
};

// The eight panels, by number (0 Today ... 7 Events).
const std::array<PanelInfo, 8>& Panels();
bool IsPanelNumber(int number);

// Whether the data commands are on, and whether the administrator's commands (users, extra
// fields) are on as well.
struct CommandEnabling {
    bool dataCommands = false;
    bool userCommands = false;
};
CommandEnabling CommandEnablingFor(bool dataBaseOpen, std::uint64_t currentUser);

// The positions of the import dialog's filters, counted from 1.
enum class ImportChoice { DataBase, Qif, Ofx, Csv, Text, Binary };
ImportChoice ImportChoiceForFilter(int position);
// The importer the file itself asks for (its first bytes, then its extension), the filter's choice
// where it tells nothing; Binary for a file that is neither a data base nor text.
ImportChoice ImportChoiceForFile(ImportChoice byFilter, const std::filesystem::path& file);

// The category kinds of the Directories commands.
enum : std::uint64_t {
    kKindCategories = 4,
    kKindTags = 5,
    kKindFamily = 6,
    kKindPayees = 7,
    kKindProjects = 11,
};
