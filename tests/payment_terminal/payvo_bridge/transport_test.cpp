// The bridge's lines and log: the serial send's answer rules on a bare pseudo-terminal, the
// TCP/IP send and receive against a loopback peer and the simulated terminal's connection faults,
// the settings, the address check, the request bytes and the log's size limit.
#include "bridge_fixture.h"
#include "bridge_log.h"
#include "ecr_wire.h"
#include "messages.h"
#include "serial_transport.h"
#include "tcp_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <termios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>

using namespace bridgetest;
using namespace payvo_bridge;
using sim::PaymentTerminalSim;

namespace {

// Copies the simulator's byte vector into a std::string byte for byte, so encoded frames compare
// directly with what the transports read and write.
std::string bytes(const sim::Bytes& b) { return std::string(b.begin(), b.end()); }


// Everything waiting on the pseudo-terminal's master side.
std::string drain(int master) {
    // Collects the answer across reads: the loop stops after 20 ms with nothing readable, so
    // "everything" means what arrives before a 20 ms quiet spell.
    std::string got;
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 20) > 0) {
        char chunk[512];
        // A zero or negative read (end of file or an error) also ends the loop, returning what was
        // gathered so far.
        const long n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, std::size_t(n));
    }
    return got;
}

// A loopback peer that accepts one connection and lets the test write and read raw bytes.
class RawPeer {
public:
    // The value-initialised address leaves the port at zero, so the kernel picks a free loopback
    // port, which getsockname then reports back into the same address.
    RawPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 2);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length);
        // The port comes back in network byte order and is converted before tests pass it to
        // TcpTransport as text.
        port_ = ntohs(a.sin_port);
    }
    // client_ stays -1 unless accept ran, so only a connection the test accepted is closed.
    ~RawPeer() {
        if (client_ >= 0) ::close(client_);
        ::close(listen_);
    }
    int port() const { return port_; }
    // Blocks until the transport connects, which is why openTo runs the transport's open on
    // another thread.
    void accept() { client_ = ::accept(listen_, nullptr, nullptr); }
    // MSG_NOSIGNAL makes a send to a closed connection fail with an error instead of raising
    // SIGPIPE, which would end the whole test process.
    void write(const std::string& b) { ::send(client_, b.data(), b.size(), MSG_NOSIGNAL); }
    // Reads until count bytes came.
    std::string read(std::size_t count) {
        // One byte per recv, so no byte past count is taken from the socket and left unseen; a
        // closed peer or an error returns fewer bytes than asked.
        std::string got;
        char c;
        while (got.size() < count && ::recv(client_, &c, 1, 0) == 1) got += c;
        return got;
    }

private:
    // The listening socket, bound in the constructor and closed in the destructor.
    int listen_ = -1;
    // The accepted connection, -1 until accept() runs.
    int client_ = -1;
    int port_ = 0;
};

class BridgeLineTest : public BridgeTest {
protected:
    // Opens the line to the peer; the pause after connecting passes at once on the stepped clock.
    bool openTo(RawPeer& peer, TcpTransport& line) {
        useSteppedClock();
        // open runs on its own thread while this thread blocks in peer.accept; get() then returns
        // open's result once both have finished.
        auto opened = std::async(std::launch::async, [&] { return line.open(); });
        peer.accept();
        return opened.get();
    }
};

}  // namespace

