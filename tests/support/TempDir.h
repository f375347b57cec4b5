// A fresh directory under the system temp dir for one test, removed with everything in it when the test ends;
// DataDirScope also makes it the run's data dir, and unsets it afterwards so nothing writes into a dir that
// is gone.
#pragma once

#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace shoreline::test {

class TempDir {
public:
    // The name carries the process, a counter and the running test, so parallel test programs and the
    // cases of one program never share a dir.
    explicit TempDir(const std::string& tag = "test") {
        static std::atomic<int> counter{0};
        std::string name =
            "shoreline-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string("-") + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return m_path / rel; }
    operator const std::filesystem::path&() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class DataDirScope : public TempDir {
public:
    explicit DataDirScope(const std::string& tag = "data") : TempDir(tag) { Paths::SetDataDir(path()); }
    ~DataDirScope() { Paths::SetDataDir({}); }
};

} // namespace shoreline::test
