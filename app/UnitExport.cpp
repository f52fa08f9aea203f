#include "UnitExport.h"

#include "DataBase.h"
#include "DialogButtons.h"
#include "DialogService.h"
#include "FileAccess.h"
#include "FormFonts.h"
#include "QuerySupport.h"
#include "Settingsstorage.h"
#include "StartModes.h"
#include "StatementExport.h"
#include "Translated.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kSection = "FormExport";

struct FormatChoice {
    ExportUtils::ExportFormat format;
    const char* filter;
    const char* extension;
};
constexpr FormatChoice kFormats[] = {
    {ExportUtils::ExportFormat::Qif, "Quicken Interchange Format (*.qif)|*.qif", ".qif"},
    {ExportUtils::ExportFormat::Csv, "CSV files (*.csv)|*.csv", ".csv"},
    {ExportUtils::ExportFormat::Text, "Text files (*.txt)|*.txt", ".txt"},
};

constexpr std::int32_t kEncodings[] = {ExportUtils::kEncodingUtf8, ExportUtils::kEncodingUtf16Le,
                                       ExportUtils::kEncodingUtf16Be, ExportUtils::kEncodingAnsi};

} // namespace

TFormExport::TFormExport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormExport"));
    setWindowTitle(Tr(1062, u"Export"));
    ApplyDefaultFontName(*this);

    CbFormat = new QComboBox(this);
    CbFormat->setObjectName(QStringLiteral("CbFormat"));
    CbFormat->addItems({Tr(38140, u"QIF (Quicken Interchange Format)"),
                        Tr(38141, u"CSV (comma-separated values)"),
                        Tr(38142, u"Text (tab-separated columns)")});
    CbEncoding = new QComboBox(this);
    CbEncoding->setObjectName(QStringLiteral("CbEncoding"));
    LbCount = new QLabel(this);
    LbCount->setObjectName(QStringLiteral("LbCount"));

    auto* form = new QFormLayout;
    form->addRow(Tr(38143, u"Format:"), CbFormat);
    form->addRow(Tr(38144, u"Encoding:"), CbEncoding);
    QDialogButtonBox* buttons =
        NewOkCancelButtons(this, Tr(38145, u"Export..."), Tr(2, u"Cancel"), BtOk, BtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbCount);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
}

bool TFormExport::Execute(TDataBase& db, const std::vector<std::uint64_t>& transactionIds,
                          const std::set<std::uint64_t>& accounts) {
    ApplyFormFontSize(*this);
    db_ = &db;
    // The register the ids come from may have been filled before a merge, or an undo of one, closed
    // some of them to the user: what is hidden from him now is neither counted nor written.
    ids_.clear();
    tavix::HiddenRowTest hidden(db);
    for (const std::uint64_t id : transactionIds)
        if (const tavix::TBaseEntry* entry = db.FindEntry(id, tavix::kTableTransactions);
            entry != nullptr && entry->header.typeCode == tavix::kTypeTransaction &&
            !db.IsHiddenForCurrentUser(entry->header) &&
            !hidden.Rejects(static_cast<const tavix::TTransaction&>(*entry)))
            ids_.push_back(id);
    accounts_ = accounts;
    written_ = false;
    auto* settings = GetSettings();
    CbEncoding->clear();
    CbEncoding->addItems(
        {QStringLiteral("UTF-8"), QStringLiteral("UTF-16 LE"), QStringLiteral("UTF-16 BE"),
         Tr(38146, u"System code page (%1)").arg(QString::fromStdString(settings->GetAnsiCodePage()))});
    CbFormat->setCurrentIndex(std::clamp(settings->ReadInteger(kSection, "Format", 0), 0, 2));
    CbEncoding->setCurrentIndex(std::clamp(settings->ReadInteger(kSection, "Encoding", 0), 0, 3));
    LbCount->setText(Tr(38147, u"Transactions shown in the register: %1").arg(ids_.size()));
    BtOk->setEnabled(!ids_.empty());
    Dialogs().ExecModal(*this);
    return written_;
}

