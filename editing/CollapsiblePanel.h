#pragma once
// One panel of a group of collapsible panels: a header with an image and a caption that expands or
// collapses it, and a client area that holds one frame.

#include <QWidget>

class QToolButton;

class TCollapsiblePanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 28;

    TCollapsiblePanel(const QString& objectName, int tag, QWidget* parent = nullptr);

    // The frame fills the client area with margins of 8 on every side.
    void SetContent(QWidget* content);
    QWidget* Content() const { return content_; }
    int Tag() const { return tag_; }

    void SetCaption(const QString& caption);
    QString Caption() const;
    void SetHeaderIcon(const QIcon& icon);

    bool IsCollapsed() const { return collapsed_; }
    // Neither sends Expanded: only the user's click on the header does.
    void SetCollapsed(bool collapsed);

    // The client height, or the whole height with the header; kept while collapsed.
    void SetClientHeight(int height);
    void SetPanelHeight(int height) { SetClientHeight(height - kHeaderHeight); }
    int ClientHeight() const { return clientHeight_; }

    QToolButton* Header() const { return header_; }

Q_SIGNALS:
    void Expanded(int tag);

private:
    void Apply();

    int tag_;
    bool collapsed_ = false;
    int clientHeight_ = 120;
    QToolButton* header_ = nullptr;
    QWidget* client_ = nullptr;
    QWidget* content_ = nullptr;
};
