#pragma once

// The column chooser: a check list of a list's columns in their order, where the check mark shows
// a column, with four buttons that move the selected column. It writes order and visibility back
// into the list's settings section.

#include "Settingsstorage.h"

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;
class QToolButton;

class TColumnsFrame final : public QWidget {
    Q_OBJECT

public:
    explicit TColumnsFrame(QWidget* parent = nullptr);

    // Copies the columns (in display order) into the chooser; the caller's vector is not changed.
    void Load(const std::string& section, const std::vector<Settings::TColumn>& columns);
    // Writes "ColumnsOrder_<tag>" and "ShowColumns_<tag>" of every listed column.
    void Save();
    // Exchanges the selected entry with the one at `index`; the selection follows the moved column.
    void ExchangeSelected(int index);

    QListWidget* ColumnsList;
    QToolButton* BtColumnTop;
    QToolButton* BtColumnUp;
    QToolButton* BtColumnDown;
    QToolButton* BtColumnBottom;

private:
    void UpdateButtons();
    int SelectedIndex() const;

    std::string section_;
    std::vector<Settings::TColumn> columns_;
};