// Each case preloads the terminal's answer bytes, then checks the send's result and how many
// copies of the request went out: two NAKs then an ACK succeed after three writes, a third NAK or
// a stray byte after two NAKs gives kTooManyNaks, a DC byte fails at once, and bytes before an ACK
// are skipped.
TEST_F(BridgeLineTest, SerialSendAnswerRules) {
    const std::string request = bytes(sim::ecr::encode("A|2.2.5.1|4.4.12"));
    const struct {
        std::string answers;
        int result;
        int writes;
    } cases[] = {
        {"\x06", kTransportOk, 1},
        {"\x15\x15\x06", kTransportOk, 3},
        {"\x15\x15x", kTooManyNaks, 3},
        {"\x15\x15\x15", kTooManyNaks, 3},
        {"\x11", kUnexpectedDc, 1},
        {"\x15\x12", kUnexpectedDc, 2},
        {"zz\x06", kTransportOk, 1},
    };
    terminal.stop();  // the test plays the terminal on a bare pseudo-terminal
    for (const auto& c : cases) {
        // A new pseudo-terminal per case, linked under the ports directory as COM7, so no answer
        // bytes carry over into the next case.
        sim::PseudoTerminal line;
        ASSERT_TRUE(line.linkAs(portsDir(), "COM7"));
        SerialTransport serial("COM7", "9600");
        ASSERT_TRUE(serial.open());
        // The answers are written before the send, so they are already waiting when the send looks
        // for its reply.
        ASSERT_EQ(::write(line.masterFd(), c.answers.data(), c.answers.size()), long(c.answers.size()));
        // Takes any bytes read past the answer; these cases do not check it.
        std::string held;
        EXPECT_EQ(serial.send(request, held, 5), c.result) << sim::hex({c.answers.begin(), c.answers.end()});
        // For example the answers NAK, NAK, ACK expect the request three times over on the master
        // side.
        const std::string written = drain(line.masterFd());
        std::string expected;
        for (int i = 0; i < c.writes; ++i) expected += request;
        EXPECT_EQ(written, expected) << sim::hex({c.answers.begin(), c.answers.end()});
        serial.close();
    }
}

