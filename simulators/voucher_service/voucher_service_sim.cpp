/*
 * Runs the voucher service's other side as a libmicrohttpd server on loopback. The library's
 * callbacks in RequestHandler gather each request's target and body per connection, then pass them
 * to answer. answer records the request, holds it while the fault switches say so, and sends GET
 * "?wsdl" to description and SOAP POSTs to answerSoap. answerSoap keeps the reservation, purchase
 * and cancellation state. All state is guarded by mutex_, and faultsChanged_ wakes held requests
 * when setFaults or stop changes what holds them.
 */
#include "voucher_service_sim.h"

#include "razevedu.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sim {
namespace {

// The only path answered; any other path gets 404, and the description names this path under
// baseUrl unless describedEndpoint replaces it.
constexpr const char* kEndpointPath = "/extclientproxy/client";

// Replaces the four characters that would break element text or a double-quoted attribute, e.g.
// "A&B" becomes "A&amp;B"; the apostrophe is left as it is.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Only the text is escaped, not the name, so callers pass fixed element names.
std::string element(const char* name, const std::string& text) { return std::string("<") + name + ">" + escape(text) + "</" + name + ">"; }

std::string envelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" +
           body + "</S:Body></S:Envelope>";
}

// Collects the leaf texts below the operation element by their element paths.
void collectFields(xmlNode* node, const std::string& path, std::map<std::string, std::string>& fields) {
    // Element children extend the path with "/"; a node without element children is a leaf whose
    // whole text is stored under its path. E.g.
    // <context><clientId>7</clientId></context><productId>x</productId> gives
    // "context/clientId"->"7" and "productId"->"x". The operation itself has an empty path, so it
    // is never stored, and a repeated path keeps the last text.
    bool hasElements = false;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        hasElements = true;
        const std::string name = reinterpret_cast<const char*>(child->name);
        collectFields(child, path.empty() ? name : path + "/" + name, fields);
    }
    if (!hasElements && !path.empty()) {
        xmlChar* content = xmlNodeGetContent(node);
        // A null content is stored as an empty text; the string is copied before xmlFree releases
        // it.
        fields[path] = content ? reinterpret_cast<char*>(content) : "";
        xmlFree(content);
    }
}

// The operation and its fields of a SOAP request; false when the body is no SOAP request.
bool parseSoapRequest(const std::string& body, VoucherServiceSim::Request& request) {
    // NONET keeps the parser off the network; NOERROR and NOWARNING keep libxml quiet, so a body
    // that is not XML just yields false.
    xmlDoc* doc = xmlReadMemory(body.data(), int(body.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    bool found = false;
    xmlNode* root = xmlDocGetRootElement(doc);
    // Body is matched by its local name, so any prefix is accepted and the root's own name is not
    // checked; the first element inside Body is taken as the operation, and found ends both loops.
    for (xmlNode* b = root ? root->children : nullptr; b && !found; b = b->next) {
        if (b->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(b->name), "Body") != 0) continue;
        for (xmlNode* op = b->children; op; op = op->next) {
            if (op->type != XML_ELEMENT_NODE) continue;
            request.operation = reinterpret_cast<const char*>(op->name);
            collectFields(op, "", request.fields);
            found = true;
            break;
        }
    }
    xmlFreeDoc(doc);
    return found;
}

// The per-connection state kept in libmicrohttpd's state pointer from the request's first callback
// until completed deletes it.
struct Upload {
    std::string body;
    std::string target;
};

// Rebuilds the query from the parsed arguments: "?" before the first, "&" before the rest, and
// "=value" only when a value is given. E.g. a=1 and b without a value give "?a=1&b".
MHD_Result collectArgument(void* target, MHD_ValueKind, const char* key, const char* value) {
    auto& text = *static_cast<std::string*>(target);
    text += text.empty() ? "?" : "&";
    text += key;
    if (value) text += std::string("=") + value;
    return MHD_YES;
}

}  // namespace

// A friend of VoucherServiceSim, so the static callbacks can reach its private answer.
class RequestHandler {
public:
    // libmicrohttpd calls this several times for one request: first with headers only, then once
    // per body chunk, and then with no data, when the reply is built.
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* uploadData, std::size_t* uploadSize, void** state) {
        auto& sim = *static_cast<VoucherServiceSim*>(self);
        // First call: keep the target with its rebuilt query; returning MHD_YES without a reply
        // asks for the body.
        if (!*state) {
            auto* upload = new Upload;
            upload->target = url;
            std::string query;
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectArgument, &query);
            upload->target += query;
            *state = upload;
            return MHD_YES;
        }
        auto* upload = static_cast<Upload*>(*state);
        // Marking the chunk as consumed by zeroing the size is what makes the library move on to
        // the next one.
        if (*uploadSize) {
            upload->body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        // This may block (silent, held or delayed); with a thread per connection only this
        // connection waits.
        const VoucherServiceSim::Reply reply = sim.answer(method, upload->target, upload->body);
        // The reply is a local value gone on return, so the buffer must be copied.
        MHD_Response* response = MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                                                 MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
        const MHD_Result result = MHD_queue_response(connection, reply.status, response);
        // The queued response keeps its own reference, so only this handle is dropped here.
        MHD_destroy_response(response);
        return result;
    }

    // Called by the library however the request ended, so the Upload is freed on aborted requests
    // too.
    static void completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Upload*>(*state);
        *state = nullptr;
    }
};

