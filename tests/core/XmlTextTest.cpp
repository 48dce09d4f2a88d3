/*
 * Checks XML escaping through both the function that returns a new string and the one that appends
 * to an existing string.
 */
#include "core/XmlText.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(XmlText, TheMarkupCharactersBecomeEntitiesAndEverythingElseStays) {
    const struct {
        const char* text;
        const char* xml;
    } cases[] = {
        {"", ""},
        {"Батарея: 2ЛТ(150-100-12) × 4", "Батарея: 2ЛТ(150-100-12) × 4"},
        {"a < b && c > \"d\"", "a &lt; b &amp;&amp; c &gt; &quot;d&quot;"},
        {"&amp;", "&amp;amp;"},
        {"'", "'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xmlEscaped(c.text), c.xml) << c.text;
        // Text already in the string must stay unescaped.
        std::string out = "<p>";
        appendXmlEscaped(out, c.text);
        EXPECT_EQ(out, std::string("<p>") + c.xml) << c.text;
    }
}

} // namespace
} // namespace velkor
