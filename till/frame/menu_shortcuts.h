// The shortcuts of a window's menus before the editing keys of its fields.
#pragma once

#include <QObject>

class QAction;
class QMainWindow;

// A field with the keyboard claims the keys it edits with (a line edit's Ctrl+Z undo, Ctrl+X
// cut, Ctrl+K...) before any shortcut sees them. Made for a window, this lets every enabled,
// visible item of the window's menus have its key from whichever field of the window holds the
// keyboard; a key no menu item has stays the field's.
class MenuShortcutsFirst : public QObject {
public:
    explicit MenuShortcutsFirst(QMainWindow& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& window_;
};

// A greyed menu item's shortcut never fires, so its key would do nothing at all. For an item whose
// handler itself refuses, with a message, what greys it (a right the cashier lacks), this gives the
// window a stand-in with the item's key, enabled exactly while the item is greyed, that runs the
// item's handler: the key is refused as the item would be. An enabled item has its own shortcut
// alone, so the handler never runs twice.
void KeepKeyWhileGreyed(QMainWindow& window, QAction& item);
