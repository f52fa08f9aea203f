/*
 * Keeps icons by position and hands them out in one fixed size. Every way of adding ends in
 * Append, which stores a drawn placeholder when an icon yields no picture, so a caller's indexes
 * stay valid. Drawing and button images both go through Pixmap, which does the range check and the
 * scaling for them.
 */
#include "ImageList.h"

#include "VTRow.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStandardPaths>

ImageList::ImageList(QSize size) : size_(size) {}

ImageList::~ImageList() {
    VTUtils::ForgetImageList(this);
}

// The icon is also rendered once as a test, because one that is not null can still have no picture
// to give. The new index doubles as the placeholder's colour seed.
int ImageList::Append(const QIcon& icon) {
    const int index = Count();
    if (icon.isNull() || icon.pixmap(size_).isNull())
        icons_.append({QIcon(DrawPlaceholderIcon(size_, index)), true});
    else
        icons_.append({icon, false});
    return index;
}

int ImageList::Add(const QIcon& icon) {
    return Append(icon);
}

int ImageList::AddFromFile(const QString& path) {
    const QPixmap pixmap(path);
    return Append(pixmap.isNull() ? QIcon() : QIcon(pixmap));
}

int ImageList::AddThemeIcon(const QString& name) {
    // Must come before the look-up, which searches only the theme paths set by then.
    UseIconTheme();
    return Append(QIcon::fromTheme(name));
}

bool ImageList::IsPlaceholder(int index) const {
    return index >= 0 && index < Count() && icons_[index].placeholder;
}

QIcon ImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) return {};
    return icons_[index].icon;
}

QPixmap ImageList::Pixmap(int index, QIcon::Mode mode) const {
    if (index < 0 || index >= Count()) return {};
    // Theme icons may come in other sizes; the list hands out its own size only.
    QPixmap pixmap = icons_[index].icon.pixmap(size_, mode);
    // The aspect ratio is not kept: a 24x16 picture in a 16x16 list is squeezed to fill the
    // square.
    if (pixmap.size() != size_)
        pixmap = pixmap.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

void ImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const {
    const QPixmap pixmap = Pixmap(index, enabled ? QIcon::Normal : QIcon::Disabled);
    if (!pixmap.isNull()) painter.drawPixmap(QRect(QPoint(x, y), size_), pixmap);
}

void UseIconTheme() {
    // The static's initialiser runs once per process, so later calls cost nothing and do not
    // append the paths again.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            // Added at the end, so the paths already set are searched first.
            if (!paths.contains(dir)) paths.append(dir);
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // Without a desktop (as under the offscreen platform) no theme is set at all.
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

QPixmap DrawPlaceholderIcon(QSize size, int seed) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Steps the hue by 47 degrees per seed, so neighbours differ clearly: seeds 0, 1 and 8 give 0,
    // 47 and 16 (376 - 360).
    const QColor fill = QColor::fromHsv((seed * 47) % 360, 90, 200);
    painter.setBrush(fill);
    painter.setPen(fill.darker(150));
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 3, 3);
    return pixmap;
}

void SetButtonImage(QAbstractButton& button, const ImageList& images, int index) {
    const QPixmap pixmap = images.Pixmap(index);
    if (pixmap.isNull()) {
        button.setIcon(QIcon());
        return;
    }
    // One image for every state, so a disabled button shows the same picture, not a greyed one.
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        icon.addPixmap(pixmap, mode, QIcon::Off);
        icon.addPixmap(pixmap, mode, QIcon::On);
    }
    button.setIcon(icon);
    // Without this the button would use its own icon size and could shrink a larger picture.
    button.setIconSize(images.Size());
}
