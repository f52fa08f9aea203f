#include "FileFilter.h"

QList<FileFilterEntry> ParseFileFilter(const QString& filter) {
    QList<FileFilterEntry> entries;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // A description without its pattern half still gets an entry, so positions stay aligned.
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QString();
        if (description.isEmpty() && patternText.trimmed().isEmpty()) continue;
        FileFilterEntry entry{description, {}};
        for (const QString& pattern : patternText.split(u';', Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty()) entry.patterns.append(pattern.trimmed());
        }
        if (entry.patterns.isEmpty()) entry.patterns.append(QStringLiteral("*"));
        entries.append(entry);
    }
    return entries;
}

QStringList ToQtNameFilters(const QList<FileFilterEntry>& entries) {
    QStringList filters;
    for (const FileFilterEntry& entry : entries) {
        const QString patterns = entry.patterns.join(u' ');
        QString description = entry.description;
        // The dialog reads the patterns from the trailing parentheses, so a description that
        // already shows some ("CSV files (*.csv)") gets them replaced by the full list.
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        filters.append(description.isEmpty() ? QStringLiteral("(%1)").arg(patterns)
                                             : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters;
}