// Canned data: two suppliers with three priced products, and a receipt template whose {code} and
// {serial} are filled in for each purchase.
VoucherServiceSim::VoucherServiceSim()
    : suppliers_{{"Mobilais A", {{"4750000000001", "A-5", "Karte 5 EUR", "5.00"}, {"4750000000002", "A-10", "Karte 10 EUR", "10.00"}}},
                 {"Mobilais B", {{"4750000000003", "B-7", "Karte 7 EUR", "7.00"}}}},
      receiptText_("<img src=\"zudezo\">\nPriekšapmaksas karte\nKods: {code}\nSērija: {serial}\n<barcode digits=\"{code}\">\nPaldies!") {}

// Releases held requests and stops the daemon before the members its threads use are destroyed.
VoucherServiceSim::~VoucherServiceSim() { stop(); }

// Binds to loopback only. Port 0 lets the system choose, and the bound port is read back so that
// baseUrl names the real one. stopping_ is cleared so that requests are held again after a
// restart.
bool VoucherServiceSim::start(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG, 0, nullptr,
                               nullptr, &RequestHandler::handle, this, MHD_OPTION_SOCK_ADDR, &address,
                               MHD_OPTION_NOTIFY_COMPLETED, &RequestHandler::completed, nullptr, MHD_OPTION_END);
    if (!daemon_) return false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : port;
    return true;
}

// stopping_ is set under the lock before the notify, so that each waiting predicate sees it. A
// second call finds daemon_ null and only sets the flag again.
void VoucherServiceSim::stop() {
    {
        // A silent request lets go, so its connection's thread can end.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    faultsChanged_.notify_all();
    if (daemon_) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

// Before start, port_ is 0.
std::string VoucherServiceSim::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The notify makes held requests check the switches again, so clearing silent or heldOperation
// lets them go; a request's delay was read before it waited, so a new delayMs does not reach it.
void VoucherServiceSim::setFaults(const Faults& faults) {
    {
        std::lock_guard lock(mutex_);
        faults_ = faults;
    }
    faultsChanged_.notify_all();
}

// Open reservations are kept; a buy checks only reservations_, so a product no longer listed can
// still be bought by reference.
void VoucherServiceSim::setSuppliers(std::vector<Supplier> suppliers) {
    std::lock_guard lock(mutex_);
    suppliers_ = std::move(suppliers);
}

void VoucherServiceSim::setReceiptText(std::string text) {
    std::lock_guard lock(mutex_);
    receiptText_ = std::move(text);
}

std::vector<VoucherServiceSim::Request> VoucherServiceSim::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// operation is set whenever a POST body parses as SOAP, so a POST to a refused path is listed as
// well.
std::vector<VoucherServiceSim::Request> VoucherServiceSim::soapRequests() const {
    std::vector<Request> soap;
    for (Request& r : requests())
        if (!r.operation.empty()) soap.push_back(std::move(r));
    return soap;
}

// Counts every HTTP request taken, GETs and refused ones included.
std::size_t VoucherServiceSim::httpRequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Only the log is cleared; reservations, purchases and cancellations stay.
void VoucherServiceSim::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// reservations_ is ordered by key text ("R10" before "R2"), so the order comes from
// reservationOrder_, skipping references bought or cancelled since. E.g. R1 and R2 reserved and R1
// bought gives ["R2"].
std::vector<std::string> VoucherServiceSim::openReservations() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> open;
    for (const std::string& ref : reservationOrder_)
        if (reservations_.count(ref)) open.push_back(ref);
    return open;
}

std::vector<std::string> VoucherServiceSim::bought() const {
    std::lock_guard lock(mutex_);
    return bought_;
}

std::vector<std::string> VoucherServiceSim::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Called with mutex_ held; the id must be exactly "ean:" followed by a listed ean.
bool VoucherServiceSim::knownProduct(const std::string& productId) const {
    for (const Supplier& s : suppliers_)
        for (const Product& p : s.products)
            if (productId == "ean:" + p.ean) return true;
    return false;
}

// Called with mutex_ held, as it reads faults_; a minimal description whose only working content
// is the soap:address location.
std::string VoucherServiceSim::description() const {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
                       " xmlns:tns=\"") +
           kNamespace + "\" targetNamespace=\"" + kNamespace + "\" name=\"ERSClientInterfaceImplService\">" +
           "<portType name=\"ERSClientInterface\"/>"
           "<binding name=\"ERSClientInterfaceImplPortBinding\" type=\"tns:ERSClientInterface\">"
           "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\" style=\"document\"/></binding>"
           "<service name=\"ERSClientInterfaceImplService\">"
           "<port name=\"ERSClientInterfaceImplPort\" binding=\"tns:ERSClientInterfaceImplPortBinding\">"
           "<soap:address location=\"" +
           (faults_.describedEndpoint.empty() ? baseUrl() + kEndpointPath : faults_.describedEndpoint) +
           "\"/></port></service></definitions>";
}

