// Weighing, the scanner and the second screen on the real sale window, against the simulators.
#include "till_window.h"

#include "payment_dialog.h"
#include "klient_lielais_ekrans.h"
#include "posmain.h"
#include "spoken_amounts.h"
#include "weighing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

using testsupport::TillOptions;
using testsupport::TillWindowTest;

// The article code used throughout; the scanner tests also expect it back unchanged as a line's
// Artikuls.
constexpr const char* kBread = "4750001000017";

// ---------------------------------------------------------------- weighing

class WeighingWindow : public TillWindowTest {
protected:
    // Every weighing test starts with a scale simulator; NoScaleWindow below, built with default
    // options, is the case without a scale port.
    WeighingWindow() : TillWindowTest(TillOptions{.scaleModel = 2}) {}
    void SetUp() override {
        TillWindowTest::SetUp();
        ASSERT_TRUE(startTill());
        // Real ticks would interleave with the counted calls to TimerPulkstenisTimer and move the
        // tick on which the lock test expects F1 to work again.
        w().TimerPulkstenis->stop();  // the test ticks the clock itself
    }
    // The label is checked apart from SversanaNotiek because it stays up one tick longer than the
    // lock.
    bool labelShown() const { return !POSMain->lbSversana->isHidden(); }
};

TEST_F(WeighingWindow, AWeightGoesInFrontOfTheCodeAndEntersTheLine) {
    scale->place(0.5);
    w().edArtikuls->setText(kBread);
    w().Svrtpreci1Click();
    ASSERT_EQ(w().RinduSkaits, 1) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().CekaRindas[0].Artikuls, kBread);
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Daudzums, 0.5);
    // A weighing that succeeds leaves no lock behind.
    EXPECT_FALSE(w().SversanaNotiek);
    // The quantity comes from the scale's three-decimal text, so the fourth decimal of 1.2345
    // never reaches the line.
    scale->place(1.2345);
    w().edArtikuls->setText(kBread);
    w().Svrtpreci1Click();
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_DOUBLE_EQ(w().CekaRindas[1].Daudzums, 1.234);  // 00001.234 from the scale's text
}

TEST_F(WeighingWindow, ARefusedWeightLocksF1UntilTheSixthTick) {
    scale->place(15.001);
    w().edArtikuls->setText(kBread);
    w().Svrtpreci1Click();
    // The refusal ends with the scale's own text for the weight, five integer digits and three
    // decimals: 15.001 reads 00015.001.
    EXPECT_TRUE(messages().shown(QString::fromUtf8(kOutOfRange) + "00015.001"));
    EXPECT_EQ(w().edArtikuls->text(), kBread);  // nothing written on failure
    // Only a refused weight sets the lock, which the clock ticks then count down.
    EXPECT_TRUE(w().SversanaNotiek);

    scale->place(0.5);
    // A valid 0.5 is already on the scale, so any line added in these five ticks would mean the
    // lock let F1 through.
    for (int tick = 1; tick <= 5; ++tick) {
        w().TimerPulkstenisTimer();
        EXPECT_TRUE(labelShown()) << tick;
        w().Svrtpreci1Click();  // locked: nothing happens
        EXPECT_EQ(w().RinduSkaits, 0) << tick;
    }
    w().TimerPulkstenisTimer();  // the sixth clears the mark; the label still shows
    EXPECT_FALSE(w().SversanaNotiek);
    EXPECT_TRUE(labelShown());
    // The seventh tick hides the label and leaves SversanaTaimeris at zero, the state in which F1
    // weighs again.
    w().TimerPulkstenisTimer();
    EXPECT_FALSE(labelShown());
    EXPECT_EQ(w().SversanaTaimeris, 0);
    w().Svrtpreci1Click();
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Daudzums, 0.5);
}

TEST_F(WeighingWindow, ANumberThatIsNoneIsSaid) {
    // The simulator answers with a text that is no number; the message quotes it as received, and
    // no line is made.
    scale->faults().arm("not-a-number");
    w().Svrtpreci1Click();
    EXPECT_TRUE(messages().shown(QString::fromUtf8(kNotANumber) + "-----.---"));
    EXPECT_EQ(w().RinduSkaits, 0);
}

class NoScaleWindow : public TillWindowTest {};

