// Ledvik, the back office: with no arguments the window; with any, one unattended pass.
#include "decimal_symbol.h"
#include "ledvikform.h"
#include "service_stop.h"
#include "settings_store.h"
#include "ui_services.h"

#include <QStringList>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = arguments.join(u' ');
    const bool autoMode = !commandLine.isEmpty();
    // An unattended run shows nothing and must not need a display.
    if (autoMode && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::StoppableApplication application(argc, argv);
    platform::ui::useLatvianQtTexts();
    if (!DecimalSymbolAccepted(platform::SettingsStore::current())) {
        platform::ui::showMessage(kDecimalSymbolMessage);
        return 1;
    }
    TLedvikDati dati;
    TLedvik ledvik(dati, autoMode);
    // An unattended pass runs outside the main loop: told to end, it has the stop's grace to
    // finish, and is then ended as a kill ends it; its lock goes with the process, and the next
    // run collects what this one did not.
    if (autoMode) return ledvik.RunUnattended(commandLine);
    ledvik.show();
    application.setClose([&ledvik] { ledvik.close(); });
    return application.exec();
}
