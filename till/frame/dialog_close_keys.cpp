#include "dialog_close_keys.h"

#include "ui_services.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

namespace {

// The sale window's, while it lives: the one the keys of a busy dialog are kept for.
QPointer<DialogCloseKeys> theKeys;

// A key from the keyboard: the window system gives its scan code.
std::optional<KeyStroke> KeyboardKey(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.nativeScanCode() == 0) return std::nullopt;
        return KeyStroke{event.type(), key.nativeScanCode(), key.timestamp(), key.isAutoRepeat()};
    }
    default:
        return std::nullopt;
    }
}

// Whether the window system's time `time` is not after `than`: its milliseconds run round in 32
// bits (once in 49 days).
bool NotAfter(std::uint64_t time, std::uint64_t than) {
    return std::int32_t(std::uint32_t(time) - std::uint32_t(than)) <= 0;
}

}  // namespace

void DialogClose::input(const KeyStroke& key) {
    if (key.time != 0) lastTime_ = key.time;
    if (key.autoRepeat) return;
    if (key.type == QEvent::KeyRelease)
        down_.erase(key.scanCode);
    else
        down_.insert(key.scanCode);
}

void DialogClose::click(std::uint64_t time) {
    if (time != 0) lastTime_ = time;
}

void DialogClose::closed() {
    closedAt_ = lastTime_;
    heldAtClose_ = down_;
}

bool DialogClose::onClosingDialog(const KeyStroke& key) {
    if (heldAtClose_.count(key.scanCode)) {
        const bool release = key.type == QEvent::KeyRelease;
        if (key.autoRepeat || release) {
            if (release && !key.autoRepeat) heldAtClose_.erase(key.scanCode);
            return true;
        }
        // Pressed afresh: its release went to another program. A key like any other.
        heldAtClose_.erase(key.scanCode);
    }
    if (closedAt_ == 0 || key.time == 0) return false;
    if (NotAfter(key.time, closedAt_)) return true;
    // Typed after the close, so is every key after it.
    closedAt_ = 0;
    return false;
}

DialogCloseKeys::DialogCloseKeys(QWidget& window, QWidget& itemField) : window_(window), itemField_(itemField) {
    theKeys = this;
    qApp->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &DialogCloseKeys::aboutToWait);
}

DialogCloseKeys::~DialogCloseKeys() { qApp->removeEventFilter(this); }

bool DialogCloseKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        if (const auto* dialog = qobject_cast<const QDialog*>(watched); dialog && dialog->isWindow()) {
            close_.closed();
            handOver_ = HandOver::Due;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (!event->spontaneous()) return false;
        close_.click(static_cast<const QMouseEvent*>(event)->timestamp());
        return busyWithoutDialog(*event);
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return event->spontaneous() && busyWithoutDialog(*event);
    default: break;
    }
    const std::optional<KeyStroke> key = KeyboardKey(*event);
    if (!key || event == typing_) return false;
    const bool onClosingDialog = close_.onClosingDialog(*key);
    close_.input(*key);
    if (onClosingDialog) {
        // Accepted, a shortcut override keeps the key from a shortcut too.
        event->accept();
        return true;
    }
    if (handOver_ != HandOver::No) handOver();
    // Typed while a dialog keeps the till busy, or after such keys that are not typed yet.
    if (!keptDue_ && !(busy_ > 0 && QApplication::activeModalWidget() == busyDialog_)) return false;
    // A held key's repeats are not typed again (the Enter that started the work, held).
    if (event->type() == QEvent::KeyPress && !key->autoRepeat)
        kept_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event)->clone()));
    event->accept();
    return true;
}

bool DialogCloseKeys::busyWithoutDialog(QEvent& event) {
    if (busy_ == 0 || busyDialog_) return false;
    event.accept();
    return true;
}

void DialogCloseKeys::aboutToWait() {
    switch (handOver_) {
    case HandOver::No: return;
    case HandOver::Due:
        // Whatever the dialog's caller did once it closed is done; the window system's events of
        // that time are read before the till waits again.
        handOver_ = HandOver::Reading;
        return;
    case HandOver::Reading: handOver(); return;
    }
}

void DialogCloseKeys::handOver() {
    handOver_ = HandOver::No;
    if (QApplication::activeModalWidget() || !window_.isVisible()) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != &window_) return;  // another window of the till has the keyboard
    if (!active) {
        // The window system tells of the focus it is asked for later, if at all (no window
        // manager): the key that asked for it is already the window's, and a shortcut of its menu
        // (F6, the sale or return the cashier chooses) acts only in the active window.
        QApplication::setActiveWindow(&window_);
        window_.activateWindow();
    }
    // A field the dialog's caller gave the keyboard to (the discount after its refusal, the
    // return's receipt number) keeps it; a button or nothing at all is no place for the keys.
    const QWidget* focus = window_.focusWidget();  // the window's, whether or not it is active yet
    if (!focus || focus == &itemField_ || !qobject_cast<const QLineEdit*>(focus)) itemField_.setFocus(Qt::OtherFocusReason);
    if (kept_.empty() || keptDue_) return;
    keptDue_ = true;
    QMetaObject::invokeMethod(this, &DialogCloseKeys::typeKept, Qt::QueuedConnection);
}

void DialogCloseKeys::typeKept() {
    // A kept Enter whose entry showed a dialog: the keys after it wait for its entry to end.
    if (typingKept_) return;
    keptDue_ = false;
    typingKept_ = true;
    while (!kept_.empty()) {
        if (busy_ > 0 || QApplication::activeModalWidget()) break;  // for after its close
        QWidget* to = window_.focusWidget();
        const std::unique_ptr<QKeyEvent> key = std::move(kept_.front());
        kept_.pop_front();
        typing_ = key.get();
        QApplication::sendEvent(to ? to : &itemField_, key.get());
        typing_ = nullptr;
    }
    typingKept_ = false;
}

KeysKept::KeysKept() : keys_(theKeys), exceptions_(std::uncaught_exceptions()) {
    if (keys_ && keys_->busy_++ == 0) keys_->busyDialog_ = QApplication::activeModalWidget();
}

void KeysKept::beforeBox() {
    // Keys come from a window system only; where there is none, a box is answered at once.
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) return;
    if (!theKeys || platform::ui::unattended() || QApplication::activeModalWidget() || !theKeys->window_.isVisible())
        return;
    const KeysKept kept;
}

KeysKept::~KeysKept() {
    // Every key the window system has taken by now is read while it is still kept; not while an
    // error unwinds the work, which no event may run into.
    if (std::uncaught_exceptions() == exceptions_) {
        QGuiApplication::sync();
        QCoreApplication::processEvents();
    }
    if (keys_ && --keys_->busy_ == 0) keys_->busyDialog_ = nullptr;
}
