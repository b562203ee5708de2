/*
 * Wraps the voucher web-service library for the till. On first use the library is loaded, its six
 * functions found by name, and its message callback sent to the till's message boxes. Each method
 * then passes the account's three settings first and converts texts between QString and UTF-16.
 * When the library cannot load, every method returns empty. cancelAgain briefly collects messages
 * instead of showing them, to judge whether a refusal means the reference is already gone.
 */
#include "razevedu_client.h"

#include "razevedu.h"
#include "ui_services.h"

#include <memory>

struct RazeveduClient::Exports {
    platform::LoadedLibrary file;
    decltype(&::reserveVoucher) reserve = nullptr;
    decltype(&::cancelVoucherReservation) cancelReservation = nullptr;
    decltype(&::cancelTransaction) cancelTransaction = nullptr;
    decltype(&::buyReservedVoucher) buy = nullptr;
    decltype(&::getProductList) products = nullptr;
    decltype(&::releaseProductList) releaseProducts = nullptr;
};

namespace {

std::u16string wide(const QString& text) { return text.toStdU16String(); }

// Where the library's messages are kept instead of shown while a call's refusal is to be judged.
QStringList* withheld = nullptr;

// The library's messages: the service's error texts and the network's, each in a message box.
void showLibraryMessage(void*, const std::u16string& text) {
    const QString message = QString::fromStdU16String(text);
    if (withheld)
        withheld->append(message);
    else
        platform::ui::showMessage(message);
}

template <typename F>
bool resolve(const platform::LoadedLibrary& file, const char* name, F& target) {
    // The symbol's address is cast to the function-pointer type; a missing name leaves the target
    // null, and the lookup fails.
    target = reinterpret_cast<F>(file.symbol(name));
    return target != nullptr;
}

}  // namespace

RazeveduClient::RazeveduClient(QString clientId, QString password, QString userId)
    : clientId_(wide(clientId)), password_(wide(password)), userId_(wide(userId)) {}

const RazeveduClient::Exports* RazeveduClient::library() {
    // Loaded once and kept for the run, as a library linked at start would be.
    static std::unique_ptr<Exports> loaded;
    // Only a successful load is kept, so after a failure each later call tries again and shows the
    // error again.
    if (loaded) return loaded.get();
    auto e = std::make_unique<Exports>();
    decltype(&::setRazeveduMessageCallback) setCallback = nullptr;
    // The chain stops at the first missing piece, and the partly resolved library is dropped with
    // `e` on return.
    if (!e->file.load(kLibraryName) || !resolve(e->file, "reserveVoucher", e->reserve) ||
        !resolve(e->file, "cancelVoucherReservation", e->cancelReservation) ||
        !resolve(e->file, "cancelTransaction", e->cancelTransaction) || !resolve(e->file, "buyReservedVoucher", e->buy) ||
        !resolve(e->file, "getProductList", e->products) || !resolve(e->file, "releaseProductList", e->releaseProducts) ||
        !resolve(e->file, "setRazeveduMessageCallback", setCallback)) {
        platform::ui::showMessage("Nevarēju ielādēt ZUDEZO bibliotēku !!! " + QString::fromStdString(e->file.error()));
        return nullptr;
    }
    // The callback is set before the library is kept, so the first call's messages already reach
    // showLibraryMessage.
    setCallback(showLibraryMessage, nullptr);
    loaded = std::move(e);
    return loaded.get();
}

QString RazeveduClient::reserveVoucher(const QString& ean) {
    const Exports* e = library();
    return e ? QString::fromStdU16String(e->reserve(clientId_, password_, userId_, wide(ean))) : QString();
}

QString RazeveduClient::cancelVoucherReservation(const QString& reference) {
    const Exports* e = library();
    return e ? QString::fromStdU16String(e->cancelReservation(clientId_, password_, userId_, wide(reference))) : QString();
}

QString RazeveduClient::cancelTransaction(const QString& reference) {
    const Exports* e = library();
    return e ? QString::fromStdU16String(e->cancelTransaction(clientId_, password_, userId_, wide(reference))) : QString();
}

bool RazeveduClient::cancelAgain(const QString& reference, QString (RazeveduClient::*cancel)(const QString&)) {
    QStringList said;
    // During this one call the library's messages go to `said` rather than to message boxes.
    withheld = &said;
    const bool cancelled = !(this->*cancel)(reference).isEmpty();
    withheld = nullptr;
    // A refusal counts as gone only when it is the sole message and equals a prefix plus this
    // reference, e.g. "Already cancelled " + reference; "Unknown reference" does not count.
    const bool gone = said.size() == 1 && (said.front() == QString::fromUtf8(kRazeveduAlreadyCancelled) + reference ||
                                           said.front() == QString::fromUtf8(kRazeveduNoOpenReservation) + reference);
    // Messages that do not prove the reference gone are shown after the call, so none is lost.
    if (!gone)
        for (const QString& message : said) platform::ui::showMessage(message);
    return cancelled || gone;
}

QString RazeveduClient::buyReservedVoucher(const QString& reference, QString& receipt) {
    receipt.clear();
    const Exports* e = library();
    if (!e) return {};
    std::u16string code, serial, text;
    // Code and serial are not kept; the receipt text is passed on even when the purchase fails.
    const std::u16string result = e->buy(clientId_, password_, userId_, wide(reference), code, serial, text);
    receipt = QString::fromStdU16String(text);
    return QString::fromStdU16String(result);
}

QStringList RazeveduClient::productList() {
    const Exports* e = library();
    if (!e) return {};
    int count = 0;
    std::u16string* products = e->products(clientId_, password_, userId_, count);
    QStringList texts;
    // A null array is treated as empty, whatever the count says.
    for (int i = 0; products && i < count; ++i) texts << QString::fromStdU16String(products[i]);
    e->releaseProducts(products);
    return texts;
}
