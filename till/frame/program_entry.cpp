/*
 * Sets up the Qt application and checks the decimal-symbol setting. It then connects the data
 * model to the stock database, shows the start form, opens the sale window and runs the event loop
 * until the program ends.
 */
#include "program_entry.h"

#include "datumodelis.h"
#include "decimal_symbol.h"
#include "posmain.h"
#include "start_form.h"

#include "service_stop.h"
#include "settings_store.h"
#include "ui_services.h"

#include <QPointer>

int ProgramEntry(int argc, char** argv) {
    platform::StoppableApplication app(argc, argv);
    app.setApplicationName("Tillora");
    platform::ui::useLatvianQtTexts();
    // A refused decimal symbol ends the program with exit code 0 before any database is opened.
    if (!DecimalSymbolAccepted(platform::SettingsStore::current())) {
        platform::ui::showMessage(kDecimalSymbolMessage);
        return 0;
    }
    try {
        if (!DatuModelis) DatuModelis = new TDatuModelis(&app);
        try {
            DatuModelis->ConnectSTOCKARA();
        } catch (const std::exception& e) {
            // The till works without the stock database.
            platform::ui::showMessage("Nevaru atvērt datu bāzi, darbs tiek pārtraukts !!!" + QString::fromUtf8(e.what()));
        }
        StartForm = new TStartForm;
        StartForm->show();
        StartForm->repaint();
        StartForm->FormActivate();
        auto* window = new TPOSMain;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // The QPointer turns null once the window has deleted itself on close, so a stop request
        // after that does nothing.
        app.setClose([window = QPointer<TPOSMain>(window)] {
            if (window) window->CloseOnStop();
        });
        app.exec();
        // The start form lives until the event loop has returned.
        delete StartForm;
    } catch (const std::exception& e) {
        platform::ui::showMessage(QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok, platform::ui::Icon::Error);
    }
    return 0;
}
