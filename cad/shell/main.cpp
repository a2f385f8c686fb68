// Tevara7 entry point.  The main frame is not built yet; until it is, the
// program shows an empty window with its name so that the run command works.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tevara7"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("無題 - Tevara7"));
    auto* label = new QLabel(QStringLiteral("Tevara7"), &frame);
    label->setAlignment(Qt::AlignCenter);
    frame.setCentralWidget(label);
    frame.resize(1024, 768);
    frame.show();
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        return 0;
    return app.exec();
}
