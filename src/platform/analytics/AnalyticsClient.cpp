// Routing of analytics events to their destination.
#include "platform/analytics/AnalyticsClient.h"

#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

#include <fmt/format.h>

#include <chrono>
#include <vector>

namespace shoreline {

namespace {
// Holds the analytics state for the whole process and moves each event from the public calls to
// one sink. ProgressionEvent and DesignEvent build an event and pass it to the private Send, which
// stamps the time and either forwards it or queues it. Initialize picks the default file sink
// unless SetSink supplied one, then drains the queue in order.
struct ClientState {
    std::unique_ptr<AnalyticsSink> sink;
    bool customSink = false;
    bool initialized = false;
    bool overflowReported = false;
    std::vector<AnalyticsEvent> pending;
};
ClientState& State() {
    static ClientState state;
    return state;
}
int64_t UnixNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

void AnalyticsClient::Initialize() {
    ClientState& s = State();
    if (!s.customSink) {
        // A new session may run on another data dir in the same process.
        const std::filesystem::path file = Paths::DataDir() / "analytics.jsonl";
        // The cast also gives null for an empty sink. A sink already on this path is kept, along
        // with its open stream.
        auto* current = dynamic_cast<JsonLinesAnalyticsSink*>(s.sink.get());
        if (!current || current->File() != file) s.sink = std::make_unique<JsonLinesAnalyticsSink>(file);
    }
    s.initialized = true;
    std::vector<AnalyticsEvent> waiting;
    // The queue is emptied before sending, and events go straight to the sink, so they keep the
    // time stamped when they were raised.
    waiting.swap(s.pending);
    for (const AnalyticsEvent& e : waiting)
        s.sink->Send(e);
}

bool AnalyticsClient::IsInitialized() { return State().initialized; }

void AnalyticsClient::ProgressionEvent(ProgressionStatus status, std::string_view id) {
    AnalyticsEvent e;
    e.kind = AnalyticsEvent::Kind::Progression;
    e.status = status;
    e.id = std::string(id);
    Send(std::move(e));
}

void AnalyticsClient::DesignEvent(std::string_view id) {
    AnalyticsEvent e;
    e.kind = AnalyticsEvent::Kind::Design;
    e.id = std::string(id);
    Send(std::move(e));
}

void AnalyticsClient::Send(AnalyticsEvent event) {
    ClientState& s = State();
    event.unixTime = UnixNow();
    if (s.initialized && s.sink) {
        s.sink->Send(event);
        return;
    }
    // With 1024 events waiting, the 1025th is dropped and logs the warning; later drops are silent
    // until Shutdown resets the flag.
    if (s.pending.size() < kMaxPending) {
        s.pending.push_back(std::move(event));
    } else if (!s.overflowReported) {
        s.overflowReported = true;
        Log::Warn(
            fmt::format("analytics: not initialised; dropping events beyond the first {}", kMaxPending));
    }
}

void AnalyticsClient::SetSink(std::unique_ptr<AnalyticsSink> sink) {
    ClientState& s = State();
    s.customSink = sink != nullptr;
    s.sink = std::move(sink);
    // customSink is already false here, so Initialize builds the file sink.
    if (!s.sink && s.initialized) Initialize(); // back to the default file
}

void AnalyticsClient::Shutdown() { State() = ClientState{}; }

} // namespace shoreline
