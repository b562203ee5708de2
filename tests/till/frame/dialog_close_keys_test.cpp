// Keys pressed on a dialog while it closes (the till busy printing what it paid) and the item
// field's focus afterwards, offscreen: keys of the keyboard (with a scan code) queued meanwhile go
// nowhere, a key a program sends still arrives, and the item field has the keyboard once the till
// reads it again.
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
#include <memory>

namespace {

// A key of the keyboard as the window system hands it over: with its scan code.
void QueueKeyboardKey(QWidget* to, Qt::Key key, const QString& text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(to, new QKeyEvent(type, key, Qt::NoModifier, 65, 65, 0, text));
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

TEST_F(DialogCloseKeysTest, KeysPressedOnAClosingDialogGoNowhere) {
    closeDialog([&](QDialog&) {
        // Pressed while the till printed: a blank, then the first digit of a code; the focus is
        // back on the item field by then.
        itemField->setFocus();
        QueueKeyboardKey(itemField, Qt::Key_Space, " ");
        QueueKeyboardKey(itemField, Qt::Key_4, "4");
        button->setFocus();
    });
    EXPECT_TRUE(RunUntil([&] { return QApplication::focusWidget() == itemField; }));
    EXPECT_EQ(itemField->text(), "");

    // The till reads the keyboard again: the next code arrives whole.
    QueueKeyboardKey(itemField, Qt::Key_4, "4");
    QCoreApplication::processEvents();
    EXPECT_EQ(itemField->text(), "4");
}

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
