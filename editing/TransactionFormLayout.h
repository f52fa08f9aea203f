#pragma once
// The transaction editor's widgets and their arrangement: the type bar, the basic fields beside
// the "Advanced settings" column of panels, the access bar at the foot; which buttons Enter and
// Tab reach and in what order; and the window's size, which follows the layouts and widens as the
// column opens. It decides nothing about the entry: the editor fills and reads the fields.

#include "EditorShell.h"
#include "TransactionFormSlots.h"

#include <QString>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class TCollapsiblePanel;
class TDataBase;
class TFrameCategorySelector;
class TFrameFileSelector;

class TTransactionFormLayout {
public:
    // Panel tags; no panel has tag 4.
    enum PanelTag {
        TagCategory = 0,
        TagExtraFields = 1,
        TagFiles = 2,
        TagSchedule = 3,
        TagCurrency = 5,
        TagLoan = 6
    };

    struct Captions {
        TEditorPanelCaptions panels;
        QString none, currency, loan;
    };

    // Builds the widgets on the form around the frames; the loan button opens `loansMenu`.
    TTransactionFormLayout(QDialog& form, const TransactionFormFrames& frames, QMenu* loansMenu);
    ~TTransactionFormLayout();

    // The texts of the window, the buttons and the panels, and the custom fields' names.
    void Translate(const TDataBase& db);
    const Captions& Texts() const { return captions_; }

    // The smallest window that shows every field, for the fonts and panels of the moment.
    void FitToContent();

    bool AdvancedShown() const { return advancedShown_; }
    void ShowExtraSettings(bool shown);
    // Opens or closes the column; a shown, normal window widens or narrows by the column's width.
    void ToggleAdvanced();
    // The column as the editor opens: the categories open for a transaction, the schedule for a
    // scheduled one.
    void OpenPanelsAtShow(bool scheduled);
    // Sizes the panel of the tag to its frame and closes the others.
    void OpenPanel(int tag);
    // The panels' heights and captions after a frame changed.
    void RefreshPanels();
    void RefreshCurrencyCaption();

    // The window's kept size, with the column as it will open.
    void RestoreWindow(bool scheduled);
    void StoreWindow() const;

    TCollapsiblePanel* Panel(int tag) const { return column_->Panel(tag); }
    QToolBar* TypeBar() const { return typeBar_; }
    QAction* TypeButton(int type) const { return typeButtons_[static_cast<std::size_t>(type)]; }
    void ShowType(int type);
    QAction* FillFormButton() const { return btFillForm_; }
    QAction* AdvancedButton() const { return btExSettings_; }
    TFrameCategorySelector* CategorySelector() const { return categorySelector_; }
    TFrameFileSelector* FileSelector() const { return fileSelector_; }
    QCheckBox* FavouriteCheck() const { return cbCustom1_; }
    QLineEdit* Custom1Edit() const { return edCustom1_; }
    QLineEdit* Custom2Edit() const { return edCustom2_; }

private:
    void Build(QMenu* loansMenu);
    QWidget* BuildExtraFields();
    QWidget* BuildLoan(QMenu* loansMenu);
    void SettleButtons();
    void SetTabOrder();

    QDialog& form_;
    const TransactionFormFrames& frames_;
    Captions captions_;
    bool advancedShown_ = false;

    QToolBar* typeBar_ = nullptr;
    std::array<QAction*, 3> typeButtons_{};
    QAction* btFillForm_ = nullptr;
    QAction* btExSettings_ = nullptr;
    QSplitter* splitter_ = nullptr;
    std::unique_ptr<TEditorPanelColumn> column_;
    TFrameCategorySelector* categorySelector_ = nullptr;
    TFrameFileSelector* fileSelector_ = nullptr;
    QCheckBox* cbCustom1_ = nullptr;
    QLabel* lbCustom2_ = nullptr;
    QLabel* lbCustom3_ = nullptr;
    QLineEdit* edCustom1_ = nullptr;
    QLineEdit* edCustom2_ = nullptr;
    QPushButton* btSetCustomFields_ = nullptr;
    QToolButton* btSelectLoan_ = nullptr;
};
