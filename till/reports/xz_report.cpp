#include "xz_report.h"

#include "clock.h"
#include "closing_steps.h"
#include "fmproc.h"
#include "printclass.h"
#include "ui_services.h"
#include "z_row.h"

#include <exception>

namespace {

const QString kReportTag = QStringLiteral("PrintXZAtskaite");

void printLines(TPrintClass& print, const std::vector<ReportLine>& lines)
{
    // A line the printer refuses is not fatal: the kept file and the journal hold the report.
    for (const ReportLine& line : lines) {
        switch (line.route) {
        case LineRoute::BothStations:
            print.DrukaUzAbam(line.text, 1);
            break;
        case LineRoute::EmptyLine:
            print.DrukaTuksasRindasUzAbam(1);
            break;
        case LineRoute::FinalFeed:
            print.DrukaUzCeka(line.text, true, 2);
            break;
        }
    }
}

}  // namespace

QString PendingReceiptRefusal(int number)
{
    return QStringLiteral("Pārtrauktais čeks%1 vēl nav pabeigts, atskaiti un naudas operāciju veikt nevar !!!")
        .arg(number > 0 ? QStringLiteral(" Nr ") + QString::number(number) : QString());
}

int PrintXZAtskaite(int kind, const XZReportJob& job, ReportFiscalMemory& fm, TPrintClass& print, ReportWindow& window)
{
    if (job.RinduSkaits != 0) {
        window.ShowPazinojums(kReportOpenReceiptMessage);
        return kReportDone;
    }
    const DayCloseBooks books{job.posDb, [&window](const QString& code) { return window.GetValutasKurss(code); },
                              [&window](const QString& text) { window.ShowPazinojums(text); }};
    // A day close cut short (here or in an earlier run) is finished before anything is read.
    if (RecoverDayClose(fm, books) == DayCloseRecovery::Failed)
        return kReportFatal;
    // The store is this till's from before the counters are read until the report's number is
    // recorded: a number once printed is never left unrecorded because another program (the
    // set-up program's save) took the store in between. That program waits meanwhile.
    TFMProc& store = fm.fmProc();
    if (!store.FMWhileStoreBusy([&] { return fm.beginTransaction(kReportTag); }))
        return kReportFatal;
    // Gives the store back however the report ends short of its commit.
    struct Held {
        ReportFiscalMemory& fm;
        bool ended = false;
        ~Held()
        {
            if (!ended)
                fm.rollbackTransaction(kReportTag);
        }
    } held{fm};
    print.AtverNaudasLadi();

    DayCounters counters;
    if (!ReadDayCounters(fm, kind == kXReport, counters))
        return kReportFatal;
    const platform::LocalTime now = platform::localNow();
    XZLayoutSettings settings;
    settings.CekaValutaKods = job.CekaValutaKods;
    settings.KasierisFullName = job.KasierisFullName;
    settings.dateText = SystemDateText(now);
    settings.timeText = SystemTimeText(now);
    settings.valutasKurss = books.valutasKurss;
    XZReport report = BuildXZReport(kind, counters, settings);
    printLines(print, report.lines);

    if (kind == kXReport) {
        if (!fm.write(QStringLiteral("X_REPORTNR"), QString::number(report.number + 1).rightJustified(11, u' ')))
            return kReportFatal;
        held.ended = true;
        if (!fm.commitTransaction(kReportTag)) {
            fm.rollbackTransaction(kReportTag);
            return kReportFatal;
        }
        SaveReportFile(QString::fromLatin1(kLastXReportFile), report.texts());
        PrintNextHeader(print, window);
        return kReportDone;
    }

    // The day's journal file is closed now; its check value goes into the day-close record.
    try {
        report.dayClose.check = print.GetKontrollentasCRC(1);
    } catch (const std::exception& error) {
        // Nothing has been written: the day stays open and the report can be run again.
        window.ShowPazinojums(QString::fromStdString(error.what()));
        return kReportDone;
    }
    held.ended = true;
    if (!CloseDay(fm, report.dayClose, report.nextOpening))
        return kReportFatal;
    print.GetKontrollentasCRC(2);
    // The close is finished now, before the till takes anything more: the Z row stored and the
    // counters zeroed, or, when the record never reached the write-once memory, the day left open.
    switch (RecoverDayClose(fm, books)) {
    case DayCloseRecovery::Failed: return kReportDayUnfinished;
    case DayCloseRecovery::Undone: return kReportFatal;
    case DayCloseRecovery::NoneOpen:
    case DayCloseRecovery::Finished: break;
    }
    ReachClosingStep("day-closed");
    window.DayClosed();
    SaveReportFile(QString::fromLatin1(kLastZReportFile), report.texts());
    PrintNextHeader(print, window);
    return kReportDone;
}

void Xatskaite(const XZReportJob& job, ReportFiscalMemory& fm, TPrintClass& print, ReportWindow& window)
{
    if (job.RinduSkaits != 0) {
        window.ShowPazinojums(kMenuOpenReceiptMessage);
        return;
    }
    print.ClearDispleju();
    if (PrintXZAtskaite(kXReport, job, fm, print, window) < 0) {
        window.ShowPazinojums(kXFatalMessage);
        platform::ui::endProgram(1);
    }
    print.PrintDemoUzDispleja();
}

bool Zatskaite(const XZReportJob& job, ReportFiscalMemory& fm, TPrintClass& print, ReportWindow& window,
               const std::function<void()>& terminalDayEnd)
{
    if (job.RinduSkaits != 0) {
        window.ShowPazinojums(kMenuOpenReceiptMessage);
        return false;
    }
    if (platform::ui::showMessage(kZQuestion, {}, platform::ui::Buttons::YesNo, platform::ui::Icon::Question) !=
        platform::ui::Yes)
        return false;
    print.ClearDispleju();
    if (PrintXZAtskaite(kZReport, job, fm, print, window) < 0) {
        window.ShowPazinojums(kZFatalMessage);
        platform::ui::endProgram(1);
    }
    print.PrintDemoUzDispleja();
    if (terminalDayEnd)
        terminalDayEnd();
    return true;
}
