/*
 * Runs a download of exchange rates from a modal dialog and reports how it ended. Execute sets the
 * controls from the settings, shows the dialog and writes the choices back; a click on the button
 * leads to BtDownloadClick, which stays inside DownloadRates until the download is over. The hooks
 * handed to that call process events, so a click or a close can arrive while it is still on the
 * stack. Such a click or close only sets cancel_ or closeAsked_ and cancels the request; the code
 * after the call then decides what to show and whether to close. running_ switches both the button
 * and reject between their idle and busy meanings.
 */
#include "UnitDownloadRates.h"

#include "CivilDate.h"
#include "Clock.h"
#include "DataBase.h"
#include "DialogService.h"
#include "DirectoryForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kSection = "Main";
constexpr std::int32_t kDefaultTimeoutSeconds = 20;

RateService ChosenService() {
    // A number outside 0..1 in the settings is pulled to the nearer end: 5 counts as 1 and picks
    // the converter, -3 counts as 0 and picks the quote list.
    return std::clamp(GetSettings()->ReadInteger(kSection, "ExRateServer", 0), 0, 1) == 1
               ? RateService::Converter
               : RateService::Quotes;
}

} // namespace

std::string RateServiceAddress(RateService service) {
    // No service comes built in: the hosts are settings the user (or a test) fills in.
    const std::u16string address = service == RateService::Converter
                                       ? GetSettings()->ReadString(kSection, "ExRateConverterAddress", u"")
                                       : GetSettings()->ReadString(kSection, "ExRateQuotesAddress", u"");
    return ToQString(address).trimmed().toStdString();
}

// Goes by the choice in the settings, not by the radio buttons, so a choice made in the open
// dialog counts here only after Execute has written it.
bool RateServiceSetUp() {
    return IsRateServiceAddress(RateServiceAddress(ChosenService()));
}

