#pragma once

// The modal editor of one task or event, plain or scheduled: kind, title, date, status and
// priority, comment, references and tags, attached files, recurrence and access. It works on a
// working event and a working scheduled event of its own and hands the data base a copy only on
// OK, in one undo step. The operations answer the id stored, or 0 when nothing was stored.

#include "ADate.h"
#include "EditorShell.h"
#include "Event.h"
#include "Messages.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QToolBar;
class TCollapsiblePanel;
class TDataBase;
class TEditorPanelColumn;
class TFrameAccessRestrictions;
class TFrameCategorySelector;
class TFrameFileSelector;
class TFrameSchedule;

// What a copy starts from: the stored entry of `sourceId` (a scheduled event with `scheduled`), or
// with source 0 the four references of the group it was asked for on; it is dated `date`.
struct TEventCopy {
    bool scheduled = false;
    std::uint64_t sourceId = 0;
    tavix::ADate date{};
    std::uint64_t category = 0;
    std::uint64_t familyMember = 0;
    std::uint64_t payee = 0;
    std::uint64_t project = 0;
};

class TFormEditEvent final : public QDialog {
    Q_OBJECT

public:
    enum PanelTag { TagCategories = 0, TagFiles = 1, TagSchedule = 2 };

    explicit TFormEditEvent(QWidget* owner = nullptr);
    ~TFormEditEvent() override;

    // A new task or event on the date; with `scheduled` a scheduled event whatever rule is chosen.
    std::uint64_t ExecuteNew(bool scheduled, tavix::ADate date);
    // The stored event, or scheduled event, of the id; its kind never changes.
    std::uint64_t ExecuteEdit(bool scheduled, std::uint64_t id);
    // A new entry filled from the stored one of the id, or with id 0 from the four references; it
    // takes the date and belongs to the current user.
    std::uint64_t ExecuteCopy(const TEventCopy& copy);

    void Localize();
    void LoadFromEvent();
    void StoreToEvent();
    void UpdateLayout();
    void ApplyRightPanel();

    // Handlers.
    void BtTaskClick();
    void BtEventClick();
    void BtExSettingsClick();
    void CategoriesPanelExpand(int tag);

    const tavix::TEvent& WorkingEvent() const { return event_; }
    const tavix::TScheduledEvent& WorkingSchedule() const { return schedule_; }
    bool ScheduledMode() const { return scheduledMode_; }
    bool RightPanelVisible() const { return rightPanelVisible_; }
    TCollapsiblePanel* Panel(PanelTag tag) const;
    WindowHandle Handle() const;

    // Controls, by their names.
    QToolBar* TransactionType;
    QAction* BtTask;
    QAction* BtEvent;
    QAction* BtExSettings;
    QWidget* LeftPanel;
    QWidget* IntervalPanel;
    QLabel* LbName;
    QLineEdit* EdName;
    QLabel* LbDate;
    QDateEdit* EdDate;
    QWidget* StatusPanel;
    QLabel* LbStatus;
    QComboBox* CBStatus;
    QLabel* LbPriority;
    QComboBox* CBPriority;
    QLabel* LbComment;
    QPlainTextEdit* EdComment;
    QSplitter* RightSplitter;
    QScrollArea* AdvancedSettingsPanel;
    TCollapsiblePanel* CategoriesPanel;
    TCollapsiblePanel* FilesPanel;
    TCollapsiblePanel* SchedulePanel;
    TFrameCategorySelector* FrameCategorySelector1;
    TFrameFileSelector* FrameFileSelector1;
    TFrameSchedule* FrameSchedule1;
    TFrameAccessRestrictions* FrameAccessRestrictions1;
    QWidget* BottomPanel;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildForm();
    void FormShow();
    void FitWidthToFields();
    void FormClose();
    void RefreshOk();
    bool IsEntryLocked() const;
    // Adds the working entry as a scheduled event when one is wanted, else as an event.
    std::uint64_t AddNew(bool asSchedule);
    // Reads the stored event, or the stored schedule with its event fields copied out; tells the
    // user and answers false where it has gone.
    [[nodiscard]] bool LoadStored(bool scheduled, std::uint64_t id);
    std::int64_t HandleMessage(unsigned message, std::int64_t wParam, std::int64_t lParam);

    TMessageReceiver* receiver_ = nullptr;
    TDataBase* db_ = nullptr;
    tavix::TEvent event_;
    tavix::TScheduledEvent schedule_;
    bool scheduledMode_ = false;
    bool rightPanelVisible_ = false;
    bool localized_ = false;
    std::unique_ptr<TEditorPanelColumn> column_;
    TEditorPanelCaptions captions_;
};
