#include "FormCalculator.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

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
        const bool last = index.row() == index.model()->rowCount() - 1;
        if (text == QStringLiteral("=")) {
            painter->setPen(QColor(192, 192, 192));
            const int y = rect.top() + rect.height() / 2;
            painter->drawLine(rect.left() + rect.width() * 2 / 3, y, rect.right() - 4, y);
            return;
        }
        painter->setPen(last ? QColor(Qt::black) : QColor(128, 128, 128));
        painter->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, 18}; }
};

} // namespace

TFormCalculator::TFormCalculator(QWidget* owner) : QDialog(owner), engine_(GetSettings()->FormatSettings) {
    setObjectName(QStringLiteral("TFormCalculator"));
    setWindowTitle(FrameText(23, u"Calculator"));
    setFixedSize(248, 305);
    const QString fontName = ToQString(GetDefaultFontName());
    QFont font = this->font();
    if (!fontName.isEmpty()) font.setFamily(fontName);
    font.setPointSize(GetSettings()->GetFormFontSize());
    setFont(font);

    history_ = new QListWidget(this);
    history_->setObjectName(QStringLiteral("History"));
    history_->setGeometry(8, 8, 232, 88);
    history_->setItemDelegate(new HistoryDelegate(history_));
    history_->setUniformItemSizes(true);
    history_->setFocusPolicy(Qt::NoFocus);
    history_->setSelectionMode(QAbstractItemView::NoSelection);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setGeometry(8, 104, 156, 26);
    lbMemory_ = new QLabel(this);
    lbMemory_->setObjectName(QStringLiteral("LbMemory"));
    lbMemory_->setGeometry(14, 109, 146, 16);

    const QColor red(Qt::red), blue(Qt::blue);
    auto colour = [](QPushButton* button, const QColor& c) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, c);
        button->setPalette(palette);
    };
    colour(AddButton(QStringLiteral("BtClear"), QStringLiteral("CE"), 170, 104, 32, 26), red);
    colour(AddButton(QStringLiteral("BtReset"), QStringLiteral("C"), 208, 104, 32, 26), red);
    const char* memoryNames[] = {"BtMClear", "BtMRestore", "BtMSave", "BtMAdd"};
    const char* memoryCaptions[] = {"MC", "MR", "MS", "M+"};
    QPushButton* memory[4];
    for (int i = 0; i < 4; ++i) {
        memory[i] = AddButton(QString::fromLatin1(memoryNames[i]), QString::fromLatin1(memoryCaptions[i]), 8,
                              136 + 32 * i, 32, 26);
        colour(memory[i], red);
    }
    connect(memory[0], &QPushButton::clicked, this, [this] { engine_.MemoryClear(), Refresh(); });
    connect(memory[1], &QPushButton::clicked, this, [this] { engine_.MemoryRestore(), Refresh(); });
    connect(memory[2], &QPushButton::clicked, this, [this] { engine_.MemorySave(), Refresh(); });
    connect(memory[3], &QPushButton::clicked, this, [this] { engine_.MemoryAdd(), Refresh(); });

    const int digitX[] = {56, 56, 94, 132, 56, 94, 132, 56, 94, 132};
    const int digitY[] = {232, 200, 200, 200, 168, 168, 168, 136, 136, 136};
    for (int d = 0; d <= 9; ++d) {
        QPushButton* button =
            AddButton(QStringLiteral("Bt%1").arg(d), QString::number(d), digitX[d], digitY[d], 32, 26);
        connect(button, &QPushButton::clicked, this, [this, d] { engine_.Digit(d), Refresh(); });
    }
    connect(AddButton(QStringLiteral("BtPlusMinus"), QStringLiteral("+/-"), 94, 232, 32, 26),
            &QPushButton::clicked, this, [this] { engine_.PlusMinus(), Refresh(); });
    connect(AddButton(QStringLiteral("BtDot"), QStringLiteral("."), 132, 232, 32, 26), &QPushButton::clicked,
            this, [this] { engine_.SeparatorKey(), Refresh(); });
    const char* opNames[] = {"BtDiv", "BtMult", "BtMinus", "BtAdd"};
    const char* opCaptions[] = {"/", "*", "-", "+"};
    const TCalculatorEngine::Operation ops[] = {TCalculatorEngine::kDivide, TCalculatorEngine::kMultiply,
                                                TCalculatorEngine::kSubtract, TCalculatorEngine::kAdd};
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = AddButton(QString::fromLatin1(opNames[i]), QString::fromLatin1(opCaptions[i]),
                                        170, 136 + 32 * i, 32, 26);
        colour(button, blue);
        const TCalculatorEngine::Operation op = ops[i];
        connect(button, &QPushButton::clicked, this, [this, op] { engine_.Operator(op), Refresh(); });
    }
    QPushButton* back = AddButton(QStringLiteral("BtBack"), QStringLiteral(">"), 208, 136, 32, 26);
    back->setFont(QFont(QStringLiteral("Arial"), font.pointSize()));
    connect(back, &QPushButton::clicked, this, [this] { engine_.Back(), Refresh(); });
    connect(AddButton(QStringLiteral("BtUnder"), QStringLiteral("1/x"), 208, 168, 32, 26),
            &QPushButton::clicked, this, [this] { engine_.Reciprocal(), Refresh(); });
    QPushButton* result = AddButton(QStringLiteral("BtResult"), QStringLiteral("="), 208, 200, 32, 58);
    colour(result, blue);
    connect(result, &QPushButton::clicked, this, [this] { engine_.Evaluate(), Refresh(); });
    connect(findChild<QPushButton*>(QStringLiteral("BtClear")), &QPushButton::clicked, this,
            [this] { engine_.ClearEntry(), Refresh(); });
    connect(findChild<QPushButton*>(QStringLiteral("BtReset")), &QPushButton::clicked, this,
            [this] { engine_.Reset(), Refresh(); });

    QPushButton* ok = AddButton(QStringLiteral("BtOK"), FrameText(1, u"OK"), 34, 272, 100, 25);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFormCalculator::OkClicked);
    QPushButton* cancel = AddButton(QStringLiteral("BtCancel"), FrameText(2, u"Cancel"), 140, 272, 100, 25);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ok->installEventFilter(this);
    cancel->installEventFilter(this);
    ok->setFocus();
}

