#include "Unitapplicationsettings.h"

#include "ApplicationSettingsRules.h"
#include "Clock.h"
#include "DataBaseAccess.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "ImageList.h"
#include "MenuMnemonics.h"
#include "Settingsstorage.h"
#include "Shellhelper.h"
#include "StartModes.h"
#include "SymbolicIcons.h"
#include "TextEncoding.h"
#include "Translated.h"
#include "Utils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kMain = "Main";
constexpr const char* kSettings = "Settings";

QComboBox* MakeCombo(QWidget* parent, const char* name, bool editable, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    combo->addItems(items);
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QString OneCharacter(char16_t c) {
    return c == 0 ? QString() : QString(QChar(c));
}

} // namespace

TFormApplicationSettings::TFormApplicationSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormApplicationSettings"));
    ApplyDefaultFontName(*this);
    setWindowTitle(QStringLiteral("Application Settings"));
    UseIconTheme();

    GBView = new QGroupBox(this);
    GBView->setObjectName(QStringLiteral("GBView"));
    LbLanguage = MakeLabel(GBView, "LbLanguage");
    CBLanguage = MakeCombo(GBView, "CBLanguage", false, {});
    CBLanguage->setMaxVisibleItems(20);
    LbDateFormat = MakeLabel(GBView, "LbDateFormat");
    CBDateFormat =
        MakeCombo(GBView, "CBDateFormat", true,
                  {QStringLiteral("dd/MM/yy"), QStringLiteral("MM/dd/yy"), QStringLiteral("dd.MM.yyyy"),
                   QStringLiteral("d/M/yy"), QStringLiteral("d-MMM-yyyy")});
    LbDateFormatExample = MakeLabel(GBView, "LbDateFormatExample");
    LbDecimalSeparator = MakeLabel(GBView, "LbDecimalSeparator");
    CBDecimalSeparator =
        MakeCombo(GBView, "CBDecimalSeparator", true, {QStringLiteral("."), QStringLiteral(",")});
    CBDecimalSeparator->lineEdit()->setMaxLength(1);
    LbThousandSeparator = MakeLabel(GBView, "LbThousandSeparator");
    CBThousandSeparator = MakeCombo(GBView, "CBThousandSeparator", true,
                                    {QStringLiteral(","), QStringLiteral("'"), QStringLiteral(" ")});
    CBThousandSeparator->lineEdit()->setMaxLength(1);
    LbFirstDayOfWeek = MakeLabel(GBView, "LbFirstDayOfWeek");
    CBFirstDayOfWeek = MakeCombo(GBView, "CBFirstDayOfWeek", false, {});
    LbFontSize = MakeLabel(GBView, "LbFontSize");
    CBFontSize = MakeCombo(GBView, "CBFontSize", false, {});
    for (int size = 7; size <= 13; ++size)
        CBFontSize->addItem(QString::number(size));
    CBToolbarMenuCaptions = new QCheckBox(GBView);
    CBToolbarMenuCaptions->setObjectName(QStringLiteral("CBToolbarMenuCaptions"));

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(CBDateFormat, 1);
    dateRow->addWidget(LbDateFormatExample, 1);
    auto* view = new QFormLayout(GBView);
    view->addRow(LbLanguage, CBLanguage);
    view->addRow(LbDateFormat, dateRow);
    view->addRow(LbDecimalSeparator, CBDecimalSeparator);
    view->addRow(LbThousandSeparator, CBThousandSeparator);
    view->addRow(LbFirstDayOfWeek, CBFirstDayOfWeek);
    view->addRow(LbFontSize, CBFontSize);
    view->addRow(CBToolbarMenuCaptions);

    GBDataBase = new QGroupBox(this);
    GBDataBase->setObjectName(QStringLiteral("GBDataBase"));
    CBBackup = new QCheckBox(GBDataBase);
    CBBackup->setObjectName(QStringLiteral("CBBackup"));
    CBBackupTime = MakeCombo(GBDataBase, "CBBackupTime", false, {QString(), QString(), QString()});
    EdBackupFolder = new QLineEdit(GBDataBase);
    EdBackupFolder->setObjectName(QStringLiteral("EdBackupFolder"));
    BtBrowseBackupFolder = EdBackupFolder->addAction(SymbolicIcon(QStringLiteral("folder-open-symbolic")),
                                                     QLineEdit::TrailingPosition);
    BtBrowseBackupFolder->setObjectName(QStringLiteral("BtBrowseBackupFolder"));
    // The picker inside the field is no Tab stop: Alt+Down in the field opens it, as it opens the
    // list of a drop-down field; only there, so that the drop-down fields keep that key.
    BtBrowseBackupFolder->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    BtBrowseBackupFolder->setShortcutContext(Qt::WidgetShortcut);
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(CBBackup);
    backupRow->addWidget(CBBackupTime, 1);
    auto* dataBase = new QVBoxLayout(GBDataBase);
    dataBase->addLayout(backupRow);
    dataBase->addWidget(EdBackupFolder);

    BtOk = new QPushButton(this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setMinimumSize(100, 25);
    BtCancel = new QPushButton(this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setMinimumSize(100, 25);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(BtOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(BtCancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GBView);
    layout->addWidget(GBDataBase);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(473, 545);

    connect(CBDateFormat, &QComboBox::currentTextChanged, this, [this] { CBDateFormatChange(); });
    connect(BtBrowseBackupFolder, &QAction::triggered, this, [this] { EdBackupFolderRightButtonClick(); });
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormApplicationSettings::Localize() {
    ApplyFormFontSize(*this);
    setWindowTitle(Tr(12000, u"Application settings"));
    BtOk->setText(Tr(1, u"OK"));
    BtCancel->setText(Tr(2, u"Cancel"));
    LbLanguage->setText(Tr(12001, u"Language"));
    GBDataBase->setTitle(Tr(1057, u"Data base settings"));
    GBView->setTitle(Tr(12010, u"View settings"));
    CBToolbarMenuCaptions->setText(Tr(12011, u"Show toolbar captions"));
    LbDateFormat->setText(Tr(12012, u"Date format"));
    LbDecimalSeparator->setText(Tr(12013, u"Decimal separator"));
    LbThousandSeparator->setText(Tr(12014, u"Thousand separator"));
    CBBackup->setText(Tr(12018, u"Automatic backup every"));
    LbFirstDayOfWeek->setText(Tr(12019, u"First day of week"));
    LbFontSize->setText(Tr(60, u"Font size"));
    CBBackupTime->setItemText(0, Tr(21012, u"Day"));
    CBBackupTime->setItemText(1, Tr(21011, u"Week"));
    CBBackupTime->setItemText(2, Tr(21013, u"Month"));
    folderPickerTitle_ = Tr(21008, u"Select folder");
    // The hint of the picker inside the field names its key.
    BtBrowseBackupFolder->setText(folderPickerTitle_);
    ShowShortcutInHint(*BtBrowseBackupFolder);
    static constexpr std::u16string_view kDays[] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                    u"Friday", u"Saturday", u"Sunday"};
    const int chosenDay = CBFirstDayOfWeek->currentIndex();
    CBFirstDayOfWeek->clear();
    for (int i = 0; i < 7; ++i)
        CBFirstDayOfWeek->addItem(Tr(static_cast<std::uint32_t>(200 + i), kDays[i]));
    CBFirstDayOfWeek->setCurrentIndex(chosenDay);
}

bool TFormApplicationSettings::Execute() {
    Localize();
    auto* settings = GetSettings();
    EdBackupFolder->setPlaceholderText(PathToQString(GetDataFolder() / "Backup"));

    const LanguageFileChoice languages =
        ListLanguageFiles(GetProgramFolder() / "Lang", settings->GetLanguageFileName());
    CBLanguage->clear();
    for (const std::u16string& name : languages.names)
        CBLanguage->addItem(ToQString(name));
    CBLanguage->setCurrentIndex(languages.selected);

    TDataBase& db = TheDataBase();
    CBFirstDayOfWeek->setCurrentIndex(
        Clamp(IsOpen(db) ? FirstDayOfWeek(db) : settings->GetFirstDayOfWeek(), 0, 6));

    const Settings::TFormatSettings& locale = settings->LocaleFormats();
    CBToolbarMenuCaptions->setChecked(settings->ReadInteger(kSettings, "ToolbarMenuCaptions", 1) == 1);
    CBDateFormat->setCurrentText(
        ToQString(settings->ReadString(kSettings, "DateFormat", locale.ShortDatePattern)));
    CBDecimalSeparator->setCurrentText(ToQString(
        settings->ReadString(kSettings, "DecimalSeparator", ToU16(OneCharacter(locale.DecimalSeparator)))));
    CBThousandSeparator->setCurrentText(ToQString(
        settings->ReadString(kSettings, "ThousandSeparator", ToU16(OneCharacter(locale.ThousandSeparator)))));
    CBFontSize->setCurrentIndex(FontSizeIndex(settings->FontSize));
    CBBackup->setChecked(settings->ReadInteger(kSettings, "AutomaticBackup", 1) == 1);
    CBBackupTime->setCurrentIndex(BackupTimeIndex(settings->ReadInteger(kSettings, "BackupTime", 1)));
    EdBackupFolder->setText(ToQString(settings->ReadString(kSettings, "BackupFolder", u"")));
    CBDateFormatChange();

    if (Dialogs().ExecModal(*this) != QDialog::Accepted) return false;
    StoreChoices();
    return true;
}

void TFormApplicationSettings::StoreChoices() {
    auto* settings = GetSettings();
    if (CBLanguage->currentIndex() >= 0)
        settings->SetLanguageFileName(std::filesystem::path("Lang") /
                                      (CBLanguage->currentText().toStdString() + ".txt"));
    settings->WriteInteger(kSettings, "ToolbarMenuCaptions", CBToolbarMenuCaptions->isChecked() ? 1 : 0);

    const Settings::TFormatSettings& locale = settings->LocaleFormats();
    const char16_t grouping =
        SeparatorOrDefault(ToU16(CBThousandSeparator->currentText()), locale.ThousandSeparator);
    const char16_t decimal =
        SeparatorOrDefault(ToU16(CBDecimalSeparator->currentText()), locale.DecimalSeparator);
    settings->SetNumberFormats(ToU16(CBDateFormat->currentText()), decimal, grouping);

    const int day = CBFirstDayOfWeek->currentIndex();
    TDataBase& db = TheDataBase();
    if (IsOpen(db)) ChangeFirstDayOfWeek(db, day);
    settings->SetFirstDayOfWeek(day);

    settings->WriteInteger(kSettings, "AutomaticBackup", CBBackup->isChecked() ? 1 : 0);
    settings->WriteInteger(kSettings, "BackupTime", CBBackupTime->currentIndex());

    const int fontSize = FontSizeOfIndex(CBFontSize->currentIndex());
    settings->FontSize = fontSize;
    settings->WriteInteger(kMain, "FontSize", fontSize);

    settings->WriteString(kSettings, "BackupFolder",
                          StoredBackupFolder(ToU16(EdBackupFolder->text()), GetDataFolder()));
}

void TFormApplicationSettings::CBDateFormatChange() {
    LbDateFormatExample->setText(
        ToQString(FormatDateWithPattern(Today(), ToU16(CBDateFormat->currentText()))));
}

void TFormApplicationSettings::EdBackupFolderRightButtonClick() {
    QString folder = PathToQString(BackupFolderToBrowse(ToU16(EdBackupFolder->text()), GetDataFolder()));
    if (!BrowseForFolder(this, folderPickerTitle_, folder)) return;
    EdBackupFolder->setText(ToQString(StoredBackupFolder(ToU16(folder), GetDataFolder())));
}
