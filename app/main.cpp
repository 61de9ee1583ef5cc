// Zavora: desktop performance player.
#include "core/app.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    zv::App app;
    (void)app;
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zavora Pro 7.0"));
    w.resize(1024, 600);
    w.show();
    return qapp.exec();
}