// The request is logged before any hold, so held and silent requests already show in requests(); a
// failed parse leaves operation and fields empty.
VoucherServiceSim::Reply VoucherServiceSim::answer(const std::string& method, const std::string& target, const std::string& body) {
    Request request{method, target, body, {}, {}};
    if (method == "POST") parseSoapRequest(body, request);
    int delay;
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        delay = faults_.delayMs;
        // A request waits while silent is on or while its operation equals heldOperation (an empty
        // heldOperation matches nothing); stopping_ releases every one.
        faultsChanged_.wait(lock, [&] {
            const bool held = !faults_.heldOperation.empty() && faults_.heldOperation == request.operation;
            return (!faults_.silent && !held) || stopping_;
        });
    }
    // The delay is slept outside the lock, so other connections go on meanwhile.
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    std::lock_guard lock(mutex_);
    const std::string path = target.substr(0, target.find('?'));
    if (path != kEndpointPath) return {404, "text/plain", "not found"};
    if (method == "GET") {
        // Only the exact target "?wsdl" gets the description.
        if (target != std::string(kEndpointPath) + "?wsdl" || faults_.noDescription) return {404, "text/plain", "not found"};
        return {200, "text/xml; charset=utf-8", description()};
    }
    // A method other than GET or POST, or a POST without a SOAP operation, gets 400.
    if (method != "POST" || request.operation.empty()) return {400, "text/plain", "not a SOAP request"};
    return answerSoap(request);
}

