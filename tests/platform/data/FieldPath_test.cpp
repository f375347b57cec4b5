// Dotted field paths, as scripts and the inspector write them, walk the registry's descriptions.
#include "platform/data/FieldRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace shoreline {
namespace {

struct Payment {
    int remaining = 40;
    glm::vec2 offset{1.f, 2.f};
    static void Describe(Fields<Payment>& f) {
        f("remaining", &Payment::remaining)("offset", &Payment::offset);
    }
};
struct Station {
    std::string label = "storage";
    glm::vec3 spot{3.f, 4.f, 5.f};
    Payment payment;
    static void Describe(Fields<Station>& f) {
        f("label", &Station::label)("spot", &Station::spot)("payment", &Station::payment);
    }
};

TEST(FieldPathTest, PathsReachNestedFieldsAndAxesAndNameWhatIsMissing) {
    Station station;
    const auto& fields = TypeOf<Station>().fields;
    struct Case {
        const char* path;
        const void* value; // where the path must land; null when it must fail
        int axis;
        const char* error;
    };
    const Case cases[] = {
        {"label", &station.label, -1, ""},
        {"spot", &station.spot, -1, ""},
        {"spot.z", &station.spot, 2, ""},
        {"payment.remaining", &station.payment.remaining, -1, ""},
        {"payment.offset.y", &station.payment.offset, 1, ""},
        // Whether a vec2 has a z is for the reader, who sees the value.
        {"payment.offset.z", &station.payment.offset, 2, ""},
        {"colour", nullptr, -1, "Station has no field 'colour'"},
        {"payment.owed", nullptr, -1, "Station has no field 'owed'"},
        // A part after a plain field is never ignored.
        {"label.b", nullptr, -1, "'label' has no part 'b'"},
        {"spot.y.z", nullptr, -1, "'spot' has no part 'y'"},
        {"spot.q", nullptr, -1, "'spot' has no part 'q'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FieldPathTarget target;
        std::string error;
        const bool found = ResolveFieldPath(fields, &station, "Station", c.path, target, error);
        EXPECT_EQ(found, c.value != nullptr);
        EXPECT_EQ(error, c.error);
        if (!found) continue;
        EXPECT_EQ(target.value, c.value);
        EXPECT_EQ(target.axis, c.axis);
    }
}

} // namespace
} // namespace shoreline
