#include "start_form.h"

#include "datumodelis.h"
#include "password_dlg.h"
#include "processes.h"
#include "settings.h"
#include "settings_store.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

QPointer<TStartForm> StartForm;

namespace {

constexpr int kWidth = 292;
constexpr int kHeight = 215;

int LineHeight(const QFont& font) { return qCeil(QFontMetricsF(font).height()); }

// A text of the splash at its place, one line of its font high. The form asks for Times New
// Roman, which each machine gives in a font of its own (Nimbus Roman where the URW fonts are),
// and a line of another font is higher or lower.
QLabel* SplashLine(QWidget* panel, const char* name, const QFont& font, const char* colour, int left, int top, int width) {
    auto* line = new QLabel(panel);
    line->setObjectName(name);
    line->setFont(font);
    line->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    line->setGeometry(left, top, width, LineHeight(font));
    return line;
}

QFont TimesNewRoman(int pixels) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

TStartForm::TStartForm(QWidget* owner) : QWidget(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
    setObjectName("StartForm");
    setFixedSize(kWidth, kHeight);
    setStyleSheet("TStartForm { background: silver; }");
    setFont(TimesNewRoman(16));

    MainPanel = new QFrame(this);
    MainPanel->setObjectName("MainPanel");
    MainPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MainPanel->setGeometry(rect());

    QFont banner = TimesNewRoman(35);
    banner.setBold(true);
    banner.setItalic(true);
    Label7 = SplashLine(MainPanel, "Label7", banner, "rgb(172,172,172)", 24, 108, 260);
    Label9 = SplashLine(MainPanel, "Label9", banner, "blue", 21, 108, 260);

    const QFont small = TimesNewRoman(13);
    lbVersion = SplashLine(MainPanel, "lbVersion", small, "grey", 24, 168, 260);
    // The progress line keeps its place at the bottom, 7 pixels above the edge.
    shProcess = SplashLine(MainPanel, "shProcess", small, "grey", 8, kHeight - 7 - LineHeight(small), 276);
    shProcess->setText("Process...");
}

void TStartForm::FormActivate() {
    if (activating_) return;  // the log-in's own modal loop re-activates the splash
    activating_ = true;
    EndOldProcesses(CurrentProcessControl());
    const auto& store = platform::SettingsStore::current();
    if (DatuModelis && store.keyExists(kSetupKey))
        DatuModelis->Kontrollenta2 = QString::fromStdString(store.readText(kSetupKey, "Kontrollenta2").value_or(""));
    const bool older = !DatuModelis || DatuModelis->Kontrollenta2.isEmpty();
    Label7->setText(older ? "Tillora 2001" : "Tillora 2013");
    Label9->setText(Label7->text());
    lbVersion->setText(older ? "Ver. 2.00 (vienas kases režīms)" : "Ver. 5.00 (ar elektronisko kontrollenti)");
    if (!PasswordDlg) {
        PasswordDlg = new TPasswordDlg(this);
        PasswordDlg->exec();
    }
    activating_ = false;
}

void TStartForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