TEST_F(NoScaleWindow, WithoutAScalePortF1SaysSoAndDoesNotLock) {
    ASSERT_TRUE(startTill());
    w().Svrtpreci1Click();
    w().Svrtpreci1Click();
    // Two messages for two clicks show the missing port sets no lock; a lock would silence the
    // second click.
    EXPECT_EQ(messages().texts().count(QString::fromUtf8(kNoScalePort)), 2);
    EXPECT_FALSE(w().SversanaNotiek);
}

// ---------------------------------------------------------------- scanner

class ScannerWindow : public TillWindowTest {
protected:
    ScannerWindow() : TillWindowTest(TillOptions{.scanner = true}) {}
    // The till started, its scanner thread listening on the port.
    bool startScanningTill() {
        // The scanner thread opens its port after the till starts, so scanning waits until the
        // simulator has seen an opening, for at most five seconds.
        return startTill() && QTest::qWaitFor([&] { return scanner->openings() > 0; }, 5000);
    }
    bool linesBecome(int count) {
        // Scanned codes reach the sale through the scanner thread, so the count is polled rather
        // than read at once.
        return QTest::qWaitFor([&] { return POSMain->RinduSkaits == count; }, 5000);
    }
};

TEST_F(ScannerWindow, ScannedCodesEnterTheSale) {
    ASSERT_TRUE(startScanningTill());
    scanner->scan(kBread);
    ASSERT_TRUE(linesBecome(1));
    EXPECT_EQ(w().CekaRindas[0].Artikuls, kBread);
    w().edArtikuls->setText("2*");  // typed first: the code goes after it
    scanner->scan(kBread);
    ASSERT_TRUE(linesBecome(2));
    // The typed "2*" becomes the quantity of the scanned line.
    EXPECT_DOUBLE_EQ(w().CekaRindas[1].Daudzums, 2);
    scanner->sendBytes("F4750001000024\r\n");  // a line feed after the return is no part of the next code
    ASSERT_TRUE(linesBecome(3));
    // A code ended by a return alone is taken as well.
    scanner->sendBytes(std::string(kBread) + "\r");
    ASSERT_TRUE(linesBecome(4));
    // The leading F sent with this code is not kept in Artikuls.
    EXPECT_EQ(w().CekaRindas[2].Artikuls, "4750001000024");
    EXPECT_EQ(w().CekaRindas[3].Artikuls, kBread);
    // A name other than "---" shows the fourth code was looked up as sent, with no stray line feed
    // in front of it.
    EXPECT_NE(w().CekaRindas[3].Nosaukums, "---");
}

TEST_F(ScannerWindow, ACodeScannedDuringThePaymentDialogWaitsForItToClose) {
    ASSERT_TRUE(startScanningTill());
    enter(kBread);
    ASSERT_EQ(w().RinduSkaits, 1);
    int linesWhileOpen = -1;
    QString fieldWhileOpen;
    // The dialog opened by '/' runs its own event loop, so this zero-delay shot runs while the
    // dialog is open, and the keyClick below returns only after Escape has closed it.
    QTimer::singleShot(0, [&] {
        scanner->scan(kBread);
        // The 400 ms give the scanner thread time to deliver the code, so a line count still at 1
        // means the code is held back, not still on its way.
        QTest::qWait(400);
        linesWhileOpen = POSMain->RinduSkaits;
        fieldWhileOpen = POSMain->edArtikuls->text();
        QTest::keyClick(CekaApmaksaForm->edApmSum[0], Qt::Key_Escape);
    });
    QTest::keyClick(w().edArtikuls, '/');
    EXPECT_EQ(linesWhileOpen, 1);
    EXPECT_EQ(fieldWhileOpen, "");
    EXPECT_TRUE(linesBecome(2));
}

TEST_F(ScannerWindow, TheThreadEndsWithTheWindow) {
    ASSERT_TRUE(startTill());
    QPointer<QThread> thread = w().ScanerThread;
    ASSERT_TRUE(thread && thread->isRunning());
    // The QPointer turns null only if the QThread object itself is deleted, so deleting the window
    // has to take the scanner thread with it.
    delete POSMain.data();
    EXPECT_TRUE(thread.isNull());
}