QPushButton* TFormCalculator::AddButton(const QString& name, const QString& caption, int x, int y, int width,
                                        int height) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(x, y, width, height);
    if (!name.startsWith(QStringLiteral("BtOK")) && !name.startsWith(QStringLiteral("BtCancel"))) {
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    return button;
}

void TFormCalculator::Refresh() {
    history_->clear();
    for (const std::u16string& line : engine_.Lines())
        history_->addItem(ToQString(line));
    history_->scrollToBottom();
    lbMemory_->setText(ToQString(engine_.MemoryLabel()));
}

void TFormCalculator::OkClicked() {
    if (engine_.Confirm()) {
        accept();
    } else {
        Refresh();
    }
}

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

void TFormCalculator::keyPressEvent(QKeyEvent* event) {
    if (TypeKey(event->text(), event->key())) return;
    QDialog::keyPressEvent(event);
}

bool TFormCalculator::eventFilter(QObject* watched, QEvent* event) {
    // The buttons hold the focus; typed digits and operators still reach the calculator.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TypeKey(key->text(), key->key())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormCalculator::Execute(double& value, char16_t key) {
    engine_.Open(value);
    if (key != 0) engine_.ProcessKey(key);
    Refresh();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    engine_.Evaluate();
    value = engine_.Result();
    return true;
}

bool ShowCalculator(QWidget* owner, double& value, char16_t key) {
    TFormCalculator form(owner);
    return form.Execute(value, key);
}
