/*
 * Wraps a calculator engine, which holds the numbers, the tape and the memory, in a modal dialog.
 * The keypad buttons and the typed characters both go to the engine, and Refresh then redraws the
 * tape and the memory label from it, so the widgets keep no state of their own. ShowCalculator
 * makes one dialog per call. Execute loads the amount into the engine, runs the dialog and writes
 * the amount back only after it was accepted. Focus stays on OK and Cancel, so an event filter on
 * those two brings typed keys to the engine.
 */
#include "FormCalculator.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "DialogService.h"
#include "FrameTexts.h"

namespace {

// Lines of the paper tape: the last in black, the others grey, "=" as a rule.
class HistoryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect rect = option.rect;
        painter->fillRect(rect, Qt::white);
        const QString text = index.data().toString();
        // Asked of the model at paint time, so when lines are added the former last line turns
        // grey without any stored flag.
        const bool last = index.row() == index.model()->rowCount() - 1;
        if (text == QStringLiteral("=")) {
            painter->setPen(QColor(192, 192, 192));
            const int y = rect.top() + rect.height() / 2;
            // The rule covers the right third, under the figures: in a row 232 wide starting at 0
            // it runs from x = 154 to 227, ending at the same 4 pixel margin as the text.
            painter->drawLine(rect.left() + rect.width() * 2 / 3, y, rect.right() - 4, y);
            return;
        }
        painter->setPen(last ? QColor(Qt::black) : QColor(128, 128, 128));
        painter->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // Width 0 keeps long lines from asking for more room than the list has. Four rows of 18 make
    // 72, which leaves 16 of the list's 88 pixels for its frame.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, 18}; }
};

} // namespace

