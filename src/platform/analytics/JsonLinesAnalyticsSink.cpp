// Appending analytics events as JSON lines.
#include "platform/analytics/JsonLinesAnalyticsSink.h"

#include "platform/base/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace shoreline {

// Appends each event to a file as one JSON object, opening the file only when the first event
// arrives. The first failed open or write sets m_failed, after which Send returns at once and no
// further warning is logged.
struct JsonLinesAnalyticsSink::Stream {
    std::ofstream out;
};

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path file) : m_file(std::move(file)) {}
// Defined here because destroying the unique_ptr needs the complete Stream, which the header only
// declares.
JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() = default;

void JsonLinesAnalyticsSink::Send(const AnalyticsEvent& event) {
    if (m_failed) return;
    if (!m_stream) {
        auto stream = std::make_unique<Stream>();
        // Append mode keeps lines from earlier runs; binary mode keeps each line ending a single
        // byte on every platform.
        stream->out.open(m_file, std::ios::out | std::ios::app | std::ios::binary);
        if (!stream->out) {
            m_failed = true;
            Log::Warn(fmt::format("analytics: cannot open {}; events are not recorded", m_file.string()));
            return;
        }
        m_stream = std::move(stream);
    }
    // The ordered type writes keys in insertion order: t, kind, status, id.
    nlohmann::ordered_json line;
    line["t"] = event.unixTime;
    if (event.kind == AnalyticsEvent::Kind::Progression) {
        line["kind"] = "progression";
        line["status"] = EnumName(event.status);
    } else {
        line["kind"] = "design";
    }
    line["id"] = event.id;
    // Ids come from game data; replace invalid UTF-8 rather than throw mid-game.
    m_stream->out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    // Flushing now makes a buffered write error show in the check below, for this event.
    m_stream->out.flush();
    if (!m_stream->out) {
        m_failed = true;
        Log::Warn(fmt::format("analytics: cannot write {}; events are not recorded", m_file.string()));
    }
}

} // namespace shoreline
