#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Verodavo");
    QApplication::setApplicationVersion(VERODAVO_VERSION);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Verodavo %1").arg(VERODAVO_VERSION));
    window.setCentralWidget(new QLabel(QObject::tr("Verodavo"), &window));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
