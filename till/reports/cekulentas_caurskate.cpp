/*
 * Shows the receipt journal from the POS database for a date and time window and a filter, in a
 * grid fed by JournalModel. Any change to the window or the filter resets the model with a new
 * query. The model fetches rows in batches as the view or a search needs them, and Locate pulls
 * further batches until a row matches. A search by receipt number or article keeps its hits in
 * hits_, and "Turpināt meklēt" steps through them. The listing is printed with head texts that are
 * loaded when the dialog is built and saved when it is destroyed, and a receipt copy is printed
 * through the sale window.
 */
#include "cekulentas_caurskate.h"

#include "date_picker.h"
#include "datumodelis.h"
#include "posmain.h"
#include "radio_group.h"
#include "receipt_copy.h"
#include "report_fiscal_memory.h"
#include "regional.h"
#include "clock.h"
#include "ui_services.h"
#include "whole_columns.h"

#include "fmproc.h"
#include "printclass.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

// A QPointer, so it reads null once the dialog is deleted.
QPointer<TCekuLentasCaurskate> CekuLentasCaurskate;

namespace {

// The fourteen titles follow the columns of JournalModel::data in order, and columnCount reports
// the same fourteen.
const char* const kTitles[] = {"Čeka Nr.", "Datums", "Pirkuma laiks", "Klienta kods", "Artikuls", "Preces nosaukums",
                               "Cena", "Daudzums", "Atlaide", "Summa", "Saņemtā nauda", "Izdotā nauda",
                               "Klienta nosaukums", "Kasieris"};
constexpr int kFetchRows = 64;  // a screen of the grid and a little more

// A fixed number of decimals, e.g. fixed(2.5, 3) gives "2.500".
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The sale window as the copy sees it.
class CopyOnWindow : public ClosingHost {
public:
    explicit CopyOnWindow(TPOSMain& window) : window_(window) {}
    int PrintCekaRinda(const TCekaRinda& line) override
    {
        // The quantity printed is the line's quantity times its packing.
        return window_.PrintCekaRinda(line.Nodala, line.Nosaukums, line.Cena, line.Daudzums * line.Iepakojums,
                                      line.Atlaide, line.Artikuls, line.Mervieniba, false, 0);
    }
    // A copy prints no payer lines.
    QStringList MaksatajaRindas() override { return {}; }
    void AnuletCeku() override { window_.AnuletCeku(); }
    void SetStatusText(const QString& text) override { window_.StatusBar1->showMessage(text); }
    void ShowPazinojums(const QString& text) override { window_.ShowPazinojums(text); }

private:
    // Held by reference: the host lives only within btPrCekaKopijaClick, which the window
    // outlives.
    TPOSMain& window_;
};

}  // namespace

// ---------------------------------------------------------------- grid rows

void JournalModel::Reset(const QSqlDatabase& db, std::optional<QSqlQuery> query)
{
    beginResetModel();
    // The database is kept for ReadJournalLine to use while fetching.
    db_ = db;
    query_ = std::move(query);
    // With no query the model is empty and says it has nothing more to fetch.
    more_ = query_.has_value();
    // Nothing is fetched here; the first rows come with the first fetchMore.
    lines_.clear();
    endResetModel();
}

// The model is a flat table, so an item has no children.
int JournalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }
int JournalModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 14; }

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The row indexes only the lines fetched so far.
    const JournalLine& l = lines_[std::size_t(index.row())];
    switch (index.column()) {
    case 0: return l.ceka_nr;
    case 1: return QString::fromStdString(platform::shortDateText(l.datums.year(), l.datums.month(), l.datums.day()));
    case 2: return l.laiks;
    case 3: return l.kl_kods;
    case 4: return l.artikuls;
    case 5: return l.precnos;
    case 6: return fixed(l.cena, 3);
    case 7: return fixed(l.daudzums, 3);
    case 8: return l.atlaide;
    case 9: return fixed(l.SummaShow, 2);
    case 10: return fixed(l.sanemts, 2);
    case 11: return fixed(l.izdots, 2);
    case 12: return l.ShKlientaNosaukums;
    case 13: return l.kasieris;
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles within the fourteen columns have text.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 14) return {};
    return QString::fromUtf8(kTitles[section]);
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

void JournalModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !more_) return;
    std::vector<JournalLine> fetched;
    while (int(fetched.size()) < kFetchRows && (more_ = query_->next())) fetched.push_back(ReadJournalLine(db_, *query_));
    // No insert is signalled for an empty batch, which would otherwise give a last row before the
    // first.
    if (fetched.empty()) return;
    // New rows are numbered on from the current count: with 64 held and 22 fetched, rows 64 to 85.
    beginInsertRows({}, int(lines_.size()), int(lines_.size() + fetched.size()) - 1);
    lines_.insert(lines_.end(), fetched.begin(), fetched.end());
    endInsertRows();
}

// Gives the first matching row, fetching further batches as the scan reaches the end. With no
// match, every remaining row is fetched before it gives -1.
int JournalModel::Locate(const std::function<bool(const JournalLine&)>& test)
{
    for (std::size_t i = 0;; ++i) {
        if (i == lines_.size()) {
            if (!more_) return -1;
            fetchMore({});
            // A fetch that added nothing ends the scan.
            if (i == lines_.size()) return -1;
        }
        if (test(lines_[i])) return int(i);
    }
}

// Used before printing, so the report covers the whole window and not only the rows shown so far.
void JournalModel::FetchAll()
{
    while (more_) fetchMore({});
}

// ---------------------------------------------------------------- window

