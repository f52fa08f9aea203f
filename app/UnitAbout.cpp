#include "UnitAbout.h"

#include "Basicutils.h"
#include "DialogService.h"
#include "FormFonts.h"
#include "ImageList.h"
#include "QtStrings.h"
#include "Settingsstorage.h"
#include "ShellOpening.h"
#include "SymbolicIcons.h"
#include "Translated.h"
#include "Utils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A label that opens the home page when clicked.
class LinkLabel final : public QLabel {
public:
    LinkLabel(std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), onClick_(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        onClick_();
    }

private:
    std::function<void()> onClick_;
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

QString HomePageLink() {
    return QString::fromStdString(HomePageAddress(LanguageOfFileName(GetSettings()->GetLanguageFileName())));
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    ApplyDefaultFontName(*this);
    ApplyFormFontSize(*this);
    setWindowTitle(Tr(10000, u"About"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(129);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setFrameShape(QFrame::StyledPanel);
    ProgramIcon = MakeLabel(panel, "ProgramIcon", QString());
    UseIconTheme();
    ProgramIcon->setPixmap(SymbolicIcon(QStringLiteral("x-office-spreadsheet-symbolic")).pixmap(128, 128));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ProgramIcon, 0, Qt::AlignTop | Qt::AlignHCenter);

    ProductName = MakeLabel(this, "ProductName", QStringLiteral("Verodavo"));
    QFont nameFont = font();
    nameFont.setPixelSize(21);
    nameFont.setBold(true);
    ProductName->setFont(nameFont);
    ProductName->setStyleSheet(QStringLiteral("color: navy"));

    LbVersion = MakeLabel(this, "LbVersion", ToQString(GetVersionText(true)));
    QFont versionFont = font();
    versionFont.setPixelSize(13);
    versionFont.setBold(true);
    LbVersion->setFont(versionFont);
    LbVersion->setStyleSheet(QStringLiteral("color: grey"));

    Copyright = MakeLabel(this, "Copyright", QStringLiteral("Copyright \u00A9 2026 the Verodavo developers"));
    LbRightsReserved = MakeLabel(this, "LbRightsReserved", Tr(10001, u"All rights reserved"));

    CompanyURL = new LinkLabel([this] { CompanyURLClick(); }, this);
    CompanyURL->setObjectName(QStringLiteral("CompanyURL"));
    CompanyURL->setText(HomePageLink());
    CompanyURL->setCursor(Qt::PointingHandCursor);
    QFont linkFont = font();
    linkFont.setPixelSize(13);
    CompanyURL->setFont(linkFont);
    CompanyURL->setStyleSheet(QStringLiteral("color: blue"));

    LbTranslation = MakeLabel(this, "LbTranslation", Tr(10002, u""));
    LbTranslatorName = MakeLabel(this, "LbTranslatorName", Tr(10003, u""));

    BtOk = new QPushButton(Tr(1, u"OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setMinimumSize(97, 25);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(LbVersion);
    texts->addSpacing(12);
    texts->addWidget(Copyright);
    texts->addWidget(LbRightsReserved);
    texts->addWidget(CompanyURL);
    texts->addSpacing(12);
    texts->addWidget(LbTranslation);
    texts->addWidget(LbTranslatorName);
    texts->addStretch();
    texts->addWidget(BtOk, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(texts);
    resize(442, 289);
}

void TAboutBox::CompanyURLClick() {
    if (!Dialogs().ShellOpen(HomePageLink())) ReportUnopened(this, HomePageLink());
}

void TAboutBox::reject() {
    // OK is the box's cancel button as well: Escape closes it with the same result.
    accept();
}
