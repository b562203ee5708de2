// The keyboard as a dialog of the sale window closes: what the cashier pressed on the dialog while
// it closed is not typed into the sale, and the item field has the keyboard afterwards.
#pragma once

#include <QObject>

class QWidget;

// A dialog that closes may stay on the screen a while: the receipt it paid prints before the
// till reads the keyboard again. Keys from the keyboard that arrive in that time were pressed on
// the dialog (a space on its focused "Aizvērt"), and each would otherwise land in the item field,
// which has the focus by then: they go nowhere. Once the till reads the keyboard again the sale
// window is given it, as the screen may have no window manager to do that, and the item field has
// the focus, unless another dialog stands open by then or the dialog's caller gave another field
// of the window the keyboard. Keys a program sends to a widget (no key of the keyboard behind
// them) are left alone.
class DialogCloseKeys : public QObject {
public:
    DialogCloseKeys(QWidget& window, QWidget& itemField);
    ~DialogCloseKeys() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each time the till is about to wait for input.
    void aboutToWait();

    QWidget& window_;
    QWidget& itemField_;
    // Since a dialog closed: the till has not waited for input yet (Closed), or has once and now
    // reads what waited for it (Reading); the next wait ends it.
    enum class Closing { No, Closed, Reading } closing_ = Closing::No;
};
