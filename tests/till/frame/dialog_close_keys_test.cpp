// Keys pressed on a dialog as it closes and keys typed after it (the till busy printing what it
// paid meanwhile), and the item field's focus afterwards, offscreen: the key that closed the dialog
// goes nowhere while it is held, keys of the keyboard (with a scan code) typed after it arrive in
// the item field in order, a key a program sends arrives, and the item field has the keyboard
// once the till reads it again; keys typed while a dialog keeps the till busy press nothing on it
// and arrive there too. The rule itself on its own, by the window system's times.
#include "dialog_close_keys.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A key of the keyboard as the window system hands it over: with its scan code and its time.
void QueueKeyboardKey(QWidget* to, QEvent::Type type, Qt::Key key, const QString& text, quint32 scanCode,
                      ulong time, bool autoRepeat = false) {
    auto* event = new QKeyEvent(type, key, Qt::NoModifier, scanCode, scanCode, 0, text, autoRepeat);
    event->setTimestamp(time);
    QCoreApplication::postEvent(to, event);
}
// Pressed and let go, with no time known.
void QueueKeyboardKey(QWidget* to, Qt::Key key, const QString& text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) QueueKeyboardKey(to, type, key, text, 65, 0);
}

// Runs the event loop as the till's runs, waiting for input between events, until `done` holds;
// false when it never does.
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class DialogCloseKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        itemField = new QLineEdit(central);
        other = new QLineEdit(central);
        button = new QPushButton("Bankas karte F12", central);
        layout->addWidget(itemField);
        layout->addWidget(other);
        layout->addWidget(button);
        window.setCentralWidget(central);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        keys = std::make_unique<DialogCloseKeys>(window, *itemField);
    }

    // A dialog whose "Aizvērt" has the focus, closed by its button; `busy` runs after it closed,
    // before the till reads its queue again (the receipt printing).
    void closeDialog(const std::function<void(QDialog&)>& busy) {
        QDialog dialog(&window);
        auto* close = new QPushButton("Aizvērt", &dialog);
        QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
        QTimer::singleShot(0, close, [close] {
            close->setFocus();
            close->click();
        });
        dialog.exec();
        busy(dialog);
    }

    QMainWindow window;
    QLineEdit* itemField = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* button = nullptr;
    std::unique_ptr<DialogCloseKeys> keys;
};

// Enter pressed on the dialog's focused "Aizvērt" closes it; held, it repeats while the till prints,
// and the cashier types the next code after letting it go: the repeats and the release go nowhere,
// the code arrives whole and in order in the item field, though a button had the focus.
TEST_F(DialogCloseKeysTest, TheClosingKeyGoesNowhereAndKeysTypedAfterItArriveInOrder) {
    QDialog dialog(&window);
    auto* close = new QPushButton("Aizvērt", &dialog);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    QTimer::singleShot(0, close, [close] {
        close->setFocus();
        QueueKeyboardKey(close, QEvent::KeyPress, Qt::Key_Return, "\r", 36, 1000);
    });
    dialog.exec();
    // The till prints.
    itemField->setFocus();
    QueueKeyboardKey(itemField, QEvent::KeyRelease, Qt::Key_Return, "\r", 36, 1500, true);
    QueueKeyboardKey(itemField, QEvent::KeyPress, Qt::Key_Return, "\r", 36, 1500, true);
    QueueKeyboardKey(itemField, QEvent::KeyRelease, Qt::Key_Return, "\r", 36, 1550);
    QueueKeyboardKey(itemField, QEvent::KeyPress, Qt::Key_4, "4", 13, 1600);
    QueueKeyboardKey(itemField, QEvent::KeyRelease, Qt::Key_4, "4", 13, 1610);
    QueueKeyboardKey(itemField, QEvent::KeyPress, Qt::Key_7, "7", 16, 1620);
    QueueKeyboardKey(itemField, QEvent::KeyRelease, Qt::Key_7, "7", 16, 1630);
    button->setFocus();
    int enters = 0;
    QObject::connect(itemField, &QLineEdit::returnPressed, [&] { ++enters; });
    EXPECT_TRUE(RunUntil([&] { return itemField->text() == "47"; })) << itemField->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), itemField);
    EXPECT_EQ(enters, 0);

    // Enter pressed again, afresh, is the sale's.
    QueueKeyboardKey(itemField, QEvent::KeyPress, Qt::Key_Return, "\r", 36, 1700);
    QCoreApplication::processEvents();
    EXPECT_EQ(enters, 1);
}

