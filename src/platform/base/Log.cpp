// Logger set-up over spdlog: a console sink plus a file sink in the data dir.
#include "platform/base/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace shoreline {

namespace {
std::mutex s_listenersMutex;
// Set once Init made a logger whose console is stderr; before that spdlog's default prints to stdout.
bool s_consoleOnStderr = false;
std::vector<LogListener*> s_listeners;

// Hands each line's text to the listeners; part of every logger Log::Init makes.
class ListenerSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string_view line(msg.payload.data(), msg.payload.size());
        std::lock_guard lock(s_listenersMutex);
        for (LogListener* l : s_listeners)
            l->Hear(line);
    }
    void flush_() override {}
};

// Adds the listener sink to the logger in use unless it has one (tests log through spdlog's default).
void EnsureListenerSink() {
    auto logger = spdlog::default_logger();
    for (const auto& sink : logger->sinks())
        if (std::dynamic_pointer_cast<ListenerSink>(sink)) return;
    logger->sinks().push_back(std::make_shared<ListenerSink>());
}
} // namespace

LogListener::LogListener(std::function<void(std::string_view)> onLine) : m_onLine(std::move(onLine)) {
    EnsureListenerSink();
    std::lock_guard lock(s_listenersMutex);
    s_listeners.push_back(this);
}

LogListener::~LogListener() {
    std::lock_guard lock(s_listenersMutex);
    s_listeners.erase(std::remove(s_listeners.begin(), s_listeners.end(), this), s_listeners.end());
}

void Log::Init(const std::filesystem::path& dataDir, bool verbose) {
    // The console shows what needs a person's attention; the file keeps everything, dated, and rotates
    // so a long-running game never fills the disk (shoreline.log plus three older files of 2 MB at most).
    constexpr size_t kLogFileBytes = 2 * 1024 * 1024;
    constexpr size_t kOldLogFiles = 3;
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    std::vector<spdlog::sink_ptr> sinks{console, std::make_shared<ListenerSink>()};
    if (!dataDir.empty()) {
        try {
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                (dataDir / "shoreline.log").string(), kLogFileBytes, kOldLogFiles);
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
    s_consoleOnStderr = true;
}

void Log::Info(std::string_view line) { spdlog::info("{}", line); }
void Log::Warn(std::string_view line) { spdlog::warn("{}", line); }
void Log::Error(std::string_view line) { spdlog::error("{}", line); }
void Log::Console(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    // Everything but a console: the terminal already has the line, in its own words.
    const spdlog::details::log_msg msg(spdlog::source_loc{}, "shoreline", spdlog::level::info,
                                       spdlog::string_view_t(line.data(), line.size()));
    for (const auto& sink : spdlog::default_logger()->sinks())
        if (std::dynamic_pointer_cast<ListenerSink>(sink) ||
            std::dynamic_pointer_cast<spdlog::sinks::rotating_file_sink_mt>(sink)) {
            sink->log(msg);
            sink->flush();
        }
}

void Log::Fatal(std::string_view line) {
    spdlog::critical("{}", line);
    spdlog::default_logger()->flush();
    if (!s_consoleOnStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
void Log::Shutdown() { spdlog::default_logger()->flush(); }

void Debug::Log(std::string_view line) { spdlog::info("{}", line); }

} // namespace shoreline
