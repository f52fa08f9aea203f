/*
 * Hands out mnemonic letters in rounds: letters that captions already mark are reserved first,
 * then free word starts, then any free letter. The menu hook repeats this at each opening for the
 * items visible at that moment, and marks written at an earlier opening count as the captions'
 * own.
 */
#include "MenuMnemonics.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <set>

namespace {

// The position of the caption's own mark (the letter after a single "&"), or -1.
qsizetype MarkedLetter(const QString& caption) {
    // A "&" at the very end has no letter after it and is no mark.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i; // "&&" stands for one "&"
            continue;
        }
        return i + 1;
    }
    return -1;
}

bool IsMarkable(QChar letter) {
    return letter.isLetterOrNumber();
}

} // namespace

std::vector<QString> WithMnemonics(const std::vector<QString>& captions) {
    std::vector<QString> marked = captions;
    std::set<QChar> taken;
    std::vector<bool> done(captions.size(), false);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const qsizetype own = MarkedLetter(captions[i]);
        if (own < 0) continue;
        // Upper case makes "s" and "S" the same key. Captions that mark the same letter themselves
        // both keep it.
        taken.insert(captions[i][own].toUpper());
        done[i] = true;
    }
    // First letters of words in a first pass over every caption, any letter in a second: "Save"
    // and "Save as" then get S and A rather than S and V.
    for (const bool wordStartsOnly : {true, false}) {
        for (std::size_t i = 0; i < captions.size(); ++i) {
            if (done[i]) continue;
            const QString& caption = captions[i];
            for (qsizetype at = 0; at < caption.size(); ++at) {
                const QChar letter = caption[at];
                if (!IsMarkable(letter) || taken.count(letter.toUpper()) != 0) continue;
                const bool wordStart = at == 0 || !caption[at - 1].isLetterOrNumber();
                if (wordStartsOnly && !wordStart) continue;
                // "Copy" and "Cut" become "&Copy" and "C&ut": C is taken in the first pass, so
                // "Cut" waits for the second.
                marked[i] = caption.left(at) + QLatin1Char('&') + caption.mid(at);
                taken.insert(letter.toUpper());
                done[i] = true;
                break;
            }
        }
    }
    return marked;
}

void MarkMnemonicsOnShow(QMenu& menu) {
    // With the menu as context object the connection ends with it, so the captured reference
    // cannot outlive the menu.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
        std::vector<QAction*> items;
        std::vector<QString> captions;
        for (QAction* action : menu.actions()) {
            // Skipped items reserve no letter. Both vectors grow together, so one index serves
            // both below.
            if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
            items.push_back(action);
            captions.push_back(action->text());
        }
        const std::vector<QString> marked = WithMnemonics(captions);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (marked[i] != captions[i]) items[i]->setText(marked[i]);
    });
}

void ShowShortcutInHint(QAction& action) {
    QString caption = action.text();
    // This also removes the second "&" of a pair, so "R&&D" is already "R&D" here. The replacement
    // below matters for longer runs: "&&&X" becomes "&&X", then "&X".
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption.replace(QLatin1String("&&"), QLatin1String("&"));
    const QString keys = action.shortcut().toString(QKeySequence::NativeText);
    action.setToolTip(keys.isEmpty() ? caption : caption + QStringLiteral(" (") + keys + QLatin1Char(')'));
}
