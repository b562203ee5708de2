#include "menu_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

MenuShortcutsFirst::MenuShortcutsFirst(QMainWindow& window) : QObject(&window), window_(window) {
    // The field's claim (a shortcut override) goes to the field and then to each of its parents;
    // watching the application sees it for fields made after this, too.
    qApp->installEventFilter(this);
}

bool MenuShortcutsFirst::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &window_)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    // The menus' items and the window's own actions (the stand-ins of greyed items).
    QList<QAction*> items = window_.menuBar()->findChildren<QAction*>();
    items += window_.actions();
    for (const QAction* item : items)
        // Kept from the field and left unclaimed: the key goes to the item's shortcut.
        if (item->isEnabled() && item->isVisible() && item->shortcuts().contains(pressed)) return true;
    return false;
}

void KeepKeyWhileGreyed(QMainWindow& window, QAction& item) {
    auto* standIn = new QAction(&window);
    standIn->setShortcuts(item.shortcuts());
    standIn->setShortcutContext(Qt::WindowShortcut);
    standIn->setEnabled(!item.isEnabled());
    window.addAction(standIn);
    QObject::connect(&item, &QAction::enabledChanged, standIn, [standIn](bool enabled) { standIn->setEnabled(!enabled); });
    // The item's own signal, which a greyed item does not emit for its key: its handler runs.
    QObject::connect(standIn, &QAction::triggered, &item, &QAction::triggered);
}
