#include "UnitExtraFields.h"

#include "DataBase.h"
#include "DialogButtons.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "Translated.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormExtraFields::TFormExtraFields(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormExtraFields"));
    setWindowTitle(Tr(16010, u"Extra fields"));
    ApplyDefaultFontName(*this);

    auto* explanation =
        new QLabel(Tr(38110, u"The names under which every transaction shows its three extra fields."), this);
    explanation->setWordWrap(true);
    auto* form = new QFormLayout;
    const QString captions[] = {Tr(38111, u"Text field 1:"), Tr(38112, u"Yes/no mark:"),
                                Tr(38113, u"Text field 2:")};
    for (int slot = 0; slot < 3; ++slot) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("EdName%1").arg(slot + 1));
        edit->setMinimumWidth(260);
        form->addRow(captions[slot], edit);
        EdNames[static_cast<std::size_t>(slot)] = edit;
    }
    QDialogButtonBox* buttons = NewOkCancelButtons(this, Tr(1, u"OK"), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
}

bool TFormExtraFields::Execute(TDataBase& db) {
    ApplyFormFontSize(*this);
    for (int slot = 0; slot < 3; ++slot)
        EdNames[static_cast<std::size_t>(slot)]->setText(ToQString(db.GetCustomFieldName(slot)));
    EdNames[0]->setFocus();
    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    bool changed = false;
    for (int slot = 0; slot < 3; ++slot) {
        // Kept as typed, spaces and all: a trimmed copy of a stored name would differ from it.
        const std::u16string name = ToU16(EdNames[static_cast<std::size_t>(slot)]->text());
        // Storing an unchanged name would give its slot a newer stamp, which a merge then prefers.
        if (name == db.GetCustomFieldName(slot)) continue;
        db.SetCustomFieldName(slot, name);
        changed = true;
    }
    return changed;
}

void TFormExtraFields::BtOkClick() {
    for (QLineEdit* edit : EdNames)
        if (edit->text().trimmed().isEmpty()) {
            // A field without a name would leave its box in the editor without a caption.
            ShowWarningBox(this, Tr(38114, u"Every field needs a name."));
            edit->setFocus();
            return;
        }
    accept();
}
