#include "dialog_close_keys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// A key from the keyboard: the window system gives its scan code.
bool KeyboardKey(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<const QKeyEvent&>(event).nativeScanCode() != 0;
    default:
        return false;
    }
}

// Whether `widget` is in the modal dialog that stands open now, if any.
bool InOpenDialog(const QObject* watched) {
    const QWidget* modal = QApplication::activeModalWidget();
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return modal && widget && (widget == modal || modal->isAncestorOf(widget));
}

}  // namespace

DialogCloseKeys::DialogCloseKeys(QWidget& window, QWidget& itemField) : window_(window), itemField_(itemField) {
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &DialogCloseKeys::aboutToWait);
}

DialogCloseKeys::~DialogCloseKeys() { qApp->removeEventFilter(this); }

bool DialogCloseKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        const auto* dialog = qobject_cast<const QDialog*>(watched);
        if (dialog && dialog->isWindow()) closing_ = Closing::Closed;
        return false;
    }
    if (closing_ != Closing::No && KeyboardKey(*event) && !InOpenDialog(watched)) {
        // Accepted, a shortcut override keeps the key from a shortcut too.
        event->accept();
        return true;
    }
    return false;
}

void DialogCloseKeys::aboutToWait() {
    switch (closing_) {
    case Closing::No: return;
    case Closing::Closed:
        // Whatever the dialog's caller did once it closed is done. The keys pressed meanwhile wait
        // in the queue, read (and dropped) before the till waits again.
        closing_ = Closing::Reading;
        return;
    case Closing::Reading: break;
    }
    closing_ = Closing::No;
    if (QApplication::activeModalWidget() || !window_.isVisible()) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != &window_) return;  // another window of the till has the keyboard
    if (!active) window_.activateWindow();
    // A field the dialog's caller gave the keyboard to (the discount after its refusal, the
    // return's receipt number) keeps it; a button or nothing at all is no place for the keys.
    const QWidget* focus = window_.focusWidget();  // the window's, whether or not it is active yet
    if (focus && focus != &itemField_ && qobject_cast<const QLineEdit*>(focus)) return;
    itemField_.setFocus(Qt::OtherFocusReason);
}
