// The game's console: every line goes to the terminal and to shoreline.log in the data dir.
// Game code uses Debug::Log for its console lines; engine code may use the levels.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace shoreline {

namespace Log {
// Sends every line to <dir>/shoreline.log (dated, rotated) when a dir is given, and warnings and errors to
// the console; `verbose` shows the info lines there too. Safe to call again.
void Init(const std::filesystem::path& dataDir, bool verbose = false);
void Info(std::string_view line);
void Warn(std::string_view line);
void Error(std::string_view line);
// A line for the person at the terminal (a refusal, a reason to stop): on stderr exactly as written, with no
// time or level, and in the log file and to listeners like an info line.
void Console(std::string_view line);
// The last line before the process stops (a broken invariant): logged, flushed, and always on stderr.
void Fatal(std::string_view line);
void Shutdown();
} // namespace Log

// Hears every line logged while it lives (all levels, the text as written): scenario scripts check the
// console through it.
class LogListener {
public:
    explicit LogListener(std::function<void(std::string_view)> onLine);
    ~LogListener();
    LogListener(const LogListener&) = delete;
    LogListener& operator=(const LogListener&) = delete;
    void Hear(std::string_view line) const { m_onLine(line); }

private:
    std::function<void(std::string_view)> m_onLine;
};

namespace Debug {
// A console line of the game, written exactly as given.
void Log(std::string_view line);
} // namespace Debug

} // namespace shoreline
