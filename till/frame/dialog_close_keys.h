// The keyboard as a dialog of the sale window closes: the key that closed it is not typed into the
// sale, what the cashier types after it is, and the item field has the keyboard afterwards.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>

class QKeyEvent;
class QWidget;

// A key of the keyboard as the window system hands it over: its scan code (0: a key a program
// sent, no key of the keyboard behind it) and the window system's time of it in milliseconds (0:
// not known).
struct KeyStroke {
    QEvent::Type type = QEvent::KeyPress;  // KeyPress, KeyRelease or ShortcutOverride (of a press)
    std::uint32_t scanCode = 0;
    std::uint64_t time = 0;
    bool autoRepeat = false;
};

// What the keyboard was doing as a dialog closed: the window system's time of the last key or
// click it had been given (the one that closed it), and the keys held down then.
class DialogClose {
public:
    // Each key and click the till is given, before anything takes it.
    void input(const KeyStroke& key);
    void click(std::uint64_t time);
    // A dialog closes now.
    void closed();
    // Whether the key was pressed on the dialog as it closed: pressed before it closed (waiting in
    // the queue meanwhile), or the key that closed it still held (its repeats and its release).
    // Such a key goes nowhere; every other key is the cashier's next. Asked before input() of the
    // key, for each delivery of it alike.
    bool onClosingDialog(const KeyStroke& key);

private:
    std::uint64_t lastTime_ = 0;
    std::set<std::uint32_t> down_;
    std::uint64_t closedAt_ = 0;
    std::set<std::uint32_t> heldAtClose_;
};

// A dialog that closes may stay on the screen a while: the receipt it paid prints before the
// till reads the keyboard again. Keys the cashier pressed on the dialog before it closed, and the
// key that closed it as long as it is held (a held Enter repeats), each would otherwise land in
// the item field, which has the focus by then: they go nowhere. Every key typed after it (the
// next customer's codes, by hand or by a scanner that types as a keyboard, while the receipt
// prints) is the sale's: the first of them, or the till waiting for input once it has read what
// waited for it, gives the sale window the keyboard, as the screen may have no window manager to
// do that, and the item field the focus, unless another dialog stands open by then or the
// dialog's caller gave another field of the window the keyboard; the keys then arrive there in
// the order typed. Keys a program sends to a widget (no key of the keyboard behind them) are left
// alone.
// Keys typed while a dialog keeps the till busy (KeysKept) are kept the same way: they reach the
// sale window's field once a dialog has closed and the window has the keyboard, before the keys
// typed after them.
class DialogCloseKeys : public QObject {
public:
    DialogCloseKeys(QWidget& window, QWidget& itemField);
    ~DialogCloseKeys() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KeysKept;

    // A click (or the wheel, a touch) while a KeysKept lives with no dialog on the screen: taken
    // from the window it was aimed at.
    bool busyWithoutDialog(QEvent& event);
    // Each time the till is about to wait for input.
    void aboutToWait();
    // Once a dialog closed: the sale window and its field given the keyboard, unless another
    // window has it; the keys kept meanwhile then typed there.
    void handOver();
    // The kept keys typed into the window's field that has the keyboard, in order, and every key
    // typed before they are all in, after them; unless a dialog stands open again by then.
    void typeKept();

    QWidget& window_;
    QWidget& itemField_;
    DialogClose close_;
    // The dialog busy (the modal window when a KeysKept began; null: none), while one is.
    const QWidget* busyDialog_ = nullptr;
    int busy_ = 0;
    std::deque<std::unique_ptr<QKeyEvent>> kept_;
    bool keptDue_ = false;     // the kept keys' typing waits in the queue
    bool typingKept_ = false;  // they are being typed
    const QEvent* typing_ = nullptr;  // the kept key being typed now
    // Since a dialog closed, the keyboard not handed over yet: the till has not waited for input
    // yet (Due), or has once and now reads what waited for it (Reading); the next wait hands it
    // over, unless a key typed meanwhile did.
    enum class HandOver { No, Due, Reading } handOver_ = HandOver::No;
};

// While it lives, a dialog keeps the till busy on the cashier's behalf (the card dialog waiting
// for the payment terminal) and reads the keyboard only to keep it: the keys typed meanwhile, a
// keyboard scanner's code and Enter among them, press nothing on that dialog, nor on the box that
// tells its outcome; the sale window's DialogCloseKeys keeps them for its field (see there). A
// window of its own the dialog shows meanwhile (a question of the terminal's) gets its keys. At its
// end the window system's pending events are read, the keys typed until then kept too. While it
// lives with no dialog on the screen, the till's windows take no clicks: they go nowhere, as on a
// window a dialog stands over.
class KeysKept {
public:
    KeysKept();
    ~KeysKept();
    KeysKept(const KeysKept&) = delete;
    KeysKept& operator=(const KeysKept&) = delete;

    // A box about to open over the sale window (a message, the check of an item not found after
    // its beeps): the keys typed until now, a keyboard scanner's next code among them, were typed
    // for the window the box will stand over, and the window system would hand them to nobody.
    // They are read now and kept, typed into the window's field once the box has closed. Nothing
    // when a dialog stands open already (the keys are its own), the sale window is not up or the
    // till is driven by another program (no box opens).
    static void beforeBox();

private:
    QPointer<DialogCloseKeys> keys_;
    int exceptions_;  // errors unwinding when it began
};
