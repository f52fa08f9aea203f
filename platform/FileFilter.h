#pragma once

// File-dialog filters are written as "Description (*.lgd)|*.lgd|All files (*.*)|*.*": pairs of a
// description and its patterns, the patterns separated by ";". The windows pick an importer by the
// position of the chosen pair, so positions count from 1.

#include <QString>
#include <QStringList>

struct FileFilterEntry {
    QString description;
    QStringList patterns;
};

QList<FileFilterEntry> ParseFileFilter(const QString& filter);

// One name filter per entry in the form a Qt file dialog reads ("Description (*.a *.b)").
QStringList ToQtNameFilters(const QList<FileFilterEntry>& entries);
