#pragma once
// What the transaction editor and the event editor are both made of: the kind bar across the top,
// the splitter between the fields and the "Advanced settings" column, and that column of
// collapsible panels of which one is open at a time. The column keeps, under the editor's section
// of the settings, the window's size, its own width and whether it shows.

#include "CollapsiblePanel.h"
#include "Messages.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>

class QDialog;
class QScrollArea;
class QSize;
class QSplitter;
class QToolBar;
class QWidget;

// Makes the receiver of the frames' messages, which hands them to the editor's handler, and gives
// the editor the program's font family.
template <class Editor>
TMessageReceiver* SetUpEditorWindow(Editor& editor,
                                    std::int64_t (Editor::*handle)(unsigned, std::int64_t, std::int64_t));
void ApplyEditorFontFamily(QWidget& editor);
// The user's font size, applied as the editor is set up.
void ApplyEditorFontSize(QWidget& editor);

// The bar of the entry's kinds (expense, income, transfer; task, event) with text beside the icons.
QToolBar* NewEditorKindBar(QWidget* parent);
// The splitter between the fields and the panel column; neither side collapses.
QSplitter* NewEditorSplitter(QWidget* parent);

// The captions of the panels both editors have, translated once.
struct TEditorPanelCaptions {
    QString schedule, notSet, weekly, monthly, regular, files;

    void Translate();
    // "Schedule: Weekly" and the like, for a recurrence kind.
    QString Schedule(int recurrenceKind) const;
    // "Files (3)".
    QString Files(int count) const;
};

class TEditorPanelColumn {
public:
    struct PanelMade {
        const char* name;
        int tag;
        const char* icon;
    };

    // Adds the scrolling column as the splitter's second widget with the panels in the given order.
    TEditorPanelColumn(const char* section, QSplitter& splitter, std::initializer_list<PanelMade> panels);

    QScrollArea* Area() const { return area_; }
    TCollapsiblePanel* Panel(int tag) const;
    const std::map<int, TCollapsiblePanel*>& Panels() const { return panels_; }

    // Calls the handler with the tag of a panel whose header the user clicked.
    template <class Receiver, class Handler> void OnExpanded(Receiver* receiver, Handler handler);

    // Opens the panel of the tag and closes the others.
    void OpenOnly(int tag);
    void SetShown(bool shown);
    // Shows or hides the column and widens or narrows the shown window by it, so the fields beside
    // it keep their width and the column its own. `fit` runs in between, once the window's
    // minimum may follow what shows. A window manager answers the resize later: the widths are
    // set again as its answer comes.
    void SetShownResizing(QDialog& dialog, bool shown, const std::function<void()>& fit = {});

    // Whether the column shows as the editor opens: always for a schedule, else as it was left.
    bool ShownAtOpen(bool scheduled) const;
    // The window's kept size (or the given one) and the column's kept width.
    void RestoreWindow(QDialog& dialog, QSize designed) const;
    void StoreWindow(const QDialog& dialog, bool shown) const;

private:
    class TWidthHold;

    const char* section_;
    QSplitter& splitter_;
    QScrollArea* area_ = nullptr;
    std::map<int, TCollapsiblePanel*> panels_;
    TWidthHold* hold_ = nullptr; // a child of the splitter
    // The column's width while it is hidden: what it had, or what the settings kept.
    mutable int keptWidth_ = 0;
};

template <class Receiver, class Handler>
void TEditorPanelColumn::OnExpanded(Receiver* receiver, Handler handler) {
    for (const auto& [tag, panel] : panels_)
        QObject::connect(panel, &TCollapsiblePanel::Expanded, receiver, handler);
}

template <class Editor>
TMessageReceiver* SetUpEditorWindow(Editor& editor,
                                    std::int64_t (Editor::*handle)(unsigned, std::int64_t, std::int64_t)) {
    auto* receiver = new TMessageReceiver(
        [&editor, handle](unsigned message, std::int64_t wParam, std::int64_t lParam) {
            return (editor.*handle)(message, wParam, lParam);
        },
        &editor);
    ApplyEditorFontFamily(editor);
    return receiver;
}
