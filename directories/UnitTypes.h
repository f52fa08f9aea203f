#pragma once
// The dictionaries window: the entries of every category kind, one kind at a time, chosen by the
// kind buttons of its tool bar.

#include <QDialog>

#include <cstdint>
#include <vector>

class QToolBar;
class QToolButton;
class TFrameCategories;
class TMessageReceiver;

class TFormTypes final : public QDialog {
    Q_OBJECT

public:
    explicit TFormTypes(QWidget* owner);
    ~TFormTypes() override;

    void Execute(std::uint64_t kind);
    void SelectKind(std::uint64_t kind);

    QToolBar* ToolBar1;
    QToolButton* BtTransactions;
    QToolButton* BtEvents;
    QToolButton* BtBudget;
    QToolButton* BtLoans;
    QToolButton* BtFamily;
    QToolButton* BtPayee;
    QToolButton* BtProjects;
    QToolButton* BtTags;
    TFrameCategories* FrameCategories1;

    const std::vector<QToolButton*>& KindButtons() const { return kindButtons_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QToolButton*> kindButtons_;
    TMessageReceiver* receiver_;
};

// Opens the dictionaries window on the kind (4 when none is named) over the open data base.
void ShowDictionaries(QWidget* owner, std::uint64_t kind);