// The order of the steps matters: the font comes before the buttons, because AddButton measures
// captions with it, and keypad_ and foot_ must exist before AddButton and AddFootButton put
// widgets into them.
TFormCalculator::TFormCalculator(QWidget* owner) : QDialog(owner), engine_(GetSettings()->FormatSettings) {
    setObjectName(QStringLiteral("TFormCalculator"));
    setWindowTitle(FrameText(23, u"Calculator"));
    const QString fontName = ToQString(GetDefaultFontName());
    QFont font = this->font();
    if (!fontName.isEmpty()) font.setFamily(fontName);
    font.setPointSize(GetSettings()->GetFormFontSize());
    setFont(font);

    history_ = new QListWidget(this);
    history_->setObjectName(QStringLiteral("History"));
    // As wide as the keypad, four lines high, whatever size a list would ask for itself.
    history_->setMinimumSize(232, 88);
    history_->setMaximumHeight(88);
    history_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A view does not own its delegate, so the list is made the delegate's parent and deletes it.
    history_->setItemDelegate(new HistoryDelegate(history_));
    // Holds because the delegate's sizeHint gives the same size for every row.
    history_->setUniformItemSizes(true);
    history_->setFocusPolicy(Qt::NoFocus);
    history_->setSelectionMode(QAbstractItemView::NoSelection);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    lbMemory_ = new QLabel(bevel);
    lbMemory_->setObjectName(QStringLiteral("LbMemory"));
    auto* bevelRow = new QHBoxLayout(bevel);
    bevelRow->setContentsMargins(6, 2, 6, 2);
    bevelRow->addWidget(lbMemory_);

    // The history on top, the keypad (the memory bevel and the clear keys in its first row), and
    // OK and Cancel at the foot; the window takes the size its layout needs, no more.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(history_);
    keypad_ = new QGridLayout();
    keypad_->setHorizontalSpacing(6);
    keypad_->setVerticalSpacing(6);
    // Spans columns 0 to 3 of the first row and leaves columns 4 and 5 to CE and C.
    keypad_->addWidget(bevel, 0, 0, 1, 4);
    column->addLayout(keypad_);
    foot_ = new QHBoxLayout();
    foot_->addStretch(1);
    column->addSpacing(8);
    column->addLayout(foot_);

    const QColor red(Qt::red), blue(Qt::blue);
    // Changes the text colour in a copy of the button's own palette, so its other colours stay as
    // they were.
    auto colour = [](QPushButton* button, const QColor& c) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, c);
        button->setPalette(palette);
    };
    // These two are connected further down, where they are looked up by object name. A name
    // changed here must be changed there too, or findChild returns null and the key does nothing.
    colour(AddButton(QStringLiteral("BtClear"), QStringLiteral("CE"), 0, 4), red);
    colour(AddButton(QStringLiteral("BtReset"), QStringLiteral("C"), 0, 5), red);
    const char* memoryNames[] = {"BtMClear", "BtMRestore", "BtMSave", "BtMAdd"};
    const char* memoryCaptions[] = {"MC", "MR", "MS", "M+"};
    QPushButton* memory[4];
    for (int i = 0; i < 4; ++i) {
        memory[i] =
            AddButton(QString::fromLatin1(memoryNames[i]), QString::fromLatin1(memoryCaptions[i]), 1 + i, 0);
        colour(memory[i], red);
    }
    // The comma operator runs its left side first, so Refresh shows the state after the engine's
    // step. The other keys rely on the same order.
    connect(memory[0], &QPushButton::clicked, this, [this] { engine_.MemoryClear(), Refresh(); });
    connect(memory[1], &QPushButton::clicked, this, [this] { engine_.MemoryRestore(), Refresh(); });
    connect(memory[2], &QPushButton::clicked, this, [this] { engine_.MemorySave(), Refresh(); });
    connect(memory[3], &QPushButton::clicked, this, [this] { engine_.MemoryAdd(), Refresh(); });

    // Both tables are indexed by the digit and give the usual block with 7 8 9 on top: 5 lands in
    // row 2, column 2, and 0 in row 4, column 1.
    const int digitRow[] = {4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
    const int digitColumn[] = {1, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    for (int d = 0; d <= 9; ++d) {
        QPushButton* button =
            AddButton(QStringLiteral("Bt%1").arg(d), QString::number(d), digitRow[d], digitColumn[d]);
        // The digit is captured by value, since the loop variable is gone by the time the key is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, d] { engine_.Digit(d), Refresh(); });
    }
    connect(AddButton(QStringLiteral("BtPlusMinus"), QStringLiteral("+/-"), 4, 2), &QPushButton::clicked,
            this, [this] { engine_.PlusMinus(), Refresh(); });
    connect(AddButton(QStringLiteral("BtDot"), QStringLiteral("."), 4, 3), &QPushButton::clicked, this,
            [this] { engine_.SeparatorKey(), Refresh(); });
    // Names, captions and operations belong together by index: i = 2 makes BtMinus with "-" and
    // kSubtract, in row 1 + 2 = 3 of column 4.
    const char* opNames[] = {"BtDiv", "BtMult", "BtMinus", "BtAdd"};
    const char* opCaptions[] = {"/", "*", "-", "+"};
    const TCalculatorEngine::Operation ops[] = {TCalculatorEngine::kDivide, TCalculatorEngine::kMultiply,
                                                TCalculatorEngine::kSubtract, TCalculatorEngine::kAdd};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button =
            AddButton(QString::fromLatin1(opNames[i]), QString::fromLatin1(opCaptions[i]), 1 + i, 4);
        colour(button, blue);
        const TCalculatorEngine::Operation op = ops[i];
        connect(button, &QPushButton::clicked, this, [this, op] { engine_.Operator(op), Refresh(); });
    }
    QPushButton* back = AddButton(QStringLiteral("BtBack"), QStringLiteral(">"), 1, 5);
    back->setFont(QFont(QStringLiteral("Arial"), font.pointSize()));
    connect(back, &QPushButton::clicked, this, [this] { engine_.Back(), Refresh(); });
    connect(AddButton(QStringLiteral("BtUnder"), QStringLiteral("1/x"), 2, 5), &QPushButton::clicked, this,
            [this] { engine_.Reciprocal(), Refresh(); });
    // The span of 2 lets "=" fill rows 3 and 4 of the last column.
    QPushButton* result = AddButton(QStringLiteral("BtResult"), QStringLiteral("="), 3, 5, 2);
    colour(result, blue);
    connect(result, &QPushButton::clicked, this, [this] { engine_.Evaluate(), Refresh(); });
    connect(findChild<QPushButton*>(QStringLiteral("BtClear")), &QPushButton::clicked, this,
            [this] { engine_.ClearEntry(), Refresh(); });
    connect(findChild<QPushButton*>(QStringLiteral("BtReset")), &QPushButton::clicked, this,
            [this] { engine_.Reset(), Refresh(); });

    QPushButton* ok = AddFootButton(QStringLiteral("BtOK"), FrameText(1, u"OK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFormCalculator::OkClicked);
    QPushButton* cancel = AddFootButton(QStringLiteral("BtCancel"), FrameText(2, u"Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK and Cancel are the buttons that can take the focus, so the filter on these two is enough
    // to catch typing.
    ok->installEventFilter(this);
    cancel->installEventFilter(this);
    ok->setFocus();
}

// Puts the key into keypad_ and returns it unconnected; the caller adds the colour and the click
// handler.
QPushButton* TFormCalculator::AddButton(const QString& name, const QString& caption, int row, int column,
                                        int rowSpan) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Keys are as small as their captions allow, not as wide as a dialog's text buttons.
    button->setMinimumSize(std::max(32, button->fontMetrics().horizontalAdvance(caption) + 10), 26);
    // A key of one row keeps its height of 26, while one spanning several rows stretches over all
    // of them.
    button->setSizePolicy(QSizePolicy::Ignored, rowSpan > 1 ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    button->setFlat(true);
    // Without focus a clicked key leaves it on OK or Cancel, where the event filter sees the next
    // typed character.
    button->setFocusPolicy(Qt::NoFocus);
    // Keeps a key from becoming the dialog's default button in place of OK.
    button->setAutoDefault(false);
    keypad_->addWidget(button, row, column, rowSpan, 1);
    return button;
}

// The row begins with a stretch, so the buttons gather at the right in the order of the calls.
QPushButton* TFormCalculator::AddFootButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setMinimumSize(100, 25);
    foot_->addWidget(button);
    return button;
}

// Rebuilds the whole tape from the engine instead of appending, so lines the engine changed or
// dropped are right as well. It must follow every change to the engine while the dialog is open.
void TFormCalculator::Refresh() {
    history_->clear();
    for (const std::u16string& line : engine_.Lines())
        history_->addItem(ToQString(line));
    history_->scrollToBottom();
    lbMemory_->setText(ToQString(engine_.MemoryLabel()));
}

// The engine decides whether OK closes the dialog. When Confirm returns false the dialog stays
// open and shows the engine's current lines.
void TFormCalculator::OkClicked() {
    if (engine_.Confirm()) {
        accept();
    } else {
        Refresh();
    }
}

// Backspace is recognised by its key code and always counts as taken. Other keys need exactly one
// character of text, so arrows and function keys, which have none, are refused and left to Qt.
bool TFormCalculator::TypeKey(const QString& text, int key) {
    if (key == Qt::Key_Backspace) {
        engine_.Back();
        Refresh();
        return true;
    }
    if (text.size() != 1 || !engine_.ProcessKey(text.at(0).unicode())) return false;
    Refresh();
    return true;
}

// A key refused in eventFilter can arrive here too, once the button has ignored it, and is then
// offered to the engine a second time. What is still refused gets the dialog's standard handling,
// such as Escape to cancel.
void TFormCalculator::keyPressEvent(QKeyEvent* event) {
    if (TypeKey(event->text(), event->key())) return;
    QDialog::keyPressEvent(event);
}

bool TFormCalculator::eventFilter(QObject* watched, QEvent* event) {
    // The buttons hold the focus; typed digits and operators still reach the calculator.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true stops the event, so a character the calculator took does not also press
        // the focused button.
        if (TypeKey(key->text(), key->key())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The value is loaded first, so the typed key acts on it as if pressed in the open dialog. The
// result of ProcessKey is ignored: a key the engine refuses still opens the calculator.
bool TFormCalculator::Execute(double& value, char16_t key) {
    engine_.Open(value);
    if (key != 0) engine_.ProcessKey(key);
    Refresh();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    // Does the same as the "=" key before the result is read. Cancel has returned above, so the
    // caller's value is untouched in that case.
    engine_.Evaluate();
    value = engine_.Result();
    return true;
}

// The dialog lives on the stack for this one call, so it is destroyed before the owner could
// delete it as a child.
bool ShowCalculator(QWidget* owner, double& value, char16_t key) {
    TFormCalculator form(owner);
    return form.Execute(value, key);
}
