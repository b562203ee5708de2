// The layers in place of Windows interfaces the payment-terminal control uses: profile strings
// from INI files, Base64, local message pipes, and the object layer.
#include "base64.h"
#include "ini_file.h"
#include "local_pipe.h"
#include "object_layer.h"
#include "test_environment.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using testsupport::TestEnvironment;

namespace {

// Each test starts with the clock reset to the system one, so a clock installed through setClock
// cannot carry over into the next test.
class PlatformServicesTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        platform::setClock(nullptr);
    }
};

}  // namespace

// The section and key are found regardless of case, since "payvobridge" and "serial" match. Spaces
// and one pair of quotes around the value are stripped. The first matching key wins, giving COM5
// rather than COM6. SERIAL under [other] is never seen. The last argument caps the length: SPEED's
// 15 digits with 5 give "12345". A missing key, or a missing file, gives the default.
TEST_F(PlatformServicesTest, ProfileStringsFollowTheWindowsRules) {
    std::ofstream(dir() / "payvo.ini") << "[other]\nSERIAL=COM9\n[payvobridge]\n  serial =  \"COM5\"  \nSERIAL=COM6\nSPEED=123456789012345\n";
    const auto ini = dir() / "payvo.ini";
    EXPECT_EQ(platform::readProfileString(ini, "PayvoBridge", "SERIAL", "COM1", 50), "COM5");
    EXPECT_EQ(platform::readProfileString(ini, "PayvoBridge", "SPEED", "", 5), "12345");
    EXPECT_EQ(platform::readProfileString(ini, "PayvoBridge", "MISSING", "115200", 20), "115200");
    EXPECT_EQ(platform::readProfileString(dir() / "none.ini", "PayvoBridge", "SERIAL", "COM1", 50), "COM1");
}

// Lengths 0 to 5 give each remainder mod 3 twice, so encodings with none, one and two '=' all
// occur. Bytes from 0xF0 keep the high bits set.
TEST(Base64, RoundTripsEveryPaddingAndRefusesBadText) {
    for (std::size_t n = 0; n <= 5; ++n) {
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < n; ++i) data.push_back(std::uint8_t(0xF0 + i));
        const std::string text = platform::base64Encode(data);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(platform::base64Decode(text), data) << text;
    }
    // Two bytes are 16 bits: three characters carry them, and one '=' pads to four.
    EXPECT_EQ(platform::base64Encode(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    // A trailing CR LF is ignored on decode.
    EXPECT_EQ(platform::base64Decode("TWE=\r\n"), (std::vector<std::uint8_t>{'M', 'a'}));
    // These are refused with an empty optional: a length that is not a multiple of four, an '='
    // before the end, a character outside the alphabet, and padding followed by another group.
    for (const char* bad : {"TWE", "T=WE", "TW!=", "TWE=TWE="}) EXPECT_FALSE(platform::base64Decode(bad).has_value()) << bad;
}

// Separate sends arrive as separate messages, in order. The 9000-byte message is expected back
// exactly kPipeMessageMax long. With nothing more sent, a fourth receive gives no value.
TEST_F(PlatformServicesTest, PipesKeepMessageBoundaries) {
    platform::LocalPipeServer server;
    ASSERT_TRUE(server.listen("test_pipe"));
    platform::LocalPipeServer second;
    EXPECT_FALSE(second.listen("test_pipe")) << "one pipe of a name per process";
    platform::LocalPipe client = platform::connectLocalPipe("test_pipe", 1000);
    ASSERT_TRUE(client.isOpen());
    platform::LocalPipe end = server.accept(1000);
    ASSERT_TRUE(end.isOpen());
    ASSERT_TRUE(client.send({1, 2, 3}));
    ASSERT_TRUE(client.send({4}));
    ASSERT_TRUE(client.send(platform::PipeMessage(9000, 7)));
    EXPECT_EQ(end.receiveWithin(1000), (platform::PipeMessage{1, 2, 3}));
    EXPECT_EQ(end.receiveWithin(1000), (platform::PipeMessage{4}));
    EXPECT_EQ(end.receiveWithin(1000)->size(), platform::kPipeMessageMax);
    EXPECT_FALSE(end.receive().has_value());
    // A name nobody listens on fails at once with a zero wait.
    EXPECT_FALSE(platform::connectLocalPipe("no_such_pipe", 0).isOpen());
}

namespace {

// The name of this network's abstract socket that starts and ends so (without its leading zero
// byte); empty when there is none.
std::string abstractSocketName(const std::string& start, const std::string& end) {
    // Each line of /proc/net/unix ends with the socket's path. An abstract name shows a leading
    // '@' in place of its zero byte, so the last " @" marks where the name starts.
    std::ifstream table("/proc/net/unix");
    std::string line;
    while (std::getline(table, line)) {
        const std::size_t at = line.rfind(" @");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + 2);
        // The name must be longer than start and end together, so something lies between them. The
        // first match in the table is returned.
        if (name.size() > start.size() + end.size() && name.compare(0, start.size(), start) == 0 &&
            name.compare(name.size() - end.size(), end.size(), end) == 0)
            return name;
    }
    return {};
}

}  // namespace