class ScannerSettingWindow : public TillWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScannerSettingWindow, PortZeroAndOneMeanNoScanner) {
    setupInteger("SkanerisCom", GetParam());
    ASSERT_TRUE(startTill());
    ASSERT_TRUE(w().ScanerThread);
    // wait returns true only once the thread has finished: with these ports it ends by itself
    // instead of listening.
    EXPECT_TRUE(w().ScanerThread->wait(5000));
}

INSTANTIATE_TEST_SUITE_P(Ports, ScannerSettingWindow, ::testing::Values(0, 1));

// ---------------------------------------------------------------- spoken totals

class SpokenTotals : public TillWindowTest {};

TEST_F(SpokenTotals, TheTotalIsSaidBeforeThePaymentDialogAndTheMoneyAfterThePayment) {
    setupInteger("SummuVardiem", 1);
    ASSERT_TRUE(startTill());
    enter(kBread);
    QStringList beforeDialog;
    QTimer::singleShot(0, [&] {
        beforeDialog = messages().texts();
        QTest::keyClick(CekaApmaksaForm->edApmSum[0], Qt::Key_Escape);
    });
    QTest::keyClick(w().edArtikuls, '/');
    ASSERT_FALSE(beforeDialog.isEmpty());
    // With no word files present, each word that would be played leaves a message naming its file,
    // so the order of messages shows the order of speech.
    EXPECT_EQ(beforeDialog.first(), "Nav atrodams fails Summa.wav");  // no word files in this folder
    messages().clear();
    enter("/0=100");
    // No lines left means the payment of 100 closed the receipt.
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_TRUE(messages().shown("Nav atrodams fails Sanemts.wav"));
    EXPECT_TRUE(messages().shown("Nav atrodams fails Izdots.wav"));
}

TEST_F(SpokenTotals, AMissingWordGoesIntoTheCommandFileReplyWhereNobodyClosesABox) {
    ASSERT_TRUE(startTill());
    w().SummuVardiem = true;
    w().FiskPrinteris = true;
    // With a fiscal printer and a reply list set, a missing word file is added to the list instead
    // of being shown as a message.
    w().RetPosList = std::make_unique<QStringList>();
    SpeakAmounts({{kSpokenTotal, 1.0}});
    EXPECT_TRUE(messages().texts().isEmpty());
    ASSERT_FALSE(w().RetPosList->isEmpty());
    EXPECT_EQ(w().RetPosList->first(), "Nav atrodams fails Summa.wav");
    // With spoken amounts off, nothing is looked up, so the list stays empty.
    w().SummuVardiem = false;
    w().RetPosList->clear();
    SpeakAmounts({{kSpokenTotal, 1.0}});
    EXPECT_TRUE(w().RetPosList->isEmpty());
}

// ---------------------------------------------------------------- second screen

