/*
 * Exercises SettingsStore, a key and value store with backslash-separated key paths and typed
 * integer and text values, kept in a file in the registry export format. The tests write through
 * settings() and read back either through it or through a second SettingsStore opened on the same
 * path. That second store may be in another process, which shows the file alone carries the state.
 * Each test expects to start with no Setup key.
 */
#include "settings_store.h"
#include "test_environment.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using platform::SettingsStore;
using platform::ValueType;

namespace {

// settings() and the file behind it come from TestEnvironment.
class SettingsStoreTest : public testsupport::TestEnvironment {};

// The path has no HKEY_CURRENT_USER prefix. The export file's headers carry it, and it is dropped
// on reading.
const std::string kSetup = "Software\\TOVEL\\Tillora\\Setup";

TEST_F(SettingsStoreTest, MissingKeyMissingValueAndWrongTypeAreTold) {
    SettingsStore& s = settings();
    EXPECT_FALSE(s.keyExists(kSetup));
    // A missing key reads as an empty result, not as 0.
    EXPECT_FALSE(s.readInteger(kSetup, "Printeris"));

    s.writeInteger(kSetup, "Printeris", 4);
    s.writeText(kSetup, "EFT", "3");
    EXPECT_TRUE(s.keyExists(kSetup));
    // Writing a value makes every key above it.
    EXPECT_TRUE(s.keyExists("Software\\TOVEL"));  // the keys above exist too
    EXPECT_FALSE(s.valueExists(kSetup, "FMTips"));

    EXPECT_EQ(s.valueType(kSetup, "Printeris"), ValueType::Integer);
    EXPECT_EQ(s.valueType(kSetup, "EFT"), ValueType::Text);
    EXPECT_EQ(s.valueType(kSetup, "FMTips"), ValueType::Missing);

    EXPECT_EQ(s.readInteger(kSetup, "Printeris"), 4);
    // Reads are typed: the wrong type reads as empty, as for a missing value.
    EXPECT_FALSE(s.readText(kSetup, "Printeris"));  // an integer is not text
    EXPECT_EQ(s.readText(kSetup, "EFT"), "3");
    EXPECT_FALSE(s.readInteger(kSetup, "EFT"));     // and text is not an integer
}

TEST_F(SettingsStoreTest, NamesAndKeysIgnoreCase) {
    settings().writeInteger(kSetup, "FMPort", 3);
    EXPECT_EQ(settings().readInteger("software\\tovel\\tillora\\SETUP", "fmport"), 3);
    settings().writeInteger("SOFTWARE\\TOVEL\\TILLORA\\SETUP", "FMPORT", 5);
    // A write in another case replaces the value in place and keeps the first spelling "FMPort",
    // leaving one name.
    EXPECT_EQ(settings().valueNames(kSetup), std::vector<std::string>{"FMPort"});
    EXPECT_EQ(settings().readInteger(kSetup, "FMPort"), 5);
}

TEST_F(SettingsStoreTest, TextSurvivesQuotesBackslashesAndLatvianLetters) {
    // Backslashes, embedded quotes, a trailing backslash and non-ASCII letters all meet the
    // quoting and escaping of the export format.
    const std::string tricky = "C:\\Kase\\\"Čeki\" ģērbtuve\\";
    settings().writeText(kSetup, "CekaKopijaPath", tricky);
    // A fresh store reads the file, so the value has gone through the disk and not just memory.
    SettingsStore other(settings().path());  // another program reading the same file
    EXPECT_EQ(other.readText(kSetup, "CekaKopijaPath"), tricky);
}

TEST_F(SettingsStoreTest, NegativeAndLargeIntegersRoundTrip) {
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
    for (std::int32_t v : {0, -1, 2147483647, -2147483647 - 1, 115200}) {
        settings().writeInteger(kSetup, "V", v);
        EXPECT_EQ(settings().readInteger(kSetup, "V"), v);
    }
}

TEST_F(SettingsStoreTest, ReadsTheRegistryExportFormat) {
    // dword:00000003 reads as the integer 3, while the quoted "4" stays text.
    std::ofstream(settings().path()) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\International]\n"
                                        "\"sDecimal\"=\",\"\n\n[HKEY_CURRENT_USER\\Software\\TOVEL\\Tillora\\Setup]\n"
                                        "\"FMTips\"=dword:00000003\n\"FMPort\"=\"4\"\n";
    EXPECT_EQ(settings().readText("Control Panel\\International", "sDecimal"), ",");
    EXPECT_EQ(settings().readInteger(kSetup, "FMTips"), 3);
    EXPECT_EQ(settings().readText(kSetup, "FMPort"), "4");
}

// A header that names no key is malformed: it makes no key of an empty name, and the values under
// it belong to no key, not to the one before it; the store written back holds no such header.
TEST_F(SettingsStoreTest, AHeaderNamingNoKeyMakesNone) {
    for (const char* header : {"[HKEY_CURRENT_USER\\]", "[\\]", "[]"}) {
        SCOPED_TRACE(header);
        std::ofstream(settings().path(), std::ios::trunc)
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\TOVEL\\Tillora\\Setup]\n\"FMPort\"=\"4\"\n\n" << header
            << "\n\"FMTips\"=dword:00000003\n";
        // No key with an empty name appears at the root.
        EXPECT_EQ(settings().subkeyNames(""), std::vector<std::string>{"Software"});
        EXPECT_FALSE(settings().valueExists(kSetup, "FMTips"));
        EXPECT_FALSE(settings().valueExists("", "FMTips"));
        EXPECT_EQ(settings().readText(kSetup, "FMPort"), "4");
        settings().writeText(kSetup, "EFT", "3");
        const std::string written = testsupport::readFile(settings().path());
        // After a write the file is rewritten without the bad header.
        EXPECT_EQ(written.find("[HKEY_CURRENT_USER\\]"), std::string::npos) << written;
        EXPECT_EQ(settings().subkeyNames(""), std::vector<std::string>{"Software"});
    }
}

TEST_F(SettingsStoreTest, DeleteValueAndKeyWithItsSubkeys) {
    settings().writeInteger(kSetup, "A", 1);
    settings().writeInteger("Software\\TOVEL\\Tillora\\Password", "B", 2);
    EXPECT_TRUE(settings().deleteValue(kSetup, "A"));
    EXPECT_FALSE(settings().deleteValue(kSetup, "A"));
    // Deleting the last value leaves the key in place. deleteKey then removes the whole subtree
    // beneath it.
    EXPECT_TRUE(settings().keyExists(kSetup));  // an empty key stays
    EXPECT_TRUE(settings().deleteKey("Software\\TOVEL\\Tillora"));
    EXPECT_FALSE(settings().keyExists(kSetup));
    EXPECT_FALSE(settings().keyExists("Software\\TOVEL\\Tillora\\Password"));
    EXPECT_TRUE(settings().subkeyNames("Software\\TOVEL").empty());
}

// Four processes, each with its own store on one file, write 40 distinct names each. All 160 must
// be there, so no process's write may overwrite another's.
TEST_F(SettingsStoreTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            SettingsStore store(settings().path());
            for (int i = 0; i < kWrites; ++i) store.writeInteger(kSetup, "P" + std::to_string(p) + "_" + std::to_string(i), i);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(settings().valueNames(kSetup).size(), std::size_t(kProcesses * kWrites));
    EXPECT_EQ(settings().readInteger(kSetup, "P3_39"), 39);
}

}  // namespace