// Processes in PID namespaces of their own (containers, or test binaries kept to their own) can
// bear the same id while they share the abstract socket names of one network: each still has a
// pipe of a name to itself. Two children each make a PID namespace whose first process (id 1 there)
// listens on the same name and holds it.
TEST_F(PlatformServicesTest, PipesOfTwoProcessesOfOneIdInTwoPidNamespacesAreTwo) {
    // unshare(CLONE_NEWPID) needs CAP_SYS_ADMIN.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make PID namespaces";
    int answers[2];
    // One pipe is shared by every child and grandchild. Each writes one byte: 'y' if it listened
    // as id 1, 'n' if not, 'u' if no namespace could be made.
    ASSERT_EQ(::pipe(answers), 0);
    std::string said;
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char answer = 'u';
            // unshare puts only later children in the new namespace, so the next fork gives the
            // process that is id 1 there. The child keeps its own id and just waits.
            if (::unshare(CLONE_NEWPID) == 0) {
                const pid_t first = ::fork();
                if (first == 0) {
                    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // ended with the child
                    platform::LocalPipeServer server;
                    // The pipe's socket name carries the process id, as the name searched for in
                    // PipesRefuseAnotherUser shows. Both grandchildren are id 1, so both answering
                    // 'y' means they did not collide in the shared network.
                    answer = ::getpid() == 1 && server.listen("shared_pipe") ? 'y' : 'n';
                    if (::write(answers[1], &answer, 1) != 1) ::_exit(1);
                    // It stays alive holding the name until it is killed, so the second listen
                    // happens while the first still holds it.
                    for (;;) ::pause();
                }
                // waitpid returns only if the grandchild ends. That happens when this child is
                // killed, through PR_SET_PDEATHSIG.
                int status = 0;
                ::waitpid(first, &status, 0);
                ::_exit(0);
            }
            // This is reached only when unshare failed, so the answer is still 'u'.
            if (::write(answers[1], &answer, 1) != 1) ::_exit(1);
            ::_exit(2);
        }
        children.push_back(child);
        char answer = 0;
        // The parent reads this child's answer before forking the next, so the first listener
        // already holds the name when the second tries.
        ASSERT_EQ(::read(answers[0], &answer, 1), 1);
        said += answer;
    }
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(answers[0]);
    ::close(answers[1]);
    // A 'u' means the host forbade namespaces, which says nothing of the pipes.
    if (said.find('u') != std::string::npos) GTEST_SKIP() << "no PID namespace could be made here";
    EXPECT_EQ(said, "yy");
}

