#pragma once

// The small modal dialog that downloads current exchange rates from one of the two quote
// services and stores them in the open data base.

#include "HttpRateSource.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The address of the service in the settings, trimmed; empty when none is set up.
std::string RateServiceAddress(RateService service);
// Whether the service chosen in the settings has an address a download can go to. A download
// that starts by itself is only offered then.
bool RateServiceSetUp();

class TFormDownloadRates final : public QDialog {
    Q_OBJECT
public:
    explicit TFormDownloadRates(QWidget* owner);
    ~TFormDownloadRates() override;

    // Shows the dialog modally; with startAtOnce the download begins as soon as it is shown.
    // The choices are written to the settings after it has closed. Always true.
    bool Execute(bool startAtOnce);

    // Starts a download, or asks the running one to stop.
    void BtDownloadClick();
    void StartDownload();
    bool IsRunning() const { return running_; }
    THttpRateSource& Source() { return source_; }

    QCheckBox* CBAutoUpdate = nullptr;
    QProgressBar* UpdateProgress = nullptr;
    QGroupBox* RBSource = nullptr;
    QRadioButton* RBQuotes = nullptr;
    QRadioButton* RBConverter = nullptr;
    QPushButton* BtDownload = nullptr;
    QPushButton* BtClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing while a download runs ends the running request and stops the download first.
    void reject() override;

private:
    void RestoreButton();

    THttpRateSource source_;
    bool running_ = false;
    bool cancel_ = false;
    bool closeAsked_ = false;
    bool startPending_ = false;
    bool startedByItself_ = false;
    QString cannotConnect_;
    QString cannotUpdate_;
    QString codesMissing_;
    QString serverError_;
    QString notYours_;
};
