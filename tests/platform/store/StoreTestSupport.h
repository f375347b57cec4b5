// Helpers for the store tests: a fresh temporary data directory per test, file snapshots,
// and a capture of what the stores log.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline::test {

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file in a directory with its bytes: equal snapshots mean nothing was created, moved or changed.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

inline std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(dir))
        names.push_back(name);
    return names;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("shoreline-store-") + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
        spdlog::default_logger()->sinks().push_back(m_log);
    }

    void TearDown() override {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_log), sinks.end());
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Logged() const {
        std::string all;
        for (const auto& line : m_log->last_formatted())
            all += line;
        return all;
    }

    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_log;
};

} // namespace shoreline::test
