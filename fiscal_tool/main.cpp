// Fiskon: prepares the fiscal memory's working records and exits (0 when the memory is ready).
#include "fmtest_form.h"
#include "service_stop.h"
#include "ui_services.h"

int main(int argc, char** argv)
{
    platform::StoppableApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fiskon"));
    platform::ui::useLatvianQtTexts();
    QApplication::setQuitOnLastWindowClosed(false);
    TFmTest form;
    form.show();
    // Told to end before its work began, it ends as when its work is done: closed, with the
    // status of a fiscal memory not prepared.
    app.setClose([&form] {
        form.close();
        QCoreApplication::exit(form.ExitCode);
    });
    const int loop = app.exec();
    return loop != 0 ? loop : form.ExitCode;
}
