// Every console line logged while it lives, with its level: tests read what the game and the engine said.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shoreline::test {

class LogCapture {
public:
    struct Line {
        std::string level; // "info", "warning", "error", ...
        std::string text;  // as written, without a line end
    };

    LogCapture() : m_sink(std::make_shared<Sink>()) { spdlog::default_logger()->sinks().push_back(m_sink); }
    ~LogCapture() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The text of each line, oldest first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Line& l : Entries())
            out.push_back(l.text);
        return out;
    }
    std::vector<Line> Entries() const {
        std::lock_guard lock(m_sink->linesMutex);
        return m_sink->lines;
    }
    // Every line as "[level] text\n": for a search through all that was said.
    std::string Text() const {
        std::string all;
        for (const Line& l : Entries())
            all += "[" + l.level + "] " + l.text + "\n";
        return all;
    }
    bool Contains(std::string_view part) const { return Text().find(part) != std::string::npos; }
    // How many lines read exactly `text`.
    int Count(std::string_view text) const {
        int n = 0;
        for (const Line& l : Entries())
            n += l.text == text ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard lock(m_sink->linesMutex);
        m_sink->lines.clear();
    }

private:
    struct Sink final : spdlog::sinks::base_sink<std::mutex> {
        std::mutex linesMutex;
        std::vector<Line> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::string text(msg.payload.data(), msg.payload.size());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            const auto level = spdlog::level::to_string_view(msg.level);
            std::lock_guard lock(linesMutex);
            lines.push_back({std::string(level.data(), level.size()), std::move(text)});
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> m_sink;
};

} // namespace shoreline::test
