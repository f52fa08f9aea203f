/*
 * Shows one currency in a modal form and writes accepted edits to the data base. The constructor
 * builds the widgets once; Execute fills them from currency_, a working copy of the stored entry
 * or a fresh one for id 0, and runs the dialog. On OK, Store reads the widgets back into currency_
 * and hands a further copy to the data base inside an undo step. Cancelling writes nothing, as
 * Store is then not reached.
 */
#include "UnitEditCurrency.h"

#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"
#include "EntryIds.h"
#include "StoredContent.h"
#include "UndoStepScope.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The alignment examples write their figure as the user writes figures, as the format choices
// beside them do: "$100.00" reads as a hundred thousand where a point parts the thousands.
QString WithUsersFigure(QString text) {
    // A translated caption that lacks the literal "100.00" comes back unchanged, as replace finds
    // nothing to swap.
    return text.replace(QStringLiteral("100.00"), ToQString(GetSettings()->FormatNumber(100, 2)));
}

constexpr int kTextLimit = 65535;

// A caption above its edit, at least `characters` wide.
QLineEdit* AddEdit(QWidget* form, QVBoxLayout& column, const char* name, const QString& label, int limit,
                   int characters) {
    auto* caption = new QLabel(label, form);
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(limit);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * characters);
    caption->setBuddy(edit);
    column.addWidget(caption);
    column.addWidget(edit);
    return edit;
}

QCheckBox* AddCheckBox(QWidget* form, QVBoxLayout& column, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, form);
    box->setObjectName(QString::fromLatin1(name));
    column.addWidget(box);
    return box;
}

} // namespace

