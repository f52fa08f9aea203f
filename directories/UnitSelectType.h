#pragma once
// The category picker: the tree of one kind in pick mode, for one entry or several.

#include "CategoryPicker.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class TFrameCategories;
class TMessageReceiver;

class TFormSelectType final : public QDialog, public ICategoryPicker {
    Q_OBJECT

public:
    explicit TFormSelectType(QWidget* owner);
    ~TFormSelectType() override;

    // The chosen id (0 for none) on OK; the current id unchanged otherwise.
    std::uint64_t SelectOne(std::uint64_t currentId, std::uint64_t kind) override;
    // On OK the list holds the chosen entries and the result is true; otherwise it is unchanged.
    bool SelectMany(std::vector<std::uint64_t>& ids, std::uint64_t kind) override;

    void CloseWithOk();

    TFrameCategories* FrameCategories1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare(std::uint64_t kind);
    bool Run();

    TMessageReceiver* receiver_;
};

// Makes this dialog the picker that the editors' selector frames open.
void InstallCategoryPicker();
