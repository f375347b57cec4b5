// The default analytics destination: one JSON object per line appended to a file and flushed at once,
// so a crash loses no event that was sent.
#pragma once

#include "platform/analytics/AnalyticsSink.h"

#include <filesystem>
#include <memory>

namespace shoreline {

class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::filesystem::path file);
    ~JsonLinesAnalyticsSink() override;

    // {"t":1766487600,"kind":"progression","status":"Complete","id":"Tutorial_PickCones"}; design events
    // have no status. A file that cannot be opened is reported once and the events are dropped.
    void Send(const AnalyticsEvent& event) override;
    const std::filesystem::path& File() const { return m_file; }

private:
    struct Stream;
    std::filesystem::path m_file;
    std::unique_ptr<Stream> m_stream;
    bool m_failed = false;
};

} // namespace shoreline
