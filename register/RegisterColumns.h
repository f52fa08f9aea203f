#pragma once

// The register's header: the columns it shows, their order and widths, kept for each data base in
// the host's section ("<section>_<data base id>"), and the sort column and direction. Loaded at the
// first rebuild over a data base, again after the column chooser or a moved column. The printed
// list takes the same columns, fitted to the page.

#include "Settingsstorage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TDataBase;
class TTransactionRows;
class TVirtualDrawTree;
namespace VTUtils {
class TPrintPage;
}

class TRegisterColumns {
public:
    using Chooser = std::function<bool(QWidget* owner, const std::string& section,
                                       const std::vector<Settings::TColumn>& columns)>;

    TRegisterColumns(TVirtualDrawTree& tree, const TTransactionRows& rows);

    static QString Caption(int tag);

    void Attach(const std::string& section, TDataBase* db);
    void Detach();
    // 15 own columns, or the 29 or 30 of the report and import lists.
    void SetCount(int count) { count_ = count; }
    int Count() const { return count_; }
    std::string LayoutSection() const;

    // Before a rebuild: the header of the attached data base, loaded once.
    void LoadOnce();
    void Load();
    // Runs the chooser; true when the user changed the columns (the header is loaded again).
    bool Customize(QWidget* owner, const Chooser& chooser);
    // A click sorts by the column, a second click on it turns the order round.
    void SortBy(int column);
    void KeepWidth(int column);
    void KeepOrder();

    // Prints the header and the rows on the page the host has begun; y moves down past the last row.
    void Print(VTUtils::TPrintPage& page, int& y, int unit) const;

private:
    // The default width of the Amount column that shows a transfer's figure with both its sides.
    int TransferFigureWidth() const;

    TVirtualDrawTree& tree_;
    const TTransactionRows& rows_;
    std::string section_ = "TransactionsView";
    TDataBase* db_ = nullptr;
    bool attached_ = false;
    int count_ = 15;
    bool loaded_ = false;
    std::uint64_t loadedDataBaseId_ = 0;
};