TFormDownloadRates::TFormDownloadRates(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormDownloadRates"));
    ApplyFormFontName(*this);
    setWindowTitle(DirText(27000, u"Download ex. rates"));

    CBAutoUpdate = new QCheckBox(DirText(27007, u"Update automatically"), this);
    CBAutoUpdate->setObjectName(QStringLiteral("CBAutoUpdate"));
    UpdateProgress = new QProgressBar(this);
    UpdateProgress->setObjectName(QStringLiteral("UpdateProgress"));
    UpdateProgress->setTextVisible(false);
    // The range 0..1 keeps the idle bar empty and still; with 0..0 Qt would show it as busy.
    UpdateProgress->setRange(0, 1);
    UpdateProgress->setValue(0);

    RBSource = new QGroupBox(DirText(27002, u"Server"), this);
    RBSource->setObjectName(QStringLiteral("RBSource"));
    RBQuotes = new QRadioButton(DirText(27008, u"Quote list (all pairs at once)"), RBSource);
    RBQuotes->setObjectName(QStringLiteral("RBQuotes"));
    RBConverter = new QRadioButton(DirText(27009, u"Converter (one pair at a time)"), RBSource);
    RBConverter->setObjectName(QStringLiteral("RBConverter"));
    auto* sourceLayout = new QVBoxLayout(RBSource);
    sourceLayout->addWidget(RBQuotes);
    sourceLayout->addWidget(RBConverter);

    BtDownload = new QPushButton(DirText(27001, u"Download"), this);
    BtDownload->setObjectName(QStringLiteral("BtDownload"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them and could start a download.
    BtDownload->setAutoDefault(false);
    BtClose = new QPushButton(DirText(8, u"Close"), this);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->setAutoDefault(false);
    connect(BtDownload, &QPushButton::clicked, this, [this] { BtDownloadClick(); });
    // reject is virtual and also what Qt calls for Escape and the window's close box, so all three
    // ways of closing pass the check for a running download.
    connect(BtClose, &QPushButton::clicked, this, &TFormDownloadRates::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtDownload);
    buttons->addWidget(BtClose);
    auto* lower = new QHBoxLayout;
    lower->addWidget(RBSource, 1);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(CBAutoUpdate);
    layout->addWidget(UpdateProgress);
    layout->addLayout(lower, 1);

    cannotConnect_ = DirText(27003, u"Can't establish connection.");
    cannotUpdate_ = DirText(27004, u"Can't update:");
    codesMissing_ = DirText(27005, u"Currency code(s) not assigned.");
    serverError_ = DirText(27006, u"Server reports error while updating:");
    notYours_ = DirText(27010, u"These rates are read-only for you and were not stored.");
}

TFormDownloadRates::~TFormDownloadRates() = default;

bool TFormDownloadRates::Execute(bool startAtOnce) {
    ApplyFormFontSizeOf(*this);
    const QSize designed(337, 173);
    // The designed size is a minimum in each direction: a size hint of 360 by 150 gives a window
    // of 360 by 173, so a larger font is not cut off.
    setFixedSize(designed.expandedTo(sizeHint()));
    // The same dialog object can be executed again, and a closeAsked_ left from the last run would
    // silence the messages of the next one.
    running_ = false;
    cancel_ = false;
    closeAsked_ = false;

    auto* settings = GetSettings();
    (ChosenService() == RateService::Converter ? RBConverter : RBQuotes)->setChecked(true);
    CBAutoUpdate->setChecked(settings->ReadInteger(kSection, "AutoUpdateExRates", 0) == 1);

    // A start at once skips the check for missing codes and is only noted here, as the dialog is
    // not on screen yet; showEvent picks the note up.
    if (startAtOnce) {
        startPending_ = true;
    } else {
        const std::vector<std::u16string> names = CurrenciesWithoutUsableCode(*GetDataBase());
        if (!names.empty()) {
            QString text = cannotUpdate_ + QStringLiteral("\n\n");
            for (const std::u16string& name : names)
                text += ToQString(name) + QLatin1Char('\n');
            text += QLatin1Char('\n') + codesMissing_;
            // The box belongs to the parent because this dialog is still hidden.
            ShowPlainMessage(parentWidget(), text);
        }
    }
    Dialogs().ExecModal(*this);
    // Normally showEvent has cleared this already; clearing it again keeps an unused start from
    // passing to the next Execute.
    startPending_ = false;

    // Written however the dialog was closed, since the result of ExecModal is not looked at.
    settings->WriteInteger(kSection, "ExRateServer", RBConverter->isChecked() ? 1 : 0);
    settings->WriteInteger(kSection, "AutoUpdateExRates", CBAutoUpdate->isChecked() ? 1 : 0);
    return true;
}

void TFormDownloadRates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Posted once the dialog is on screen, so the download runs from its own message loop.
    if (startPending_) {
        // Cleared before the call is posted, so that a further show event cannot post a second
        // download.
        startPending_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                startedByItself_ = true;
                StartDownload();
            },
            Qt::QueuedConnection);
    }
}

void TFormDownloadRates::StartDownload() {
    BtDownloadClick();
}

