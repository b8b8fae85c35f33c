/*
 * Checks how placeholders are filled and how nested reasons are rendered. FillPlaceholders
 * substitutes %1 to %9 in one pass, and a Reason renders its template and any nested Reason
 * through a translator callback.
 */
#include "shape/reason.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetra {
namespace {

// Only single digits are read, so %12 becomes %1 followed by the text 2; substituted values are
// never scanned again, so 50%2 survives.
TEST(Reason, PlaceholdersAreFilledInOnePass) {
    const struct {
        const char* why;
        std::string text;
        std::vector<std::string> values;
        std::string filled;
    } cases[] = {
        {"in order", "%1: %2", {"a", "b"}, "a: b"},
        {"out of order and twice", "%2 %1 %2", {"a", "b"}, "b a b"},
        {"a value's own placeholder stays", "%1 and %2", {"50%2", "x"}, "50%2 and x"},
        {"a placeholder without a value stays", "%1 of %3", {"a"}, "a of %3"},
        {"a percent before no digit 1-9 stays", "100% %0 %", {"a"}, "100% %0 %"},
        {"a digit after the placeholder is text", "%12", {"a", "b"}, "a2"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.values), c.filled) << c.why;
}

// A reason inside a reason is translated too; values never are.
TEST(Reason, NestedTemplatesAreTranslatedAndValuesKeptAsTheyAre) {
    const Reason inner(LUMETRA_REASON("test", "not a table: %1"), {std::string("too short")});
    const Reason outer(LUMETRA_REASON("test", "%1: %2"), {std::string("orders.dbf"), inner});
    EXPECT_EQ(outer.English(), "orders.dbf: not a table: too short");
    std::vector<std::string> asked;
    const std::string shown = outer.Render([&](const ReasonText& t) {
        asked.push_back(std::string(t.context) + "|" + t.text);
        return std::string(t.text) == "not a table: %1" ? std::string("keine Tabelle: %1") : std::string(t.text);
    });
    EXPECT_EQ(shown, "orders.dbf: keine Tabelle: too short");
    // The inner template is asked for before the outer one, and the plain string values never
    // reach the translator.
    EXPECT_EQ(asked, (std::vector<std::string>{"test|not a table: %1", "test|%1: %2"}));
    // A default Reason is empty, while one built from a template alone is not.
    EXPECT_TRUE(Reason().empty());
    EXPECT_FALSE(Reason(LUMETRA_REASON("test", "no such file")).empty());
}

}  // namespace
}  // namespace lumetra