// A receive returns all it read but acknowledges only whole frames, and a later receive completes
// a partial frame carried in held.
TEST_F(BridgeLineTest, SerialReceiveAcknowledgesAndKeepsAnUnfinishedAnswer) {
    terminal.stop();
    sim::PseudoTerminal line;
    ASSERT_TRUE(line.linkAs(portsDir(), "COM7"));
    SerialTransport serial("COM7", "9600");
    ASSERT_TRUE(serial.open());
    const std::string first = bytes(sim::ecr::encode("2|GAIDIET|1"));
    const std::string second = bytes(sim::ecr::encode("2|SAZINA|1"));
    const std::string answer = bytes(sim::ecr::encode("IA|0|0|1|01|SEB"));
    // Two whole frames and the first 6 bytes of a third arrive together; the two ACKs that drain
    // then shows are one per whole frame, none for the fragment.
    const std::string arrived = first + second + answer.substr(0, 6);
    ::write(line.masterFd(), arrived.data(), arrived.size());
    std::string got, held;
    std::atomic<bool> cancel{false};
    ASSERT_EQ(serial.receive(got, held, 5, cancel), kTransportOk);
    EXPECT_EQ(got, arrived);
    EXPECT_EQ(drain(line.masterFd()), "\x06\x06");

    // The test puts the fragment into held as the caller would, then sends the rest; the receive
    // joins them and acknowledges the finished frame once.
    held = answer.substr(0, 6);
    const std::string rest = answer.substr(6);
    ::write(line.masterFd(), rest.data(), rest.size());
    ASSERT_EQ(serial.receive(got, held, 5, cancel), kTransportOk);
    EXPECT_EQ(got, answer);
    EXPECT_EQ(drain(line.masterFd()), "\x06");

    const std::string spoilt = bytes(sim::ecr::encodeWithBadCheck("5|000"));
    const std::string good = bytes(sim::ecr::encode("5|000"));
    ::write(line.masterFd(), spoilt.data(), spoilt.size());
    // Runs on another thread because the receive waits for the frame to be sent again while the
    // test must read the NAK and answer it.
    auto receiving = std::async(std::launch::async, [&] { return serial.receive(got, held, 5, cancel); });
    char nak = 0;
    while (::read(line.masterFd(), &nak, 1) != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(nak, 0x15);
    ::write(line.masterFd(), good.data(), good.size());
    ASSERT_EQ(receiving.get(), kTransportOk);
    EXPECT_EQ(got, good) << "the spoilt frame is not read with the one sent again";
}

// A bare number is prefixed (3 becomes COM3, with a warning), COM12 passes unchanged, and COM,
// LPT1 and 257 are refused and left as given.
TEST_F(BridgeLineTest, SerialPortNames) {
    const struct {
        std::string given;
        bool accepted;
        std::string name;
    } cases[] = {{"3", true, "COM3"}, {"COM12", true, "COM12"}, {"COM", false, "COM"}, {"LPT1", false, "LPT1"}, {"257", false, "257"}};
    // Taken by value so that checkSerialPortName can rewrite this copy in place, as the 3 to COM3
    // case shows.
    for (auto c : cases) {
        std::string name = c.given;
        EXPECT_EQ(checkSerialPortName(name), c.accepted) << c.given;
        EXPECT_EQ(name, c.name) << c.given;
    }
    EXPECT_TRUE(logged("Warning: changing serial port value from [3] to [COM3]"));
    EXPECT_TRUE(logged("Invalid length of serial port. Serial value: COM"));
    EXPECT_TRUE(logged("'LPT1' not valid serial port value!"));
}

TEST_F(BridgeLineTest, SettingsFromTheIniFile) {
    const struct {
        std::string ini;
        bool tcp;
        std::string speed;
        std::string address;
    } cases[] = {
        {"", false, "9600", "127.0.0.1"},
        {"[PayvoBridge]\nCONTYPE=TCPIP\nIPADDRESS=10.0.0.5\nPORT=2001\n", true, "9600", "10.0.0.5"},
        {"[PayvoBridge]\nCONTYPE=tcpip\nSERIALPORTSPEED=\n", false, "", "127.0.0.1"},
        {"[PayvoBridge]\nSERIALPORTSPEED=1152000000\nIPADDRESS=100.100.100.100.1000\n", false, "", ""},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of the statement, so the file is written out
        // before readBridgeSettings reads it.
        std::ofstream(dir() / "payvo.ini") << c.ini;
        const auto s = readBridgeSettings(dir());
        EXPECT_EQ(s.tcp, c.tcp) << c.ini;
        EXPECT_EQ(s.serialSpeed, c.speed) << c.ini;
        EXPECT_EQ(s.ipAddress, c.address) << c.ini;
    }
}

// The empty speed kept by the settings still opens the port: the test reads the simulator's slave
// side without taking it as controlling terminal and finds the output speed set to 9600.
TEST_F(BridgeLineTest, EmptySpeedOpensAt9600) {
    SerialTransport serial("COM1", "");
    ASSERT_TRUE(serial.open());
    termios t{};
    const int fd = ::open(terminal.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ::tcgetattr(fd, &t);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
}

TEST_F(BridgeLineTest, Ipv4AddressCheck) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {{"127.0.0.1", true},     {"255.255.255.255", true}, {"192.168.1.256", false}, {"10.0.0.1a", false},
                 {"10.0.0", false},       {"10.0.0.1.", false},      {"1.2.3.0001", false},    {"", false},
                 {"10..0.1", false},      {" 10.0.0.1", false},      {"0.0.0.0", true}};
    // Four decimal parts of 0 to 255 with nothing around them; 1.2.3.0001 is refused although its
    // last part's value is 1, as are empty parts, a trailing dot and a leading space.
    for (const auto& c : cases) EXPECT_EQ(isValidIpv4(c.address), c.valid) << c.address;
}

TEST_F(BridgeLineTest, RequestBytes) {
    // In these frames the top-up's prepaid code fills the ninth field, and the batch (type 9)
    // shows amount 0 despite 700, with its host ID in the tenth field and batch type in the
    // twelfth.
    auto sale = transaction(0, 1234);
    auto topUp = transaction(4, 500);
    topUp.PrePaidCode = 3;
    auto batch = transaction(9, 700);
    std::strcpy(batch.HostID, "02");
    batch.BatchType = 1;
    T_PayvoFunctionRequest function{2, 1, 3};
    const struct {
        std::string frame;
        std::string text;
    } cases[] = {
        {*authorisationRequest(sale), "1|0|1234|0|1|0|R1|978|||0||4.4.12"},
        {*authorisationRequest(topUp), "1|4|500|0|1|0|R1|978|3||0||4.4.12"},
        {*authorisationRequest(batch), "1|9|0|0|1|0|R1|978||02|0|1|4.4.12"},
        {cancelRequest(), "6"},
        {approvalRequest(true), "8|0"},
        {approvalRequest(false), "8|1"},
        {stateRequest(), "A|2.2.5.1|4.4.12"},
        {cardRemovalRequest(), "C"},
        {*loyaltyRequest("BONUS"), "IR|2|BONUS"},
        {functionRequest(function), "TR|2|1|3"},
        {*receiptDataRequest(sale), "10|R1|1|0||"},
    };
    // Each builder's bytes must equal the simulator's encoding of the expected text; the starred
    // builders return a value that can be empty.
    for (const auto& c : cases) EXPECT_EQ(c.frame, bytes(sim::ecr::encode(c.text))) << c.text;
    // A fixed captured frame (start byte, 6, 0x03, two check characters) pins the check
    // calculation, which agreement with the simulator's encoder alone would not.
    EXPECT_EQ(cancelRequest(), std::string("\x02" "6\x03" "<:")) << "the check characters of a captured cancel";

    auto spoilt = transaction(0, 100);
    // The 0x03 byte that closes every frame, put inside the transaction ID, makes
    // authorisationRequest refuse to build the request.
    std::strcpy(spoilt.TransactionID, "R\x03" "1");
    EXPECT_FALSE(authorisationRequest(spoilt));
}

// Each answer field goes into its own member of the report, cut within that member: fields 4 to
// 17 and 19 to 56, and the prepaid block after its tag.
TEST_F(BridgeLineTest, AuthorisationAnswerFillsEachFieldWithinItsMember) {
    // Longer than its member at the ends of each run of members, short elsewhere (the whole answer
    // fits the terminal's message buffer).
    const auto text = [](int n) {
        // Fields at both ends of each run of members, and the prepaid ones, get 212 characters,
        // more than any member holds; the rest get 8.
        const bool longer = n == 4 || n == 17 || n == 18 || n == 19 || n == 56 || n >= 59;
        return "F" + std::to_string(n) + std::string(longer ? 210 : 6, char('a' + n % 26));
    };
    // The three leading fields make field n of the loop the nth field of the answer; PREPAID and
    // NAME then take 57 and 58.
    std::string fields = "5|000|OK";
    for (int n = 4; n <= 56; ++n) fields += "|" + text(n);
    fields += "|PREPAID|NAME";
    for (int n = 59; n <= 64; ++n) fields += "|" + text(n);
    fields += "|DESC";
    auto report = std::make_unique<T_PayvoTransactionReport>();
    ASSERT_TRUE(readAuthorisationAnswer(bytes(sim::ecr::encode(fields)), *report));
    const struct {
        const char* member;
        const char* field;
        std::size_t size;
        int n;
    } cases[] = {
        {"CardName", report->CardName, 200, 4},           {"AppLabel", report->AppLabel, 200, 17},
        {"TransactionID", report->TransactionID, 200, 18}, {"TransactionDate", report->TransactionDate, 200, 19},
        {"Tag9F37", report->Tag9F37, 200, 42},             {"AltCurrAmount", report->AltCurrAmount, 200, 56},
        {"CardNumber", report->CardNumber, 200, 5},        {"MerchantID", report->MerchantID, 200, 20},
        {"PrePaidNominal", report->PrePaidNominal, 50, 59}, {"PrePaidExpirity", report->PrePaidExpirity, 50, 62},
        {"PrePaidSerial", report->PrePaidSerial, 50, 64},
    };
    // Each member keeps its field cut to size - 1 characters, leaving room for the terminating
    // NUL: CardName (200) holds the first 199 of the 212 characters of field 4, and CardNumber all
    // 8 of field 5.
    for (const auto& c : cases) EXPECT_EQ(std::string(c.field), text(c.n).substr(0, c.size - 1)) << c.member;
    EXPECT_STREQ(report->PrePaidName, "NAME");
    EXPECT_STREQ(report->PrePaidDescription, "DESC");
}

TEST_F(BridgeLineTest, TcpSendKeepsTheBytesAfterTheAcknowledgement) {
    RawPeer peer;
    TcpTransport line("127.0.0.1", std::to_string(peer.port()));
    ASSERT_TRUE(openTo(peer, line));
    const std::string answer = bytes(sim::ecr::encode("5|000|OK"));
    const std::string request = bytes(sim::ecr::encode("6"));
    std::string held;
    // The send blocks until its acknowledgement, so it runs on a thread while the test reads the
    // request and answers.
    auto sending = std::async(std::launch::async, [&] { return line.send(request, held, 5); });
    EXPECT_EQ(peer.read(request.size()), request);
    peer.write("\x06" + answer.substr(0, 4));
    ASSERT_EQ(sending.get(), kTransportOk);
    // The four answer bytes that came in the same read as the ACK are kept in held, not dropped.
    EXPECT_EQ(held, answer.substr(0, 4));

    // The rest of the answer plus the start of another message arrive together; the receive
    // returns exactly the finished answer and carries the extra bytes over in held.
    peer.write(answer.substr(4) + "\x02" "9");
    std::string got;
    std::atomic<bool> cancel{false};
    ASSERT_EQ(line.receive(got, held, 5, cancel), kTransportOk);
    EXPECT_EQ(got, answer);
    EXPECT_EQ(held, "\x02" "9") << "the start of the next message waits for the next receive";
    EXPECT_EQ(peer.read(1), "\x06");

    held.clear();
    sending = std::async(std::launch::async, [&] { return line.send(request, held, 5); });
    EXPECT_EQ(peer.read(request.size()), request);
    peer.write("\x06\x04");
    ASSERT_EQ(sending.get(), kTransportOk);
    EXPECT_EQ(held, "\x04") << "an EOT with the ACK is kept too";
    ASSERT_EQ(line.receive(got, held, 5, cancel), kTransportOk);
    EXPECT_EQ(got, "\x04");
}

// An EOT alone completes a receive, silence until the timeout gives kTcpFailure with kTimeout as
// the link code, a set cancel flag returns kCancelled at once and is cleared, and a third spoilt
// frame draws an EOT instead of a NAK.
TEST_F(BridgeLineTest, TcpReceiveResults) {
    RawPeer peer;
    TcpTransport line("127.0.0.1", std::to_string(peer.port()));
    ASSERT_TRUE(openTo(peer, line));
    std::string got, held;
    std::atomic<bool> cancel{false};

    peer.write("\x04");
    EXPECT_EQ(line.receive(got, held, 5, cancel), kTransportOk);
    EXPECT_EQ(got, "\x04");
    EXPECT_TRUE(logged("EOT received"));

    auto waiting = std::async(std::launch::async, [&] { return line.receive(got, held, 5, cancel); });
    // Proves the receive is still waiting on the stepped clock after 50 ms of real time.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Advancing the stepped clock by 5000 lets the receive's wait time out.
    stepped.advance(5000);
    EXPECT_EQ(waiting.get(), kTcpFailure);
    EXPECT_EQ(line.linkCode(kTcpFailure), kTimeout);
    EXPECT_TRUE(logged("Wait for packet timeout."));

    cancel = true;
    EXPECT_EQ(line.receive(got, held, 5, cancel), kCancelled);
    EXPECT_FALSE(cancel);

    const std::string bad = bytes(sim::ecr::encodeWithBadCheck("5|000"));
    peer.write(bad);
    waiting = std::async(std::launch::async, [&] { return line.receive(got, held, 5, cancel); });
    EXPECT_EQ(peer.read(1), "\x15");
    peer.write(bad);
    EXPECT_EQ(peer.read(1), "\x15");
    peer.write(bad);
    EXPECT_EQ(peer.read(1), "\x04") << "the third spoilt frame ends the receive";
    EXPECT_EQ(waiting.get(), kTcpFailure);
    EXPECT_EQ(line.linkCode(kTcpFailure), kTooManyNaks);
}

// The network may split a long answer into many pieces: the receive gathers them until the frame
// is whole, and acknowledges it.
TEST_F(BridgeLineTest, TcpReceiveGathersAFrameThatComesInManyPieces) {
    RawPeer peer;
    TcpTransport line("127.0.0.1", std::to_string(peer.port()));
    ASSERT_TRUE(openTo(peer, line));
    const std::string answer = bytes(sim::ecr::encode("5|000|APPROVED|" + std::string(300, 'A')));
    std::string got, held;
    std::atomic<bool> cancel{false};
    auto receiving = std::async(std::launch::async, [&] { return line.receive(got, held, 5, cancel); });
    // At most five pieces: for a 320-byte frame, piece is 65, the loop sends the pieces at 0, 65,
    // 130 and 195, and the 60 bytes from 260 go last.
    const std::size_t piece = answer.size() / 5 + 1;
    std::size_t sent = 0;
    for (; sent + piece < answer.size(); sent += piece) {
        peer.write(answer.substr(sent, piece));
        // The receive has taken the piece in once it logs what it holds.
        const std::string holding = "RECEIVED: " + printable(answer.substr(0, sent + piece)) + "\r\n";
        // Waits up to about 20000 one-millisecond polls for the log to show everything sent so
        // far, so each piece is read on its own rather than merged with the next one.
        for (int i = 0; i < 20000 && !logged(holding) &&
                        receiving.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;
             ++i) {
        }
        ASSERT_TRUE(logged(holding));
    }
    peer.write(answer.substr(sent));
    EXPECT_EQ(peer.read(1), "\x06");
    ASSERT_EQ(receiving.get(), kTransportOk);
    EXPECT_EQ(got, answer);
    // No piece may have been counted as a spoilt frame while the frame was still coming in.
    EXPECT_FALSE(logged("There was received wrong packet 3 time."));
}

TEST_F(BridgeLineTest, TcpReconnectsAfterAResetOrAClose) {
    useLine(Line::Tcp);
    for (const char* fault : {"reset", "close"}) {
        const int before = tcp.connections();
        // The simulator breaks the connection once; GetState must still succeed, and the count
        // rises by two, showing the bridge connected again to finish the request.
        tcp.faults().arm(fault);
        T_Payvo payvo;
        T_PayvoState state{};
        EXPECT_TRUE(payvo.GetState(&state)) << fault;
        EXPECT_STREQ(state.ProtocolVersion, "4.4.12") << fault;
        EXPECT_EQ(tcp.connections(), before + 2) << fault;
    }
    EXPECT_TRUE(logged("=====>Reconnect processing..."));
    EXPECT_TRUE(logged("Timeout reset"));
}

TEST_F(BridgeLineTest, UnexpectedDcByteFailsTheSendOnBothLines) {
    for (Line l : {Line::Serial, Line::Tcp}) {
        useLine(l);
        // A DC1 byte in answer makes GetState fail with TerminalState 99; the log line differs
        // between the serial and TCP/IP lines.
        terminal.faults().arm("dc1");
        T_Payvo payvo;
        T_PayvoState state{};
        EXPECT_FALSE(payvo.GetState(&state));
        EXPECT_EQ(state.TerminalState, 99);
        EXPECT_TRUE(logged(l == Line::Serial ? "The terminal get unexpected response." : "The terminal get unexpected packet."));
        // Lets the simulator quiet down before the next line type is tried.
        settle();
    }
}

TEST_F(BridgeLineTest, EotInsteadOfTheAnswerEndsTheExchangeOnBothLines) {
    for (Line l : {Line::Serial, Line::Tcp}) {
        useLine(l);
        terminal.faults().arm("eot");
        T_Payvo payvo;
        T_HostListData host{};
        EXPECT_FALSE(payvo.GetHostList(&host)) << "no answer to read";
        // The EOT ends the exchange quietly: the call fails without logging a receive error.
        EXPECT_FALSE(logged("Data receiving error!"));
        settle();
    }
}

TEST_F(BridgeLineTest, SerialTimeOutOfTheBatchKeepsThePrintLines) {
    useLine(Line::Serial);
    useSteppedClock();
    // The terminal answers request 1 with two print-line frames, which the transaction must keep
    // although the wait for the batch's end times out.
    terminal.script("1", {PaymentTerminalSim::frame("9|RINDA 1"), PaymentTerminalSim::frame("9|RINDA 2")});
    T_Payvo payvo;
    auto request = transaction(9, 0);
    request.PrintingDevice = 1;
    T_PayvoTransactionReport report{};
    // Opening the line drains it until 1.5 s of quiet: the clock moves in small steps until the
    // terminal has the request, then stands while the terminal sends its two lines, so that only
    // the batch's wait for its end times out.
    const auto linesSent = [&] {
        if (terminal.requests().empty()) {
            stepped.advance(10);
            return false;
        }
        return terminal.sentFrames().size() == 2 && terminal.idle();
    };
    const bool result =
        payvotest::whileAdvancing(stepped, [&] { return payvo.TransactionRequest(&request, &report); }, linesSent);
    EXPECT_TRUE(result);
    // The print lines are joined into Receipt in order with no separator.
    EXPECT_STREQ(payvo.Receipt, "RINDA 1RINDA 2");
}

TEST_F(BridgeLineTest, LogLinesAndTheSizeLimit) {
    { T_Payvo payvo; }
    EXPECT_TRUE(logged("-Current dll version - 2.2.5.1\r\n"));
    EXPECT_TRUE(logged("-Supportet ECR protocol version - 4.4.12\r\n"));
    // Control bytes are logged as [0xNN] and printable characters as they are.
    EXPECT_EQ(printable("\x02" "A\x1c" "B\x03"), "[0x02]A[0x1c]B[0x03]");

    // One byte below the limit the file grows by the new line; at the limit it is deleted first,
    // leaving a single timestamped line.
    for (long size : {kLogLimitBytes - 1, kLogLimitBytes}) {
        std::filesystem::remove(dir() / "payvo.log");
        std::ofstream(dir() / "payvo.log", std::ios::binary) << std::string(std::size_t(size), 'x');
        logLine("next %d", 1);
        const std::string text = log();
        const bool deleted = size >= kLogLimitBytes;
        EXPECT_EQ(text.size() > std::size_t(size), !deleted) << size;
        EXPECT_TRUE(text.ends_with("-next 1\r\n")) << size;
        if (deleted) {
            // Only the length is compared: the timestamp is as long as the pattern dd.mm.yy
            // hh:mm:ss.
            EXPECT_EQ(text.size(), std::string("dd.mm.yy hh:mm:ss-next 1\r\n").size());
        }
    }
}

TEST_F(BridgeLineTest, TcpReceiveNeverHoldsMoreThanItsBuffer) {
    RawPeer peer;
    TcpTransport line("127.0.0.1", std::to_string(peer.port()));
    ASSERT_TRUE(openTo(peer, line));
    // A start byte and three buffers' worth of data with no end: the receive fails with
    // kIncomplete and returns nothing, logging one of two messages.
    peer.write("\x02" + std::string(3 * kMessageBufferSize, 'a'));
    std::string got, held;
    std::atomic<bool> cancel{false};
    EXPECT_EQ(line.receive(got, held, 5, cancel), kTcpFailure);
    EXPECT_EQ(line.linkCode(kTcpFailure), kIncomplete);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(logged("Received data too long.") || logged("There was received wrong packet 3 time."));
}

TEST_F(BridgeLineTest, TcpSendGivesUpAfterThreeNaks) {
    RawPeer peer;
    TcpTransport line("127.0.0.1", std::to_string(peer.port()));
    ASSERT_TRUE(openTo(peer, line));
    const std::string request = bytes(sim::ecr::encode("C"));
    std::string held;
    auto sending = std::async(std::launch::async, [&] { return line.send(request, held, 5); });
    // Each NAK draws another copy of the request; after the third the send gives up.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(peer.read(request.size()), request);
        peer.write("\x15");
    }
    // Refused every copy: a request the terminal never took, which the link's code says.
    EXPECT_EQ(sending.get(), kTcpFailure);
    EXPECT_EQ(line.linkCode(kTcpFailure), kTooManyNaks);
    EXPECT_TRUE(logged("Got 3 NAKs."));
}