void TFormDownloadRates::BtDownloadClick() {
    // While a download runs this is a nested call, made from the events processed further down. It
    // only asks for the stop; the button stays disabled until RestoreButton, so the request is
    // made once.
    if (running_) {
        BtDownload->setEnabled(false);
        cancel_ = true;
        // A request that hangs would otherwise run to its time limit and end as a failure.
        source_.Cancel();
        return;
    }
    // Only the start the dialog made by itself fails quietly; the user's own start reports.
    const bool startedByItself = std::exchange(startedByItself_, false);
    // Must be set before events are processed for the first time below; otherwise a second click
    // there would start another download inside this one.
    running_ = true;
    cancel_ = false;
    BtDownload->setText(DirText(2, u"Cancel"));
    UpdateProgress->setTextVisible(false);
    auto* settings = GetSettings();
    // The day is noted before anything is requested, so an attempt that fails or is cancelled
    // leaves its date too.
    settings->WriteInteger(kSection, "LastUpdateExRates",
                           static_cast<std::int32_t>(DateTimeDaysFromDayCount(Today())));

    TDataBase& db = *GetDataBase();
    std::vector<tavix::TCurrency> currencies;
    db.GetCurrenciesSorted(currencies, false);
    const int n = static_cast<int>(currencies.size());
    // One step for each ordered pair, a currency with itself included: 4 currencies give 16. With
    // no currency the maximum is still 1, because 0 would turn the bar busy.
    UpdateProgress->setRange(0, std::max(1, n * n));
    UpdateProgress->setValue(0);
    const RateService service = RBConverter->isChecked() ? RateService::Converter : RateService::Quotes;
    // A missing setting gives 20 seconds; a stored 0 becomes 1 and a stored 1000 becomes 300.
    const std::int32_t seconds =
        std::clamp(settings->ReadInteger(kSection, "ExRateTimeout", kDefaultTimeoutSeconds), 1, 300);
    source_.Client().SetTimeout(std::chrono::seconds(seconds));
    // Lets the new button text and the emptied bar be painted before the first request. A click
    // handled here already sets cancel_, which the hook below passes on.
    QCoreApplication::processEvents();

    RateDownloadHooks hooks;
    hooks.cancelled = [this] { return cancel_; };
    // Processing events at each step is what lets Cancel and Close get through during the
    // download.
    hooks.step = [this] {
        UpdateProgress->setValue(UpdateProgress->value() + 1);
        QCoreApplication::processEvents();
    };
    // While a request runs the bar goes busy, so a slow service never looks like a frozen window.
    int stepsDone = 0;
    // Read before the busy state sets the maximum to 0. The waiting hook holds stepsDone by
    // reference, so the hooks must not be used after this function has returned.
    const int stepsInAll = UpdateProgress->maximum();
    hooks.waiting = [this, &stepsDone, stepsInAll](bool waiting) {
        if (waiting) {
            // The position has to be saved first, as the bar drops a value outside its new range:
            // at step 5 of 16 the busy range loses the 5, and the other branch puts back first the
            // 16 and then the 5.
            stepsDone = UpdateProgress->value();
            UpdateProgress->setRange(0, 0);
        } else {
            UpdateProgress->setRange(0, stepsInAll);
            UpdateProgress->setValue(stepsDone);
        }
    };
    const RateDownloadResult result = DownloadRates(db, service, RateServiceAddress(service), source_, hooks);
    // The window is idle again before anything is said: behind a box the button must not still
    // read "Cancel", and a key pressed as the box closes must find the button as it now is.
    RestoreButton();

    // With a close asked for, a failed connection is not reported and control runs on to the
    // closing below. Otherwise the dialog stays open after the report, so the user can try again.
    if (result.connectionFailed && !closeAsked_) {
        if (startedByItself) {
            // Not a box in the face of someone who only created a data base: a note in the bar.
            UpdateProgress->setValue(0);
            UpdateProgress->setFormat(cannotConnect_);
            UpdateProgress->setTextVisible(true);
        } else {
            ShowErrorBox(this, cannotConnect_);
        }
        return;
    }
    // A cancelled download keeps its failures to itself; only the refused pairs can still be
    // listed.
    const bool cancelled = cancel_ || result.cancelled;
    QString text;
    if (!cancelled && !result.failures.empty()) {
        text = serverError_ + QLatin1Char('\n');
        for (const std::u16string& failure : result.failures)
            text += ToQString(failure) + QLatin1Char('\n');
    }
    // Rates the data base refused were not stored, also those of a cancelled download: he is told
    // which, as the currencies without a code are named.
    if (!result.refused.empty() && !closeAsked_) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += cannotUpdate_ + QStringLiteral("\n\n");
        for (const std::u16string& pair : result.refused)
            text += ToQString(pair) + QLatin1Char('\n');
        text += QLatin1Char('\n') + notYours_;
    }
    if (!text.isEmpty()) ShowPlainMessage(this, text);
    // Whoever gets here has the dialog closed, also after a stop. closeAsked_ only decides between
    // reject and accept, and Execute treats both alike.
    if (closeAsked_)
        QDialog::reject();
    else
        accept();
}

// Clearing running_ also makes reject close the dialog again instead of putting it off.
void TFormDownloadRates::RestoreButton() {
    running_ = false;
    BtDownload->setEnabled(true);
    BtDownload->setText(DirText(27001, u"Download"));
}

// The dialog can't close while DownloadRates is on the stack, since its hooks still use the
// widgets. The wish is remembered in closeAsked_, and BtDownloadClick closes the dialog once the
// call has returned.
void TFormDownloadRates::reject() {
    if (running_) {
        closeAsked_ = true;
        cancel_ = true;
        source_.Cancel();
        return;
    }
    QDialog::reject();
}
