#pragma once

// Indexed lists of equally sized icons. Stored entries refer to icons by index, so every Add keeps
// its place: an icon that cannot be found is replaced by a drawn placeholder, never skipped.

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>

class QAbstractButton;
class QPainter;

class ImageList {
public:
    explicit ImageList(QSize size = QSize(16, 16));
    ImageList(const ImageList&) = default;
    ImageList(ImageList&&) = default;
    ImageList& operator=(const ImageList&) = default;
    ImageList& operator=(ImageList&&) = default;
    // Cells that show this list stop showing it.
    ~ImageList();

    // Each returns the index of the new icon.
    int Add(const QIcon& icon);
    int AddFromFile(const QString& path);
    // An icon of the desktop's icon theme, with Adwaita behind it.
    int AddThemeIcon(const QString& name);

    int Count() const { return static_cast<int>(icons_.size()); }
    QSize Size() const { return size_; }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    bool IsPlaceholder(int index) const;

    // A null icon or pixmap for an index out of range.
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index, QIcon::Mode mode = QIcon::Normal) const;
    // Draws nothing for an index out of range.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

private:
    struct Entry {
        QIcon icon;
        bool placeholder = false;
    };
    int Append(const QIcon& icon);

    QSize size_;
    QVector<Entry> icons_;
};

// Makes the freely licensed Adwaita theme of the machine reachable for icon look-ups; called by
// AddThemeIcon, harmless to call again.
void UseIconTheme();

// A plain coloured square in place of a missing icon; the colour follows `seed`.
QPixmap DrawPlaceholderIcon(QSize size, int seed);

// Gives the button the icon at `index` for every state (normal, disabled, hot, pressed) alike.
// An index out of range clears the button's icon.
void SetButtonImage(QAbstractButton& button, const ImageList& images, int index);
