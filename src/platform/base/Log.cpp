// Logger set-up over spdlog: a console sink plus a file sink in the data dir.
#include "platform/base/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <vector>

namespace shoreline {

void Log::Init(const std::filesystem::path& dataDir, bool verbose) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    if (!dataDir.empty()) {
        try {
            sinks.push_back(
                std::make_shared<spdlog::sinks::basic_file_sink_mt>((dataDir / "shoreline.log").string(), false));
        } catch (const spdlog::spdlog_ex& e) {
            spdlog::warn("cannot open the log file in {}: {}", dataDir.string(), e.what());
        }
    }
    auto logger = std::make_shared<spdlog::logger>("shoreline", sinks.begin(), sinks.end());
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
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
