// A till that records what the command-file interpreter asks of it, for tests of parsing and
// sequencing only (the real window is driven end to end elsewhere).
#pragma once

#include "command_file_till.h"

#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace command_file_test {

using command_file::CustomerField;
using command_file::PaymentKindTotal;

class FakeTill : public command_file::CommandFileTill {
public:
    // Every call as a readable line, in order.
    QStringList calls;
    std::unique_ptr<QStringList> reply;

    int lines = 0;
    int mode = 0;
    QStringList entered;  // every item text that put a line on a receipt, in order
    // Whether an item text (not a payment, not "--") puts its line on the receipt; false: the item
    // entry refuses it. A payment that stores its receipt leaves none open.
    bool takesLines = true;
    bool cardRefused = false;
    // Whether a payment text stores its receipt (a new stored number); false: it is left open or
    // annulled.
    bool paymentStores = true;
    int lastStored = 0;
    QString leftToPay;
    QString linesFixed;  // the till's words while its open receipt's lines are fixed
    bool closingPending = false;
    bool dayClosed = false;  // a Z report closes its day (before zResult says how it ended)
    QMap<QString, QString> records;      // fiscal records; a missing one cannot be read
    std::map<int, PaymentKindTotal> kinds;  // payment kinds; missing ones read as empty
    QList<int> unreadableKinds;
    std::optional<std::int64_t> drawerCash = 0;  // the till's balance; none: a counter unreadable
    int cashInOutResult = 1;  // done
    std::function<int()> onCashInOut;  // when set, runs inside CashInOut and gives its result
    bool pendingFinishes = true;  // false: a receipt cut short cannot be finished
    bool storeHeld = false;       // the last fiscal-memory call found the store held
    int zResult = 1;
    HeldRights rights{true, true, true, true};  // the cashier at work
    QSqlDatabase db;
    // Runs inside EnterItemText, as the item entry would (raising messages, throwing).
    std::function<void(const QString&)> onEntry;
    // Runs inside ZReport (closing the day, ending the program).
    std::function<void()> onZReport;

    QStringList& StartReply() override {
        if (!reply) reply = std::make_unique<QStringList>();
        reply->clear();
        return *reply;
    }
    void ShowPazinojums(const QString& text) override {
        calls << "message " + text;
        if (reply) reply->append(text);
    }
    bool ReceiptClosingPending() const override { return closingPending; }
    bool ZReportClosedDay() const override { return dayClosed; }
    QString RightRefused(CashierRight right) const override { return RightRefusal(rights, right); }
    int RinduSkaits() const override { return lines; }
    int SaleMode() const override { return mode; }
    // The item texts entered last, one a line of the receipt ("?" for a line a test put on it).
    QStringList OpenReceiptRows() const override {
        QStringList rows = entered.mid(std::max<qsizetype>(0, entered.size() - lines));
        while (rows.size() < lines) rows.prepend(QStringLiteral("?"));
        return rows;
    }
    void StartReceiptMode(int m) override {
        calls << QStringLiteral("mode %1").arg(m);
        mode = m;
    }
    QString LinesFixed() const override { return linesFixed; }
    bool EnterItemText(const QString& text) override {
        calls << "enter " + text;
        if (onEntry) onEntry(text);
        if (text.startsWith(u'/')) {
            if (paymentStores) {
                ++lastStored;
                lines = 0;
            }
        } else if (text != QStringLiteral("--") && takesLines) {
            ++lines;
            entered << text;
            return true;
        }
        return false;
    }
    void SetDiscountText(const QString& text) override { calls << "discount " + text; }
    void SetCustomerField(CustomerField field, const QString& text) override {
        calls << QStringLiteral("customer %1 %2").arg(int(field)).arg(text);
    }
    void SelectPaymentKind(int index) override { calls << QStringLiteral("kind %1").arg(index); }
    bool CardPaymentRefused() const override { return cardRefused; }
    int LastStoredReceipt() const override { return lastStored; }
    QString ReturnLeftToPay() const override { return leftToPay; }
    QSqlDatabase PosDb() override { return db; }
    void ShowOnDisplay(const QString& l1, const QString& l2) override { calls << "display [" + l1 + "][" + l2 + "]"; }
    void ClearDisplay() override { calls << "display clear"; }
    void ShowDisplayIdle() override { calls << "display idle"; }
    void OpenDrawer() override { calls << "drawer"; }
    bool ReadFiscalRecord(const QString& name, QString& text) override {
        if (!records.contains(name)) return false;
        text = records.value(name);
        return true;
    }
    bool FiscalStoreHeld() const override { return storeHeld; }
    bool FinishPendingReceipt() override {
        calls << "finish pending";
        return pendingFinishes;
    }
    std::optional<PaymentKindTotal> ReadPaymentKind(int n) override {
        if (unreadableKinds.contains(n)) return std::nullopt;
        const auto it = kinds.find(n);
        return it == kinds.end() ? PaymentKindTotal{false, "", 0} : it->second;
    }
    std::optional<std::int64_t> DrawerCash() override { return drawerCash; }
    int CashInOut(const QString& in, const QString& out) override {
        calls << "cash [" + in + "][" + out + "]";
        return onCashInOut ? onCashInOut() : cashInOutResult;
    }
    void PrintLastReceiptCopy() override { calls << "copy"; }
    bool XReport() override {
        calls << "x report";
        return true;
    }
    int ZReport() override {
        calls << "z report";
        if (onZReport) onZReport();
        return zResult;
    }

    // A fresh day: every counter record present and zero.
    void FreshDay() {
        records["ATLNOIEPR"] = "         0";
        records["NOD_D_SUM"] = QString(240, u'0');
        records["IELIKTS"] = "   000000000";
        records["IZNEMTS"] = "   000000000";
        records["BANKA_SUM"] = "0";
        records["BANKA_ATGR"] = "0";
        records["ATGRTARA"] = "   000000000";
    }
};

}  // namespace command_file_test