TCekuLentasCaurskate::TCekuLentasCaurskate(TPOSMain* owner) : QDialog(owner), main_(*owner)
{
    setObjectName("CekuLentasCaurskate");
    setWindowTitle("Čeku lentas caurskate");
    // Both dates open on today.
    const platform::LocalTime now = platform::localNow();
    const QDate today(now.year, now.month, now.day);
    auto* column = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    auto dateEdit = [&](const char* name) {
        auto* edit = NewDatePicker(this, today);
        edit->setObjectName(name);
        filters->addWidget(edit);
        return edit;
    };
    auto lineEdit = [&](const char* name, const char* label, QLayout* into) {
        if (label) into->addWidget(new QLabel(QString::fromUtf8(label), this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        into->addWidget(edit);
        return edit;
    };
    dtDatumsNo = dateEdit("dtDatumsNo");
    dtDatumsLidz = dateEdit("dtDatumsLidz");
    edTimeNo = lineEdit("edTimeNo", nullptr, filters);
    edTimeLidz = lineEdit("edTimeLidz", nullptr, filters);
    // The mask takes two digits, a colon and two digits, with an unfilled place shown as '_'.
    for (QLineEdit* time : {edTimeNo, edTimeLidz}) time->setInputMask("99:99;_");
    // The default time window covers the whole day.
    edTimeNo->setText("00:00");
    edTimeLidz->setText("23:59");
    shFiltrs = lineEdit("shFiltrs", "Atlasīt :", filters);
    shMeklet = lineEdit("shMeklet", "Meklēt :", filters);
    column->addLayout(filters);
    auto* search = new QHBoxLayout;
    rdMekletPec = new TRadioGroup("Meklēt pēc :", {"Čeka Nr", "Preces artikula/nosaukuma"}, 2, this);
    rdMekletPec->setObjectName("rdMekletPec");
    rdMekletPec->SetItemIndex(0);
    search->addWidget(rdMekletPec);
    edMeklet = lineEdit("edMeklet", "Meklēt :", search);
    spTurpinMekl = new QPushButton("Turpināt meklēt", this);
    spTurpinMekl->setObjectName("spTurpinMekl");
    // Enabled only once a search has found something.
    spTurpinMekl->setEnabled(false);
    search->addWidget(spTurpinMekl);
    column->addLayout(search);
    grdCeki = new QTableView(this);
    grdCeki->setObjectName("grdCeki");
    grdCeki->setModel(&CekuLenta);
    grdCeki->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCeki->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCeki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCeki->verticalHeader()->hide();
    grdCeki->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(grdCeki, 1);
    auto* heads = new QGroupBox("Teksts atskaites galvā", this);
    auto* headRows = new QVBoxLayout(heads);
    const std::vector<QString> stored = LoadJournalHeads();
    for (std::size_t i = 0; i < shHead.size(); ++i) {
        // Each head field opens with the text stored for its position.
        shHead[i] = new QLineEdit(stored[i], heads);
        shHead[i]->setObjectName(QString("shHead%1").arg(i + 1));
        headRows->addWidget(shHead[i]);
    }
    column->addWidget(heads);
    auto* buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton("Drukāt", this);
    btPrCekaKopija = new QPushButton("Čeka kopija", this);
    BitBtn1 = new QPushButton("Aizvērt", this);
    BitBtn2->setObjectName("BitBtn2");
    btPrCekaKopija->setObjectName("btPrCekaKopija");
    BitBtn1->setObjectName("BitBtn1");
    for (QPushButton* button : {BitBtn2, btPrCekaKopija, BitBtn1}) buttons->addWidget(button);
    column->addLayout(buttons);

    // Dates and times refresh the grid on every change, but the filter only once its editing is
    // finished.
    connect(dtDatumsNo, &QDateEdit::dateChanged, this, &TCekuLentasCaurskate::RefreshCekuLenta);
    connect(dtDatumsLidz, &QDateEdit::dateChanged, this, &TCekuLentasCaurskate::RefreshCekuLenta);
    connect(edTimeNo, &QLineEdit::textChanged, this, &TCekuLentasCaurskate::RefreshCekuLenta);
    connect(edTimeLidz, &QLineEdit::textChanged, this, &TCekuLentasCaurskate::RefreshCekuLenta);
    connect(shFiltrs, &QLineEdit::editingFinished, this, &TCekuLentasCaurskate::RefreshCekuLenta);
    connect(edMeklet, &QLineEdit::returnPressed, this, &TCekuLentasCaurskate::edMekletEnter);
    connect(spTurpinMekl, &QPushButton::clicked, this, &TCekuLentasCaurskate::spTurpinMeklClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TCekuLentasCaurskate::BitBtn2Click);
    connect(btPrCekaKopija, &QPushButton::clicked, this, &TCekuLentasCaurskate::btPrCekaKopijaClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Lets eventFilter see keys typed into shMeklet before the field takes them.
    shMeklet->installEventFilter(this);
    // The columns follow the rows as they are fetched.
    connect(&CekuLenta, &QAbstractItemModel::modelReset, this, [this] { ShowColumnsWhole(*grdCeki); });
    connect(&CekuLenta, &QAbstractItemModel::rowsInserted, this, [this] { ShowColumnsWhole(*grdCeki); });
    // Wide enough for a journal line's name, price, quantity and sum beside its receipt, date
    // and time, on a 1024 pixels wide screen.
    resize(std::max(sizeHint().width(), 960), sizeHint().height());
}

TCekuLentasCaurskate::~TCekuLentasCaurskate()
{
    std::vector<QString> heads;
    for (QLineEdit* head : shHead) heads.push_back(head->text());
    // The heads are saved as they stand when the dialog is destroyed, to open with them next time.
    SaveJournalHeads(heads);
}

JournalWindow TCekuLentasCaurskate::Window() const
{
    // The filter is trimmed, so surrounding spaces select the same rows.
    return {dtDatumsNo->date(), dtDatumsLidz->date(), edTimeNo->text(), edTimeLidz->text(), shFiltrs->text().trimmed()};
}

void TCekuLentasCaurskate::RefreshCekuLenta()
{
    const QSqlDatabase db = DatuModelis->POS_DB();
    try {
        // The new query replaces the old rows, and the reset signal refits the columns.
        CekuLenta.Reset(db, OpenJournal(db, Window()));
        // The first rows at once: a window about to show takes their width before it is placed.
        CekuLenta.fetchMore({});
    } catch (const JournalError& error) {
        // On a query error the grid is emptied and no further rows are fetched.
        CekuLenta.Reset(db, std::nullopt);
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
}

void TCekuLentasCaurskate::showEvent(QShowEvent* event)
{
    // Runs on every show, so reopening the dialog shows the journal as it is now.
    RefreshCekuLenta();
    QDialog::showEvent(event);
}

void TCekuLentasCaurskate::LocateIsn(int isn)
{
    // May fetch further rows until the line with this isn is reached.
    const int row = CekuLenta.Locate([isn](const JournalLine& line) { return line.isn == isn; });
    if (row >= 0) grdCeki->selectRow(row);
}

bool TCekuLentasCaurskate::eventFilter(QObject* watched, QEvent* event)
{
    // Quick positioning: the first row whose receipt number begins with what is typed so far.
    if (watched == shMeklet && event->type() == QEvent::KeyPress) {
        // The field's text does not yet hold the key being pressed, so the key's text is added to
        // it.
        const QString typed = shMeklet->text() + static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty()) {
            const int row = CekuLenta.Locate(
                [&typed](const JournalLine& line) { return QString::number(line.ceka_nr).startsWith(typed); });
            if (row >= 0) grdCeki->selectRow(row);
        }
    }
    // The key goes on to the field in every case.
    return QDialog::eventFilter(watched, event);
}

void TCekuLentasCaurskate::edMekletEnter()
{
    try {
        // The first choice of the radio group searches by receipt number.
        const auto by = rdMekletPec->ItemIndex() == 0 ? SearchBy::Receipt : SearchBy::ArticleOrName;
        // Only a search with a first hit enables continuing and selects that hit.
        if (const auto first = hits_.Start(SearchJournal(DatuModelis->POS_DB(), Window(), by, edMeklet->text()))) {
            spTurpinMekl->setEnabled(true);
            LocateIsn(*first);
        }
    } catch (const JournalError& error) {
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
}

void TCekuLentasCaurskate::spTurpinMeklClick()
{
    bool usedUp = false;
    // An isn of 0 means no further hit; usedUp reports that the hits are used up.
    const int isn = hits_.Next(usedUp);
    if (isn != 0) {
        LocateIsn(isn);
        // Focus moves to the grid so the found row shows selected.
        grdCeki->setFocus();
    }
    if (usedUp) spTurpinMekl->setEnabled(false);
}

void TCekuLentasCaurskate::BitBtn2Click()
{
    CekuLenta.FetchAll();
    std::vector<QString> heads;
    for (QLineEdit* head : shHead) heads.push_back(head->text());
    // The heads are taken from the fields as they are now, including edits not yet saved.
    platform::report::preview(BuildCekuLenta(CekuLenta.Lines(), heads, JournalPrintTitle(Window())));
}

void TCekuLentasCaurskate::btPrCekaKopijaClick()
{
    JournalCopyRequest request;
    const QModelIndex current = grdCeki->currentIndex();
    // With no current row the request keeps its default receipt number and date.
    if (current.isValid()) {
        const JournalLine& line = CekuLenta.Lines()[std::size_t(current.row())];
        request.cekaNr = line.ceka_nr;
        request.datums = line.datums;
    }
    // The copy takes the sale window's line count, payment kinds, current kind, prepaid department
    // and cashier.
    request.RinduSkaits = main_.RinduSkaits;
    request.kinds = main_.ApmaksasVeidi;
    request.currentKindText = main_.cmbApmaksasVeids->currentText();
    request.PrepaidNodala = main_.PrepaidNodala;
    request.Kasieris = main_.Kasieris;
    CopyOnWindow host(main_);
    // A fiscal-memory view for this copy only, over the sale window's FMProc.
    ReportFiscalMemory fm(*main_.FMProc);
    try {
        PrintJournalReceiptCopy(DatuModelis->POS_DB(), *main_.PrintClass, fm, host, request);
    } catch (const platform::ui::ProgramEnded&) {
        throw;
    } catch (const std::runtime_error& error) {
        // Any other error is shown to the cashier, and the dialog stays open.
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
}
