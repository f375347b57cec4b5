// Tests of the save file's value type: what each type reads as, records, and the text shown to players.
#include "platform/store/SaveValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shoreline {
namespace {

using Type = SaveValue::Type;

// Each row pairs a value with the one type it must report and the exact text it must print. A
// default-constructed value is the Bool false, there is no separate empty type. 3.f prints as "3",
// just as an int would, so the text alone does not tell the type.
TEST(SaveValueTest, EachTypeReadsBackOnlyAsItself) {
    struct Case {
        SaveValue value;
        Type type;
        std::string text;
    };
    const Case cases[] = {
        {SaveValue(true), Type::Bool, "true"},
        {SaveValue(), Type::Bool, "false"},
        {SaveValue(-42), Type::Int, "-42"},
        {SaveValue(0.1f), Type::Float, "0.1"},
        {SaveValue(3.f), Type::Float, "3"},
        {SaveValue(std::nanf("")), Type::Float, "nan"},
        {SaveValue(-INFINITY), Type::Float, "-inf"},
        {SaveValue("say \"hi\""), Type::String, "\"say \\\"hi\\\"\""},
        {SaveValue(std::string()), Type::String, "\"\""},
        {SaveValue::MakeRecord(), Type::Record, "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(c.value.ToString(), c.text);
        EXPECT_EQ(c.value.IsBool(), c.type == Type::Bool);
        EXPECT_EQ(c.value.IsInt(), c.type == Type::Int);
        EXPECT_EQ(c.value.IsFloat(), c.type == Type::Float);
        EXPECT_EQ(c.value.IsString(), c.type == Type::String);
        EXPECT_EQ(c.value.IsRecord(), c.type == Type::Record);
        // Another type's getter gives that type's zero, never a converted value.
        if (c.type != Type::Bool) {
            EXPECT_FALSE(c.value.AsBool());
        }
        if (c.type != Type::Int) {
            EXPECT_EQ(c.value.AsInt(), 0);
        }
        if (c.type != Type::Float) {
            EXPECT_EQ(c.value.AsFloat(), 0.f);
        }
        if (c.type != Type::String) {
            EXPECT_EQ(c.value.AsString(), "");
        }
        if (c.type != Type::Record) {
            EXPECT_TRUE(c.value.AsRecord().empty());
        }
        // The NaN row makes this more than a formality: a plain float comparison finds NaN unequal
        // to itself, so value equality has to treat two NaNs as the same.
        EXPECT_EQ(c.value, c.value);
    }
    // Equality looks at the type before the number, so 1, 1.f and true all differ.
    EXPECT_NE(SaveValue(1), SaveValue(1.f));
    EXPECT_NE(SaveValue(1), SaveValue(true));
}

TEST(SaveValueTest, RecordFieldsKeepOrderAndReplaceInPlace) {
    // Starts as Bool false; the first SetField turns it into a record.
    SaveValue payload;
    payload.SetField("InteractionNumber", 2);
    payload.SetField("InteractionStatus", true);
    SaveValue inner;
    inner.SetField("x", 1.5f);
    payload.SetField("Nested", inner);
    // The name exists already, so its value changes where it stands: the size stays 3 and index 0
    // now holds 3.
    payload.SetField("InteractionNumber", 3);

    ASSERT_TRUE(payload.IsRecord());
    ASSERT_EQ(payload.AsRecord().size(), 3u);
    EXPECT_EQ(payload.AsRecord()[0].name, "InteractionNumber");
    EXPECT_EQ(payload.FindField("InteractionNumber")->AsInt(), 3);
    EXPECT_EQ(payload.FindField("Nested")->FindField("x")->AsFloat(), 1.5f);
    EXPECT_EQ(payload.FindField("Missing"), nullptr);
    // A value that is no record has no fields, so the lookup gives null instead of failing.
    EXPECT_EQ(SaveValue(5).FindField("InteractionNumber"), nullptr);
    EXPECT_EQ(payload.ToString(), "{InteractionNumber: 3, InteractionStatus: true, Nested: {x: 1.5}}");
}

} // namespace
} // namespace shoreline