QByteArray logoJpeg() {
    // A 60-pixel-wide image, so the width read back from the form shows this logo was the one
    // loaded.
    QImage image(60, 20, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

class SecondScreen : public TillWindowTest {
protected:
    // The window is reached through the global pointer that the till fills.
    TKlientLielaisEkrans& screen() { return *static_cast<TKlientLielaisEkrans*>(::KlientLielaisEkrans.data()); }
};

TEST_F(SecondScreen, RowsTrimmedAndTheLogoShownOrLeftOut) {
    // The form reads the row texts and the logo when it is built, which is why each case builds a
    // new form after its update.
    exec("UPDATE N_ISI SET DEMORINDA_1 = '  Akcija  ', LOGO_EKRANS = :LOGO", {{":LOGO", logoJpeg()}});
    {
        TKlientLielaisEkrans form(nullptr);
        EXPECT_EQ(form.shSkrRinda1->text(), "Akcija");
        // Row 2 is not set here and shows this text.
        EXPECT_EQ(form.shSkrRinda2->text(), "Paldies par pirkumu");
        EXPECT_EQ(form.Image1->pixmap().width(), 60);
    }
    QByteArray damaged = logoJpeg();
    damaged.truncate(damaged.size() / 2);
    // A cut-off JPEG, bytes that are no image, and a null value all leave the logo out instead of
    // showing part of one.
    for (const QVariant& logo : {QVariant(damaged), QVariant(QByteArray("garbage")), QVariant(QMetaType::fromType<QByteArray>())}) {
        exec("UPDATE N_ISI SET LOGO_EKRANS = :LOGO", {{":LOGO", logo}});
        TKlientLielaisEkrans form(nullptr);
        EXPECT_TRUE(form.Image1->pixmap().isNull());
    }
}

TEST_F(SecondScreen, AnAdvertisingRowFillsItsLabelAndScrolls) {
    exec("UPDATE N_ISI SET DEMORINDA_1 = 'ABC'");
    TKlientLielaisEkrans form(nullptr);
    const QFontMetrics metrics(form.shSkrRinda1->font());
    form.shSkrRinda1->setFixedWidth(metrics.horizontalAdvance("ABC ABC ABC"));
    form.RindaTimer1Timer();
    // One tick fills the label with blank-separated copies of the row and turns them one
    // character: "ABC ABC ABC ABC " moved one place reads "BC ABC ABC ABC A".
    EXPECT_EQ(form.shSkrRinda1->text(), "BC ABC ABC ABC A");
    EXPECT_TRUE(form.RindaTimer1->isActive());
    // The copies stay a blank apart as the row turns on, also when the window widens.
    form.shSkrRinda1->setFixedWidth(metrics.horizontalAdvance("ABC ABC ABC ABC ABC ABC"));
    // The wider label holds eight copies, 32 characters, and the turn goes on from where it was:
    // two, three, then four places, which is the start again.
    const QStringList next{"C ABC ABC ABC ABC ABC ABC ABC AB", " ABC ABC ABC ABC ABC ABC ABC ABC", "ABC ABC ABC ABC ABC ABC ABC ABC "};
    for (const QString& shown : next) {
        form.RindaTimer1Timer();
        EXPECT_EQ(form.shSkrRinda1->text(), shown);
    }
}

TEST_F(SecondScreen, NotShownWithSettingZeroYetTheSaleWritesIntoIt) {
    ASSERT_TRUE(startTill());
    // FormActivate creates the second screen even with the setting at zero; it is then only kept
    // hidden.
    w().FormActivate();
    ASSERT_TRUE(::KlientLielaisEkrans);
    EXPECT_FALSE(screen().isVisible());
    enter(kBread);
    enter("2*" + QString(kBread));
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(screen().PirkumuSaraksts->count(), 2);
    // The last line entered is the selected one.
    EXPECT_EQ(screen().PirkumuSaraksts->currentRow(), 1);
    EXPECT_EQ(screen().shCekaSumma->text(), w().shCekaSumma->text());
    EXPECT_EQ(screen().shSanemts->text(), w().shSanemts->text());
    EXPECT_EQ(screen().shIzdot->text(), w().shIzdot->text());
    // A payer typed at the till shows on the second screen as it is typed.
    w().shKlientaNosaukums->setText("SIA Pircējs");
    w().shAdrese->setText("Rīga, Brīvības iela 1");
    w().shRegNr->setText("LV40003000009");
    // The mirrors are found by the same object names as the till's own fields.
    for (const char* name : {"shKlientaNosaukums", "shAdrese", "shRegNr"}) {
        const QLineEdit* mirror = screen().findChild<QLineEdit*>(name);
        ASSERT_TRUE(mirror) << name;
        EXPECT_EQ(mirror->text(), w().findChild<QLineEdit*>(name)->text()) << name;
    }
}

class SecondScreenSetting : public SecondScreen, public ::testing::WithParamInterface<int> {};

TEST_P(SecondScreenSetting, PlacedRightOfTheMainScreen) {
    setupInteger("KlientLielaisEkrans", GetParam());
    setupInteger("KlScreenWidth", 1024);
    setupInteger("KlScreenHeight", 768);
    ASSERT_TRUE(startTill());
    w().FormActivate();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(screen().isVisible());
    // The second screen starts one pixel past the primary screen's width, at the top.
    EXPECT_EQ(screen().geometry().topLeft(), QPoint(primary.width() + 1, 0));
    if (GetParam() == 1) {
        // Setting 1 takes the primary screen's size; setting 2 takes the configured 1024×768 size
        // and 11-point fonts.
        EXPECT_EQ(screen().size(), primary.size());
    } else {
        EXPECT_EQ(screen().size(), QSize(1024, 768));
        EXPECT_EQ(screen().PirkumuSaraksts->font().pointSize(), 11);
        EXPECT_EQ(screen().lbHeader->font().pointSize(), 11);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SecondScreenSetting, ::testing::Values(1, 2));

}  // namespace