// The pipes link threads of one program: a connection from another user's process is refused, and
// what it sent is never read.
TEST_F(PlatformServicesTest, PipesRefuseAnotherUser) {
    // setresgid and setresuid to another user need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    platform::LocalPipeServer server;
    ASSERT_TRUE(server.listen("guarded_pipe"));
    // The socket is found by the test's own process id at the front and the pipe name at the end.
    // The child then connects to it by raw address, not through connectLocalPipe.
    const std::string name = abstractSocketName("tillora-" + std::to_string(::getpid()) + "-", "-guarded_pipe");
    ASSERT_FALSE(name.empty());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // nobody: connect to the parent's pipe by its address and send the shut-down code.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path[0] stays zero from the value-initialised address, which makes it abstract. The
        // name follows with no terminator, and the length at the socket call counts exactly the
        // family field, the zero byte and the name.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) ::_exit(3);
        const std::uint8_t shutdown[4] = {23, 0, 0, 0};
        ::_exit(::send(fd, shutdown, sizeof shutdown, 0) == 4 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Connect and send must succeed at the socket level. The refusal is expected at accept, not
    // before.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's connection went through";
    // accept must not hand over the other user's connection within 200 ms.
    EXPECT_FALSE(server.accept(200).isOpen());

    // A connection from this process still goes through afterwards. Its first message is {7}, so
    // the other user's bytes were never queued ahead of it.
    platform::LocalPipe client = platform::connectLocalPipe("guarded_pipe", 1000);
    ASSERT_TRUE(client.isOpen());
    platform::LocalPipe end = server.accept(1000);
    ASSERT_TRUE(end.isOpen());
    ASSERT_TRUE(client.send({7}));
    EXPECT_EQ(end.receiveWithin(1000), (platform::PipeMessage{7}));
}

namespace {

// A small class: one property "Weight" (1), one method "Tare" (2) that fires event 1.
class Scale : public platform::com::DispatchObject {
public:
    // The object layer looks members up in this table. The test's put("weight") finding "Weight"
    // shows names are matched without case.
    const std::vector<platform::com::DispatchMember>& members() const override {
        static const std::vector<platform::com::DispatchMember> m{{1, "Weight", platform::com::MemberKind::Property},
                                                                   {2, "Tare", platform::com::MemberKind::Method}};
        return m;
    }
    // Only id 1 can be read; a return of 0 means success.
    platform::com::HResult getProperty(std::int32_t id, platform::com::Variant& v) override {
        if (id != 1) return platform::com::kDispMemberNotFound;
        v = weight;
        return 0;
    }
    platform::com::HResult putProperty(std::int32_t id, const platform::com::Variant& v) override {
        if (id != 1) return platform::com::kDispMemberNotFound;
        // A Variant that does not convert to an integer sets the weight to 0.
        weight = platform::com::toInteger(v).value_or(0);
        return 0;
    }
    platform::com::HResult invoke(std::int32_t id, std::vector<platform::com::Variant>& args, platform::com::Variant& result) override {
        if (id != 2) return platform::com::kDispMemberNotFound;
        // The second argument is a by-reference slot starting at 0 that the sink may overwrite.
        std::vector<platform::com::Variant> eventArgs{weight, std::int32_t(0)};
        fire(1, eventArgs);
        // The caller's args become one element holding the sink's value, so the test sees 42 in
        // args[0].
        args.assign(1, eventArgs[1]);  // what the sink left in the by-reference argument
        result = true;
        return 0;
    }
    std::int32_t weight = 0;
};

// Records each event id and writes 42 into args[1], so it needs at least two arguments.
struct Sink : platform::com::EventSink {
    void onEvent(std::int32_t dispid, std::vector<platform::com::Variant>& args) override {
        calls.push_back(dispid);
        args[1] = std::int32_t(42);
    }
    std::vector<std::int32_t> calls;
};

// The ProgID "TEST.Scale.1" is what createObject takes. The factory makes a new Scale each time.
const platform::com::ClassInfo kScaleClass{"{11111111-2222-3333-4444-555555555555}", "TEST.Scale.1", "Test scale", 0, "", "1.0",
                                           [] { return std::unique_ptr<platform::com::DispatchObject>(new Scale); }};

}  // namespace

// registerClass alone is not enough: createObject gives null until registerServer takes a module
// listing the class. unregisterServer makes it null again.
TEST_F(PlatformServicesTest, ObjectsByProgIdWithPropertiesMethodsAndEvents) {
    platform::com::registerClass(kScaleClass);
    platform::com::ServerModule module{"libscale.so", {"{99999999-2222-3333-4444-555555555555}", "1.0", "scale"}, {&kScaleClass}};
    EXPECT_EQ(platform::com::createObject("TEST.Scale.1"), nullptr);
    ASSERT_EQ(platform::com::registerServer(module), 0);
    auto scale = platform::com::createObject("TEST.Scale.1");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->put("weight", std::int32_t(1500)), 0);
    platform::com::Variant v;
    EXPECT_EQ(scale->getProperty(1, v), 0);
    EXPECT_EQ(platform::com::toInteger(v), 1500);

    auto sink = std::make_shared<Sink>();
    // The cookie names this sink for unadvise. After unadvise, a second Tare leaves the sink's
    // call count at one.
    const auto cookie = scale->advise(sink);
    std::vector<platform::com::Variant> args;
    platform::com::Variant result;
    ASSERT_EQ(scale->call("Tare", args, result), 0);
    EXPECT_EQ(sink->calls, std::vector<std::int32_t>{1});
    EXPECT_EQ(platform::com::toInteger(args[0]), 42);
    EXPECT_TRUE(scale->unadvise(cookie));
    scale->call("Tare", args, result);
    EXPECT_EQ(sink->calls.size(), 1u);
    // An unknown name gives kDispUnknownName, while an unknown id inside the object gives
    // kDispMemberNotFound.
    EXPECT_EQ(scale->call("Weigh", args, result), platform::com::kDispUnknownName);

    ASSERT_EQ(platform::com::unregisterServer(module), 0);
    EXPECT_EQ(platform::com::createObject("TEST.Scale.1"), nullptr);
    // A type library id that is not a GUID makes registerServer fail with kSelfRegTypeLib. The
    // ProgID key is then absent from the settings store.
    module.typeLib.id = "bad";
    EXPECT_EQ(platform::com::registerServer(module), platform::com::kSelfRegTypeLib);
    EXPECT_FALSE(settings().keyExists("Software\\Classes\\TEST.Scale.1"));
}