VoucherServiceSim::Reply VoucherServiceSim::answerSoap(Request& request) {
    // The three whole-reply faults are checked in this order, change no state, and win over every
    // other switch.
    if (faults_.http500) return {500, "text/html", "<html><body>Internal Server Error</body></html>"};
    if (faults_.soapFault)
        return {500, "text/xml; charset=utf-8",
                envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>Voucher backend unavailable</faultstring></S:Fault>")};
    if (faults_.malformedXml) return {200, "text/xml; charset=utf-8", "<S:Envelope><S:Body><ns2:broken"};

    const std::string& op = request.operation;
    // An errorText entry for the operation makes it fail with that text: no state changes and no
    // reference, but resultCode still comes from faults_.
    const auto error = faults_.errorText.find(op);
    const bool success = error == faults_.errorText.end();
    std::string reference;
    std::string payload;
    // An unknown product answers resultCode 2 whatever faults_.resultCode is, and without a
    // reference.
    if (success && op == "reserveVoucher" && !knownProduct(request.fields["productId"])) {
        return {200, "text/xml; charset=utf-8",
                envelope(std::string("<ns2:reserveVoucherResponse xmlns:ns2=\"") + kNamespace + "\"><return>" +
                         element("errorDescription", "Unknown product " + request.fields["productId"]) +
                         "<resultCode>2</resultCode></return></ns2:reserveVoucherResponse>")};
    } else if (success && op == "reserveVoucher") {
        // R, P and X references share one counter: reserve, reserve, getProductList give R1, R2,
        // P3.
        reference = "R" + std::to_string(nextReference_++);
        reservations_[reference] = request.fields["productId"];
        reservationOrder_.push_back(reference);
    } else if (success && op == "buyReservedVoucher") {
        reference = request.fields["ersReference"];
        // erase returns 0 for a reference that is not open (never made, bought or cancelled),
        // which answers resultCode 3.
        if (!reservations_.erase(reference))
            return {200, "text/xml; charset=utf-8",
                    envelope(std::string("<ns2:buyReservedVoucherResponse xmlns:ns2=\"") + kNamespace + "\"><return>" +
                             element("errorDescription", "Unknown reservation " + reference) + "<resultCode>3</resultCode></return></ns2:buyReservedVoucherResponse>")};
        bought_.push_back(reference);
        char code[32];
        // The code is "47500" followed by the purchase count padded to 8 digits, e.g. the third
        // purchase gives "4750000000003" and serial "S1003"; bought_ never shrinks, so codes are
        // not reused.
        std::snprintf(code, sizeof code, "47500%08zu", bought_.size());
        const std::string serial = "S" + std::to_string(1000 + bought_.size());
        std::string receipt = receiptText_;
        // Every occurrence is replaced; the values hold no braces, so the loop ends.
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{code}", code}, {"{serial}", serial}})
            for (std::size_t at; (at = receipt.find(mark)) != std::string::npos;) receipt.replace(at, mark.size(), value);
        payload = element("productEAN", "") + element("receipt", receipt) + "<voucher>" + element("code", code) +
                  "<expiryDate>2027-12-31T00:00:00Z</expiryDate>" + element("serial", serial) + "</voucher>";
        // The reply then carries "TR1" for R1, and the map lets a later cancelTransaction find it
        // under that reference alone.
        if (faults_.purchaseReference) {
            purchases_["T" + reference] = reference;
            reference = "T" + reference;
        }
    } else if (success && (op == "cancelVoucherReservation" || op == "cancelTransaction")) {
        reference = request.fields["ersReference"];
        // Nothing is cancelled twice, a reservation once bought is a purchase, no reservation, and
        // a reference it never issued is nothing it can cancel. A purchase answered with a
        // reference of its own is known by that one alone.
        const bool again = std::find(cancelled_.begin(), cancelled_.end(), reference) != cancelled_.end();
        // Example: R1 bought without purchaseReference, so cancelVoucherReservation R1 is refused
        // as no open reservation, while cancelTransaction R1 succeeds as "CR1". With
        // purchaseReference, "R1" is refused and "TR1" gives "CTR1". cancelTransaction of an open
        // reservation succeeds too.
        const bool byPurchase = purchases_.count(reference) > 0;
        const bool reservationBought = std::find(bought_.begin(), bought_.end(), reference) != bought_.end();
        const bool soldUnderItsOwn = reservationBought && std::any_of(purchases_.begin(), purchases_.end(), [&](const auto& p) {
                                         return p.second == reference;
                                     });
        const bool sold = byPurchase || (reservationBought && !soldUnderItsOwn);
        const bool issued = sold || soldUnderItsOwn || reservations_.count(reference) > 0;
        if (again || !issued || soldUnderItsOwn || (sold && op == "cancelVoucherReservation")) {
            // The reason text is followed directly by the reference, with resultCode 4.
            const char* why = again ? kRazeveduAlreadyCancelled : !issued ? kRazeveduUnknownReference : kRazeveduNoOpenReservation;
            return {200, "text/xml; charset=utf-8",
                    envelope("<ns2:" + op + "Response xmlns:ns2=\"" + kNamespace + "\"><return>" +
                             element("errorDescription", why + reference) + "<resultCode>4</resultCode></return></ns2:" + op +
                             "Response>")};
        }
        // For a purchase this erase does nothing; the purchase stays in bought_.
        reservations_.erase(reference);
        cancelled_.push_back(reference);
        reference = "C" + reference;
    } else if (success && op == "getProductList") {
        // A price left empty leaves the whole customerPrice out; the currency is always EUR.
        reference = "P" + std::to_string(nextReference_++);
        for (const Supplier& s : suppliers_) {
            payload += "<suppliers>" + element("name", s.name);
            for (const Product& p : s.products) {
                payload += "<products>";
                if (p.price) payload += "<customerPrice>" + element("currency", "EUR") + element("value", *p.price) + "</customerPrice>";
                payload += element("ean", p.ean) + element("name", p.name) + element("sku", p.sku) + "</products>";
            }
            payload += "</suppliers>";
        }
    } else if (success) {
        // Any other operation name succeeds with an X reference and no payload.
        reference = "X" + std::to_string(nextReference_++);
    }
    std::string head;
    // error is dereferenced only when the operation failed, so the iterator is valid there.
    if (!faults_.noErrorDescription) head += element("errorDescription", success ? faults_.successText : error->second);
    if (!reference.empty()) head += element("ersReference", reference);
    // resultCode comes from faults_ (0 by default), even for operations failed by errorText.
    head += "<resultCode>" + std::to_string(faults_.resultCode) + "</resultCode>";
    return {200, "text/xml; charset=utf-8",
            envelope("<ns2:" + op + "Response xmlns:ns2=\"" + kNamespace + "\"><return>" + head + payload + "</return></ns2:" + op +
                     "Response>")};
}

}  // namespace sim
