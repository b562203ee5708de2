// A Qt plugin the real till program's tests load into it (QT_QPA_GENERIC_PLUGINS, see
// real_till.h) as "tillorawindowreader:<file>": it writes what the till's windows show, every
// visible label, line edit and button row with a name (a row as its captions, "|" between them),
// into that file each time that changes, one a line as "<window's name>/<its name>", a tab and its
// text (line ends written "\n").
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace {

class WindowReader : public QObject {
public:
    explicit WindowReader(const QString& file) : file_(file) {
        connect(&poll_, &QTimer::timeout, this, &WindowReader::write);
        // Read on the till's own thread between its events, modal dialogs' included.
        poll_.start(50);
    }

private:
    // A button row's captions as they read, in the order laid out, "|" between them.
    static QString buttonTexts(const QDialogButtonBox& row) {
        QList<QAbstractButton*> shown = row.buttons();
        std::sort(shown.begin(), shown.end(), [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        QStringList texts;
        for (const QAbstractButton* button : shown) texts << QString(button->text()).remove(u'&');
        return texts.join(u'|');
    }

    void write() {
        QString shown;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName().isEmpty() || !widget->isVisible()) continue;
            QString text;
            if (const auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
            else if (const auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
            else if (const auto* buttons = qobject_cast<QDialogButtonBox*>(widget)) text = buttonTexts(*buttons);
            else continue;
            shown += widget->window()->objectName() + u'/' + widget->objectName() + u'\t' +
                     text.replace(u'\n', QStringLiteral("\\n")) + u'\n';
        }
        if (shown == written_) return;
        // Whole or not at all: the test reads it at any moment.
        QSaveFile file(file_);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(shown.toUtf8());
        if (file.commit()) written_ = shown;
    }

    const QString file_;
    QTimer poll_;
    QString written_;
};

}  // namespace

class WindowReaderPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_reader_plugin.json")

public:
    QObject* create(const QString& key, const QString& file) override {
        return key.compare(QStringLiteral("tillorawindowreader"), Qt::CaseInsensitive) == 0 && !file.isEmpty()
                   ? new WindowReader(file)
                   : nullptr;
    }
};

#include "window_reader_plugin.moc"