TFormEditCurrency::TFormEditCurrency(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormEditCurrency"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(4000, u"Currency"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Two columns above the buttons; the window takes the size they need and keeps it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(15);
    layout->addLayout(columns);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    auto* codes = new QHBoxLayout;
    right->addLayout(codes);
    auto* symbolColumn = new QVBoxLayout;
    symbolColumn->setSpacing(2);
    codes->addLayout(symbolColumn);
    auto* codeColumn = new QVBoxLayout;
    codeColumn->setSpacing(2);
    codes->addLayout(codeColumn);

    EdFullName = AddEdit(this, *left, "EdFullName", DirText(9, u"Name"), kTextLimit, 28);
    EdSymbol = AddEdit(this, *symbolColumn, "EdSymbol", DirText(4001, u"Symbol"), kTextLimit, 10);
    EdCode = AddEdit(this, *codeColumn, "EdCode", DirText(4006, u"Code"), 3, 8);
    left->addSpacing(8);
    CBHidden = AddCheckBox(this, *left, "CBHidden", DirText(4009, u"Hide currency"));
    left->addSpacing(14);
    CBDefault = AddCheckBox(this, *left, "CBDefault", DirText(32003, u"Default currency"));
    left->addSpacing(14);
    CBUpdateExRate = AddCheckBox(this, *left, "CBUpdateExRate", DirText(4008, u"Update exchange rate"));
    left->addStretch(1);

    RBAlign = new QGroupBox(DirText(4002, u"Alignment"), this);
    RBAlign->setObjectName(QStringLiteral("RBAlign"));
    left->addWidget(RBAlign);
    auto* alignLayout = new QVBoxLayout(RBAlign);
    // Index 0 puts the symbol before the figure, index 1 after it; Execute and Store rely on this
    // order. Radio buttons exclude one another among siblings, so the two group boxes as parents
    // keep alignment and format independent.
    AlignItems[0] = new QRadioButton(WithUsersFigure(DirText(4004, u"Left ($100.00)")), RBAlign);
    AlignItems[1] = new QRadioButton(WithUsersFigure(DirText(4005, u"Right (100.00$)")), RBAlign);
    for (QRadioButton* item : AlignItems)
        alignLayout->addWidget(item);

    // Each item previews its number of decimal places in the user's own number format.
    RBFormat = new QGroupBox(DirText(4003, u"Format"), this);
    RBFormat->setObjectName(QStringLiteral("RBFormat"));
    right->addSpacing(8);
    right->addWidget(RBFormat, 1);
    auto* formatLayout = new QVBoxLayout(RBFormat);
    for (int decimals = 0; decimals < 6; ++decimals) {
        // The index is the number of decimals itself, so Store can turn the checked item straight
        // into the stored value: FormatItems[3] previews 1000 with three places and stores 3.
        FormatItems[decimals] =
            new QRadioButton(ToQString(GetSettings()->FormatNumber(1000, decimals)), RBFormat);
        FormatItems[decimals]->setObjectName(QStringLiteral("Format%1").arg(decimals));
        formatLayout->addWidget(FormatItems[decimals]);
    }

    BtOk = new QPushButton(DirText(1, u"OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(DirText(2, u"Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {BtOk, BtCancel}) {
        button->setMinimumSize(100, 25);
        buttons->addWidget(button);
    }
    layout->addSpacing(6);
    layout->addLayout(buttons);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The form may be run more than once, so the focus is put back on the name at each showing.
void TFormEditCurrency::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EdFullName->setFocus();
}

std::uint64_t TFormEditCurrency::Execute(std::uint64_t currencyId) {
    ApplyFormFontSizeOf(*this);
    TDataBase& db = *GetDataBase();
    // Starting from a fresh currency keeps the values of an earlier run out of a new entry.
    currency_ = tavix::TCurrency();
    if (currencyId != 0) {
        const tavix::TBaseEntry* found = db.FindEntry(currencyId, currency_.GetTable());
        // The type code is checked before the cast, since FindEntry returns the base type. The
        // form then edits a copy, so the stored entry stays as it is until Store.
        if (found != nullptr && found->header.typeCode == tavix::kTypeCurrency) {
            currency_ = static_cast<const tavix::TCurrency&>(*found);
            currency_.GetStrings(db);
        }
    }

    EdFullName->setText(ToQString(currency_.name));
    EdSymbol->setText(ToQString(currency_.symbol));
    EdCode->setText(ToQString(currency_.GetCode()));
    AlignItems[currency_.symbolAfter != 0 ? 1 : 0]->setChecked(true);
    // Clamping keeps the index inside the six items: a stored 7 selects item 5, and OK would then
    // store 5.
    FormatItems[std::clamp<int>(currency_.decimals, 0, 5)]->setChecked(true);
    // The box says the opposite of the field: shown == 0 ticks it, and Store inverts it again.
    CBHidden->setChecked(currency_.shown == 0);
    CBUpdateExRate->setChecked(currency_.updateRate != 0);
    // A built-in currency keeps its code: the field is disabled, and Store reads the same text
    // back from it.
    EdCode->setEnabled(currency_.builtIn == 0);
    CBDefault->setChecked(currencyId == db.defaultCurrency);

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return 0;
    return Store(currencyId);
}

std::uint64_t TFormEditCurrency::Store(std::uint64_t currencyId) {
    TDataBase& db = *GetDataBase();
    currency_.name = ToU16(EdFullName->text());
    currency_.symbol = ToU16(EdSymbol->text());
    currency_.SetCode(ToU16(EdCode->text()));
    currency_.symbolAfter = AlignItems[1]->isChecked() ? 1 : 0;
    currency_.decimals = 2;
    for (int decimals = 0; decimals < 6; ++decimals)
        if (FormatItems[decimals]->isChecked()) currency_.decimals = static_cast<std::uint8_t>(decimals);
    currency_.shown = CBHidden->isChecked() ? 0 : 1;
    currency_.updateRate = CBUpdateExRate->isChecked() ? 1 : 0;

    auto copy = std::make_unique<tavix::TCurrency>(currency_);
    std::uint64_t result = 0;
    // The step lives until the function returns, so the entry and a changed default are both
    // written while it is open.
    tavix::UndoStepScope step(db, currencyId != 0 ? kUndoStepEdit : kUndoStepAdd);
    // An unchanged entry still yields its id rather than 0, so the code below neither reports a
    // refusal nor skips the default. Ticking just the default box of currency 12 stores no entry
    // but sets defaultCurrency to 12.
    if (currencyId != 0 && tavix::SameAsStored(db, *copy))
        result = currencyId; // nothing to store: only the default may have changed
    else if (currencyId != 0)
        result = db.StoreEntry(copy) ? currencyId : 0;
    else
        result = db.AddEntry(copy, tavix::NewEntryId());
    // A change the data base refused is said so; it neither counts as stored nor moves the default.
    if (result == 0) {
        ShowErrorBox(parentWidget(),
                     DirText(4010, u"The currency could not be saved: you may not change it."));
        return 0;
    }
    // An unticked box leaves the default as it is. A new currency becomes the default under the id
    // AddEntry returned, which is why this comes after storing.
    if (CBDefault->isChecked()) db.defaultCurrency = result;
    return result;
}
