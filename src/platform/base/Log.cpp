// Logger set-up over spdlog: a console sink plus a file sink in the data dir.
#include "platform/base/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

namespace shoreline {

void Log::Init(const std::filesystem::path& dataDir, bool verbose) {
    // The console shows what needs a person's attention; the file keeps everything, dated, and rotates
    // so a long-running game never fills the disk (shoreline.log plus three older files of 2 MB at most).
    constexpr size_t kLogFileBytes = 2 * 1024 * 1024;
    constexpr size_t kOldLogFiles = 3;
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    std::vector<spdlog::sink_ptr> sinks{console};
    if (!dataDir.empty()) {
        try {
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>((dataDir / "shoreline.log").string(),
                                                                               kLogFileBytes, kOldLogFiles);
            file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
            sinks.push_back(file);
        } catch (const spdlog::spdlog_ex& e) {
            spdlog::warn("cannot open the log file in {}: {}", dataDir.string(), e.what());
        }
    }
    auto logger = std::make_shared<spdlog::logger>("shoreline", sinks.begin(), sinks.end());
    logger->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    spdlog::set_default_logger(logger);
}

void Log::Info(std::string_view line) { spdlog::info("{}", line); }
void Log::Warn(std::string_view line) { spdlog::warn("{}", line); }
void Log::Error(std::string_view line) { spdlog::error("{}", line); }
void Log::Shutdown() { spdlog::default_logger()->flush(); }

void Debug::Log(std::string_view line) { spdlog::info("{}", line); }

} // namespace shoreline
