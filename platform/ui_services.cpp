#include "ui_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::ui {
namespace {

std::mutex handlerMutex;
MessageHandler& handler() {
    static MessageHandler installed;
    return installed;
}
FileHandler& fileHandler() {
    static FileHandler installed;
    return installed;
}
std::atomic<bool> endThrows{false};

struct UnattendedRoute {
    std::function<void(const QString&)> deliver;
    std::function<void()> beforeEnd;
};
// The live unattended scopes, innermost last. Message boxes and program ends happen on the main
// thread; the handler mutex guards this too.
std::vector<UnattendedRoute>& routes() {
    static std::vector<UnattendedRoute> live;
    return live;
}

// A screen that nobody can look at: without a window system, or on Qt's platforms that draw
// into memory only.
bool noScreen() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

int boxAnswer(const MessageRequest& r) {
    if (noScreen()) {
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
        std::fflush(stderr);
        return defaultAnswer(r.buttons);
    }
    switch (messageBox(r)->exec()) {
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Cancel: return Cancel;
    default: return Ok;
    }
}

// Qt wraps a box's text at about half the screen's width and lets the box grow downwards past the
// screen; a text too long for the screen's height at that width is wrapped wider, as wide as Qt
// lets a box be on this screen.
void fitToScreen(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen();
    if (!label || !screen) return;
    const QRect room = screen->availableGeometry();
    const QFontMetrics metrics(label->font());
    const auto heightAt = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, label->text()).height();
    };
    // The buttons, the margins and the frame take the rest of the height; the icon and the margins
    // the rest of the width.
    const int tallest = room.height() * 3 / 4;
    const int widestBox = room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000);
    const int widest = widestBox - 120;
    int width = std::min(room.width() / 2, 500);
    if (heightAt(width) <= tallest) return;
    while (width < widest && heightAt(width) > tallest) width = std::min(widest, width + 50);
    label->setMinimumWidth(width);
}

// "Caption|*.A;*.B|Other|*.C" as Qt writes it: "Caption (*.A *.B);;Other (*.C)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

}  // namespace

bool useLatvianQtTexts() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Latvian, QLocale::Latvia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

std::optional<QString> openFileName(const FileRequest& request) {
    FileHandler current;
    {
        std::lock_guard lock(handlerMutex);
        current = fileHandler();
    }
    if (current) return current(request);
    if (noScreen()) return std::nullopt;
    const QString chosen = QFileDialog::getOpenFileName(nullptr, request.title, request.start, qtFilter(request.filter));
    if (chosen.isEmpty()) return std::nullopt;
    return QFileInfo(chosen).absoluteFilePath();
}

void setFileHandler(FileHandler h) {
    std::lock_guard lock(handlerMutex);
    fileHandler() = std::move(h);
}

std::unique_ptr<QMessageBox> messageBox(const MessageRequest& r) {
    auto box = std::make_unique<QMessageBox>();
    box->setText(r.text);
    // Given no title, the window system puts the program's name there; a blank shows none.
    box->setWindowTitle(r.caption.isEmpty() ? QStringLiteral(" ") : r.caption);
    switch (r.icon) {
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Warning: box->setIcon(QMessageBox::Warning); break;
    case Icon::Error: box->setIcon(QMessageBox::Critical); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    switch (r.buttons) {
    case Buttons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    fitToScreen(*box);
    return box;
}

int defaultAnswer(Buttons buttons) { return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Yes : Ok; }

int showMessage(const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    MessageRequest request{text, caption, buttons, icon};
    MessageHandler current;
    std::function<void(const QString&)> deliver;
    {
        std::lock_guard lock(handlerMutex);
        current = handler();
        if (!routes().empty()) deliver = routes().back().deliver;
    }
    if (deliver) {
        deliver(text);
        return defaultAnswer(buttons);
    }
    return current ? current(request) : boxAnswer(request);
}

UnattendedScope::UnattendedScope(std::function<void(const QString&)> deliver, std::function<void()> beforeEnd) {
    std::lock_guard lock(handlerMutex);
    routes().push_back({std::move(deliver), std::move(beforeEnd)});
}

UnattendedScope::~UnattendedScope() {
    std::lock_guard lock(handlerMutex);
    routes().pop_back();
}

bool unattended() {
    std::lock_guard lock(handlerMutex);
    return !routes().empty();
}

void setMessageHandler(MessageHandler h) {
    std::lock_guard lock(handlerMutex);
    handler() = std::move(h);
}

void endProgram(int exitCode) {
    std::function<void()> beforeEnd;
    {
        std::lock_guard lock(handlerMutex);
        if (!routes().empty()) beforeEnd = routes().back().beforeEnd;
    }
    if (beforeEnd) beforeEnd();
    if (endThrows) throw ProgramEnded(exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setEndProgramThrows(bool throws) { endThrows = throws; }

}  // namespace platform::ui