// A scanner types a code and Enter while the dialog keeps the till busy (the card dialog waiting
// for the terminal), its "Aizvērt" focused: nothing is pressed on the dialog; once it closes the
// code and its Enter arrive in the item field, before the key typed after them.
TEST_F(DialogCloseKeysTest, KeysTypedWhileADialogKeepsTheTillBusyAreTheSales) {
    QDialog dialog(&window);
    auto* close = new QPushButton("Aizvērt", &dialog);
    int closes = 0;
    QObject::connect(close, &QPushButton::clicked, [&] { ++closes; });
    QTimer::singleShot(0, close, [&] {
        close->setFocus();
        {
            KeysKept busy;
            QueueKeyboardKey(close, QEvent::KeyPress, Qt::Key_4, "4", 13, 2000);
            QueueKeyboardKey(close, QEvent::KeyRelease, Qt::Key_4, "4", 13, 2010);
            QueueKeyboardKey(close, QEvent::KeyPress, Qt::Key_7, "7", 16, 2020);
            QueueKeyboardKey(close, QEvent::KeyRelease, Qt::Key_7, "7", 16, 2030);
            QueueKeyboardKey(close, QEvent::KeyPress, Qt::Key_Return, "\r", 36, 2040);
            QueueKeyboardKey(close, QEvent::KeyRelease, Qt::Key_Return, "\r", 36, 2050);
        }
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(closes, 0);
    // The till prints; the next key is typed.
    QueueKeyboardKey(button, QEvent::KeyPress, Qt::Key_1, "1", 10, 2100);
    QueueKeyboardKey(button, QEvent::KeyRelease, Qt::Key_1, "1", 10, 2110);
    QStringList entered;
    QObject::connect(itemField, &QLineEdit::returnPressed, [&] {
        entered << itemField->text();
        itemField->clear();
    });
    EXPECT_TRUE(RunUntil([&] { return itemField->text() == "1"; })) << itemField->text().toStdString();
    EXPECT_EQ(entered, QStringList{"47"});
    EXPECT_EQ(closes, 0);
}

// The till busy with no dialog on the screen (reading the keys typed before a box opens over the
// sale window): a click on the window presses nothing, as on a window a dialog stands over; once
// the till is done, a click presses again.
TEST_F(DialogCloseKeysTest, AClickWhileTheTillIsBusyWithNoDialogGoesNowhere) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    {
        KeysKept busy;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

struct Stroke {
    QEvent::Type type;
    std::uint32_t scanCode;
    std::uint64_t time;
    bool autoRepeat;
    bool nowhere;  // expected: pressed on the dialog as it closed
};

struct CloseCase {
    const char* name;
    std::vector<Stroke> before;  // given the till before the dialog closes
    std::uint64_t clickAt;       // the click that closed it, 0: a key did
    std::vector<Stroke> after;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class DialogCloseRule : public ::testing::TestWithParam<CloseCase> {};

TEST_P(DialogCloseRule, TellsKeysOnTheClosingDialogFromTheNext) {
    const CloseCase& c = GetParam();
    DialogClose close;
    for (const Stroke& s : c.before) close.input({s.type, s.scanCode, s.time, s.autoRepeat});
    if (c.clickAt) close.click(c.clickAt);
    close.closed();
    for (const Stroke& s : c.after) {
        const KeyStroke key{s.type, s.scanCode, s.time, s.autoRepeat};
        EXPECT_EQ(close.onClosingDialog(key), s.nowhere) << s.scanCode << " at " << s.time;
        close.input(key);
    }
}

constexpr QEvent::Type kPress = QEvent::KeyPress, kRelease = QEvent::KeyRelease;

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogCloseRule,
    ::testing::Values(
        // Enter closed it on its press: held, it repeats; let go, the code typed next is the sale's,
        // and so is Enter pressed again.
        CloseCase{"HeldEnter",
                  {{kPress, 36, 1000, false, false}},
                  0,
                  {{kRelease, 36, 1400, true, true},
                   {kPress, 36, 1400, true, true},
                   {kRelease, 36, 1450, false, true},
                   {kPress, 13, 1500, false, false},
                   {kRelease, 13, 1510, false, false},
                   {kPress, 36, 1600, false, false}}},
        // Closed by a click: a key pressed on the dialog before it, waiting in the queue, goes
        // nowhere; the next is typed.
        CloseCase{"KeyBeforeTheClick",
                  {{kPress, 65, 900, false, false}, {kRelease, 65, 950, false, false}},
                  1000,
                  {{kPress, 65, 990, false, true}, {kPress, 13, 1200, false, false}, {kPress, 16, 1210, false, false}}},
        // The closing key's release went to another program: pressed afresh, it is typed.
        CloseCase{"ClosingKeyPressedAfresh", {{kPress, 36, 1000, false, false}}, 0, {{kPress, 36, 5000, false, false}}},
        // A key with no time known (a program's) is typed.
        CloseCase{"NoTime", {{kPress, 36, 1000, false, false}, {kRelease, 36, 1010, false, false}}, 0, {{kPress, 13, 0, false, false}}},
        // The window system's milliseconds run round in 32 bits.
        CloseCase{"TimeRunsRound",
                  {{kPress, 36, 0xFFFFFF00u, false, false}, {kRelease, 36, 0xFFFFFF10u, false, false}},
                  0,
                  {{kPress, 13, 0xFFFFFE00u, false, true}, {kPress, 13, 0x10, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// From a button (the keypad's "Bankas karte F12" clicked) the keyboard goes to the item field, the
// window given it; a field the dialog's caller chose keeps it.
TEST_F(DialogCloseKeysTest, TheItemFieldHasTheKeyboardOnceADialogCloses) {
    button->setFocus();
    closeDialog([](QDialog&) {});
    EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == itemField; }));
    EXPECT_EQ(QApplication::activeWindow(), &window);

    closeDialog([&](QDialog&) { other->setFocus(); });
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(DialogCloseKeysTest, AKeyAProgramSendsIsLeftAlone) {
    closeDialog([&](QDialog&) { QTest::keyClicks(itemField, "123"); });
    EXPECT_EQ(itemField->text(), "123");
}

TEST_F(DialogCloseKeysTest, AnotherDialogOpenMeanwhileGetsItsKeys) {
    closeDialog([&](QDialog&) {
        QDialog next(&window);
        auto* field = new QLineEdit(&next);
        QTimer::singleShot(0, field, [&] {
            field->setFocus();
            QueueKeyboardKey(field, Qt::Key_7, "7");
            QTimer::singleShot(0, &next, &QDialog::accept);
        });
        next.exec();
        EXPECT_EQ(field->text(), "7");
    });
}

}  // namespace