void TFormExport::BtOkClick() {
    const FormatChoice& format = kFormats[CbFormat->currentIndex()];
    std::int32_t encoding = kEncodings[CbEncoding->currentIndex()];
    auto* settings = GetSettings();
    settings->WriteInteger(kSection, "Format", CbFormat->currentIndex());
    settings->WriteInteger(kSection, "Encoding", CbEncoding->currentIndex());

    std::vector<tavix::TTransaction> transactions;
    for (const std::uint64_t id : ids_)
        if (const tavix::TBaseEntry* entry = db_->FindEntry(id, tavix::kTableTransactions);
            entry != nullptr && entry->header.typeCode == tavix::kTypeTransaction)
            transactions.push_back(static_cast<const tavix::TTransaction&>(*entry));
    ExportUtils::ExportOptions options;
    options.format = format.format;
    options.formats = settings->FormatSettings;
    options.datePattern = settings->FormatSettings.ShortDatePattern;
    // A decimal comma would split every amount into two cells.
    options.separator = options.formats.DecimalSeparator == u',' ? u';' : u',';
    options.captions = {Tr(38150, u"Date").toStdU16String(),
                        Tr(38151, u"Account").toStdU16String(),
                        Tr(38152, u"Transfer account").toStdU16String(),
                        Tr(38153, u"Description").toStdU16String(),
                        Tr(38154, u"Category").toStdU16String(),
                        Tr(38155, u"Payee").toStdU16String(),
                        Tr(38156, u"Family member").toStdU16String(),
                        Tr(38157, u"Project").toStdU16String(),
                        Tr(38158, u"Tags").toStdU16String(),
                        Tr(38159, u"Amount").toStdU16String(),
                        Tr(38160, u"Status").toStdU16String(),
                        Tr(38161, u"Comment").toStdU16String()};
    // The check number is written from the custom text the QIF import files it in.
    ExportUtils::ExportSources sources;
    sources.checkNumberText = settings->ReadInteger("QIFImport", "CheckNumType", 2);
    // A transfer with one account hidden from the user stands in his register; its side in that
    // account is not his to read, so only the accounts he may see are written.
    std::set<std::uint64_t> accounts = accounts_;
    if (accounts.empty()) db_->GetAccountIds(accounts);
    std::erase_if(accounts, [this](std::uint64_t account) { return db_->IsAccountHidden(account); });
    std::vector<ExportUtils::ExportLine> lines;
    if (!accounts.empty()) lines = ExportUtils::MakeExportLines(*db_, transactions, accounts, sources);

    if (encoding == ExportUtils::kEncodingAnsi) {
        const std::size_t changed =
            ExportUtils::CountTextsTheCodePageChanges(lines, options, settings->GetAnsiCodePage());
        if (changed > 0) {
            MessageRequest question;
            question.parent = this;
            question.kind = MessageKind::Warning;
            question.text =
                Tr(38247, u"%1 texts hold characters that the code page %2 cannot hold: they would "
                          u"be written changed, with \"?\" or a similar letter.\n\nWrite the file "
                          u"in UTF-8 instead?")
                    .arg(changed)
                    .arg(QString::fromStdString(settings->GetAnsiCodePage()));
            question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
            question.defaultButton = MessageButton::Yes;
            const MessageButton answer = Dialogs().ShowMessage(question);
            if (answer == MessageButton::Yes)
                encoding = ExportUtils::kEncodingUtf8;
            else if (answer != MessageButton::No)
                return;
        }
    }

    FileDialogRequest request;
    request.parent = this;
    request.kind = FileDialogKind::Save;
    request.filter = QString::fromLatin1(format.filter);
    request.initialFolder = PathToQString(GetDataFolder());
    request.defaultSuffix = QString::fromLatin1(format.extension + 1);
    const FileDialogResult chosen = Dialogs().ShowFileDialog(request);
    if (!chosen.accepted || chosen.path.isEmpty()) return;
    QString path = chosen.path;
    if (!path.endsWith(QString::fromLatin1(format.extension), Qt::CaseInsensitive))
        path += QString::fromLatin1(format.extension);

    std::string bytes;
    if (!ExportUtils::EncodeStatement(ExportUtils::WriteStatement(lines, options), encoding,
                                      settings->GetAnsiCodePage(), bytes)) {
        ShowErrorBox(this, Tr(38162, u"The system does not know the code page %1.")
                               .arg(QString::fromStdString(settings->GetAnsiCodePage())));
        return;
    }
    // Written beside the file and renamed over it: a full disk or a broken write leaves the export
    // made before whole, never a cut-off file under its name.
    if (!ReplaceFileAtomically(QStringToPath(path), bytes)) {
        ShowErrorBox(this, Tr(1052, u"Can't open file") + QStringLiteral("\n") + path);
        return;
    }
    written_ = true;
    ShowInformationBox(this, Tr(38163, u"%1 transactions written to").arg(transactions.size()) +
                                 QStringLiteral("\n") + path);
    accept();
}
