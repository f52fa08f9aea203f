#pragma once

// The dialog around the column chooser: OK, Cancel, and a size of its own kept in the settings.

#include "Settingsstorage.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class TColumnsFrame;

class TFormColumns final : public QDialog {
    Q_OBJECT

public:
    explicit TFormColumns(QWidget* owner);

    // Shows the columns of the list whose layout lives in `section`; on OK writes the chosen order
    // and visibility there and returns true. The caller reads the new layout back from the settings.
    bool Execute(const std::string& section, const std::vector<Settings::TColumn>& columns);

    TColumnsFrame* ColumnsFrame1;
    QPushButton* BtOk;
    QPushButton* BtCancel;
};
