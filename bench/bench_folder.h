// The folders a bench run works in: the working folder, with the COM-port links and the settings
// store inside it, as a till's own folder has them; and the folder of the databases a bench makes.
#pragma once

#include "settings_store.h"
#include "short_run.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline platform::SettingsStore& enterBenchFolder(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "ports");
    std::filesystem::current_path(dir);
    ::setenv("TILLORA_PORTS", (dir / "ports").c_str(), 1);
    platform::SettingsStore::setCurrent(dir / "registry.reg");
    return platform::SettingsStore::current();
}

// Where a bench keeps its databases. A full run uses $TILLORA_BENCH_DIR (default
// /tmp/tillora-bench), where a big database, once made, is kept for the next run; a short run
// makes its small ones in a folder of its own, removed when the run ends, so that it neither
// reuses nor spoils the full runs' databases.
class BenchDataFolder {
public:
    BenchDataFolder() {
        const char* kept = std::getenv("TILLORA_BENCH_DIR");
        path_ = bench::ShortRun() ? std::filesystem::temp_directory_path() / ("tillora-bench-short-" + std::to_string(::getpid()))
                : kept            ? std::filesystem::path(kept)
                                  : std::filesystem::path("/tmp/tillora-bench");
        std::filesystem::create_directories(path_);
    }
    ~BenchDataFolder() {
        if (!bench::ShortRun()) return;
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
