/*
 * Pins down the XML layer in both directions: the exact text the writer produces, and what the
 * reader accepts, refuses or treats as absent. Writer calls build a tree in call order, ToString
 * yields the document, and parsing gives nodes whose typed getters return an optional value. Float
 * text gets its own tests, since saved numbers must come back bit for bit. Reading is lenient
 * about element order, unknown elements and missing ones, but strict about malformed documents,
 * values of the wrong form and content after the root. The last test takes the same path through
 * files on disk.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/io/files.h"
#include "engine/io/xml.h"
#include "tests/support/temp_folder.h"

namespace {

using engine::io::XmlDocument;
using engine::io::XmlEnumName;
using engine::io::XmlNode;
using engine::io::XmlWriter;

enum class Scheme : std::int32_t { CatchZone = 0, Leading = 1, Facing = 2 };
// The numbers repeat the values of Scheme by hand, so the two have to be changed together.
constexpr XmlEnumName kSchemeNames[] = {{0, "CatchZone"}, {1, "Leading"}, {2, "Facing"}};

constexpr char kBom[] = "\xEF\xBB\xBF";
// Covers everything up to and including the root's start tag, byte order mark first, so a test
// need only append the children and the end tag.
constexpr char kHead[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<SaveGame xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// Throws because ASSERT macros cannot be used in a function that returns a value. googletest
// reports the exception as a failure of the calling test, with the parser's message in it.
XmlDocument ParseOrFail(std::string_view text) {
    std::string error;
    std::optional<XmlDocument> document = XmlDocument::Parse(text, &error);
    if (!document) throw std::runtime_error("parse failed: " + error);
    return std::move(*document);
}

// Compares the whole document as one string, so indentation, element order, spacing in empty tags
// and the missing final line end are all fixed. A change to any of them alters the saved files'
// bytes.
TEST(XmlWriter, WritesTheExactDocumentLayout) {
    XmlWriter writer("SaveGame");
    writer.Field("highScore", 0);
    writer.Field("musicVolume", 0.71f);
    writer.Field("throwTiming", -4.0f);
    writer.Field("playFlipped", false);
    writer.Field("useGrip", true);
    // Nine billion is beyond the 32-bit maximum of 2147483647, so this goes through the 64-bit
    // form.
    writer.Field("big", std::int64_t{9000000000});
    // An element closed with nothing inside collapses to a single empty tag, as does the blank
    // text field further down.
    writer.Begin("Achievements");
    writer.End();
    writer.Begin("route");
    writer.Begin("Point");
    writer.Field("y", 2.5f);
    writer.Field("x", -1.0f);
    writer.End();
    writer.End();
    // In element text the ampersand and the less-than sign are escaped, while double quotes stay
    // as they are.
    writer.Field("name", "Tom & \"Jerry\" <3");
    writer.Field("blank", "");
    writer.EnumField("catchScheme", static_cast<std::int32_t>(Scheme::Leading), kSchemeNames);

    const std::string expected = std::string(kHead) +
                                 "  <highScore>0</highScore>\n"
                                 "  <musicVolume>0.71</musicVolume>\n"
                                 "  <throwTiming>-4</throwTiming>\n"
                                 "  <playFlipped>false</playFlipped>\n"
                                 "  <useGrip>true</useGrip>\n"
                                 "  <big>9000000000</big>\n"
                                 "  <Achievements />\n"
                                 "  <route>\n"
                                 "    <Point>\n"
                                 "      <y>2.5</y>\n"
                                 "      <x>-1</x>\n"
                                 "    </Point>\n"
                                 "  </route>\n"
                                 "  <name>Tom &amp; \"Jerry\" &lt;3</name>\n"
                                 "  <blank />\n"
                                 "  <catchScheme>Leading</catchScheme>\n"
                                 "</SaveGame>";
    // The root was never ended by a call, so ToString must supply its end tag.
    EXPECT_EQ(writer.ToString(), expected) << "no line end after the root's end tag";
}

TEST(XmlWriter, ExtraEndsNeverCloseTheRootAndOpenElementsAreClosed) {
    XmlWriter writer("Root");
    // Had this closed the root, "open" would become a second root element and the parse below
    // would fail.
    writer.End();
    writer.Begin("open");
    writer.Field("a", 1);
    const std::string text = writer.ToString();
    const XmlDocument document = ParseOrFail(text);
    EXPECT_EQ(document.Root().name(), "Root");
    EXPECT_EQ(document.Root().Child("open").Child("a").Int(), 1);
}

TEST(XmlFloats, ShortestTextThatReadsBackToTheSameFloat) {
    // Shortest means no digits beyond those needed to find the same float: 0.71f prints as 0.71,
    // not as the longer decimal value it really stores, while a third needs eight digits.
    // Exponents have a sign and at least two digits, and infinities use the XML Schema spelling.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.9f, "0.9"},
        {0.71f, "0.71"},
        {-4.0f, "-4"},
        {1200.0f, "1200"},
        {2.2f, "2.2"},
        {0.1f, "0.1"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1e-7f, "1e-07"},
        {3.4028235e38f, "3.4028235e+38"},
        {1.0f / 3.0f, "0.33333334"},
        {HUGE_VALF, "INF"},
        {-HUGE_VALF, "-INF"},
        {26.663f, "26.663"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::io::FloatText(c.value), c.text);
        const std::optional<float> back = engine::io::ParseFloatText(c.text);
        ASSERT_TRUE(back) << c.text;
        // Bits are compared because 0.0f == -0.0f is true, so a lost minus sign would pass an
        // ordinary comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(c.value)) << c.text;
    }
    // NaN stands apart from the table since many bit patterns share this one text and NaN never
    // equals itself.
    EXPECT_EQ(engine::io::FloatText(std::nanf("")), "NaN");
    EXPECT_TRUE(std::isnan(*engine::io::ParseFloatText("NaN")));
}

// Tries about 33,600 evenly spaced patterns, some 65 for each exponent. The counter has 64 bits
// because a 32-bit one would wrap round before it could exceed 0xffffffff, and the loop would not
// end.
TEST(XmlFloats, EveryFloatPatternRoundTrips) {
    // A stride through the whole bit space covers subnormals, both signs and every exponent.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 0x0001f3a7u) {
        // The counter is a bit pattern, not a number to convert, hence the bit_cast.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (std::isnan(value)) continue;
        const std::optional<float> back = engine::io::ParseFloatText(engine::io::FloatText(value));
        ASSERT_TRUE(back) << engine::io::FloatText(value);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), static_cast<std::uint32_t>(bits));
    }
}

TEST(XmlFloats, ReadsSchemaTextOutsideTheFloatRangeAsItsRoundedValue) {
    // Decimal text too small or too large for a float is still a float value: it rounds to zero
    // or to infinity, keeping its sign.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"1e-50", 0.0f},     {"-1e-50", -0.0f},        {"0.000000000000000000000000000000000000000000000000001", 0.0f},
        {"1e39", HUGE_VALF}, {"-3.5e300", -HUGE_VALF}, {"+1e39", HUGE_VALF},
    };
    for (const auto& c : cases) {
        const std::optional<float> value = engine::io::ParseFloatText(c.text);
        ASSERT_TRUE(value) << c.text;
        // The bit comparison is what tells the expected -0 for "-1e-50" from plain zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*value), std::bit_cast<std::uint32_t>(c.value)) << c.text;
    }
}

TEST(XmlReader, ReadsWhatTheWriterWrote) {
    XmlWriter writer("Record");
    writer.Field("count", -17);
    writer.Field("total", std::int64_t{-9000000000});
    writer.Field("ratio", 0.3f);
    writer.Field("on", true);
    // Leading and trailing spaces belong to the value, and so does the text of a single space in
    // the next field; a parser that trims or drops blank text would lose them.
    writer.Field("text", "  spaced <&> ");
    writer.Field("space", " ");
    writer.EnumField("scheme", 2, kSchemeNames);
    writer.Begin("list");
    for (const char* item : {"a", "b", "c"}) writer.Field("string", item);
    writer.End();

    const XmlDocument document = ParseOrFail(writer.ToString());
    const XmlNode root = document.Root();
    EXPECT_EQ(root.name(), "Record");
    EXPECT_EQ(root.Child("count").Int(), -17);
    EXPECT_EQ(root.Child("total").Int64(), -9000000000);
    EXPECT_EQ(root.Child("ratio").Float(), 0.3f);
    EXPECT_EQ(root.Child("on").Bool(), true);
    EXPECT_EQ(root.Child("text").String(), "  spaced <&> ");
    EXPECT_EQ(root.Child("space").String(), " ");
    EXPECT_EQ(root.Child("scheme").Enum(kSchemeNames), 2);
    std::string items;
    // Children with a name returns the matching elements in document order, which the joined "abc"
    // depends on.
    for (const XmlNode& item : root.Child("list").Children("string")) items += *item.String();
    EXPECT_EQ(items, "abc");
    // Only direct children count: seven fields and "list", not the three strings inside it.
    EXPECT_EQ(root.Children().size(), 8u);
}

TEST(XmlReader, ToleratesOrderUnknownAndMissingElementsWithOrWithoutTheMark) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Point xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" extra=\"1\">"
        "<unknown><deep>1</deep></unknown><x> 4 </x><y>+2.5</y><flag>1</flag></Point>";
    // Runs the same body with and without the UTF-8 byte order mark; the result must not differ.
    for (const std::string& text : {body, std::string(kBom) + body}) {
        const XmlDocument document = ParseOrFail(text);
        const XmlNode root = document.Root();
        // Spaces around a number are ignored and a leading plus is allowed, so " 4 " reads as 4
        // both as a float and as an integer. For a flag, "1" means true.
        EXPECT_EQ(root.Child("x").Float(), 4.0f);
        EXPECT_EQ(root.Child("y").Float(), 2.5f);
        EXPECT_EQ(root.Child("x").Int(), 4);
        EXPECT_EQ(root.Child("flag").Bool(), true);
        EXPECT_FALSE(root.Child("missing"));
        EXPECT_EQ(root.Child("missing").Int(), std::nullopt);
        // A missing child is an empty node that can itself be asked for children and values, so
        // callers can chain through absent elements without a check at each step.
        EXPECT_EQ(root.Child("missing").Child("deeper").String(), std::nullopt);
        EXPECT_TRUE(root.Child("missing").Children().empty());
    }
}

TEST(XmlReader, BadValuesReadAsNothing) {
    const XmlDocument document = ParseOrFail(
        "<r><i>abc</i><f>1.5</f><o>99999999999</o><b>yes</b><n>nan</n><e>Sideways</e><h>0x10</h>"
        "<empty "
        "/><d>7</d><inf>inf</inf><pm>+-5</pm><mp>-+5</mp><pp>++5</pp><plus>+5</plus><member>2</member><negative>-1</"
        "negative></r>");
    const XmlNode root = document.Root();
    EXPECT_EQ(root.Child("i").Int(), std::nullopt);
    EXPECT_EQ(root.Child("f").Int(), std::nullopt);
    // 99999999999 does not fit in 32 bits and reads as nothing, not as a wrapped or clamped
    // number; the 64-bit getter on the same element returns it.
    EXPECT_EQ(root.Child("o").Int(), std::nullopt);
    EXPECT_EQ(root.Child("o").Int64(), 99999999999);
    EXPECT_EQ(root.Child("b").Bool(), std::nullopt);
    // Only the schema spellings NaN and INF count. The lower-case forms and hexadecimal, which
    // strtof would take, are refused.
    EXPECT_EQ(root.Child("n").Float(), std::nullopt);
    EXPECT_EQ(root.Child("inf").Float(), std::nullopt);
    EXPECT_EQ(root.Child("h").Float(), std::nullopt);
    EXPECT_EQ(root.Child("i").Float(), std::nullopt);
    EXPECT_EQ(root.Child("e").Enum(kSchemeNames), std::nullopt);
    // A number is read only when it is a member's.
    EXPECT_EQ(root.Child("d").Enum(kSchemeNames), std::nullopt);
    EXPECT_EQ(root.Child("member").Enum(kSchemeNames), 2);
    EXPECT_EQ(root.Child("negative").Enum(kSchemeNames), std::nullopt);
    // One sign at most.
    for (const char* name : {"pm", "mp", "pp"}) {
        EXPECT_EQ(root.Child(name).Int(), std::nullopt) << name;
        EXPECT_EQ(root.Child(name).Int64(), std::nullopt) << name;
        EXPECT_EQ(root.Child(name).Float(), std::nullopt) << name;
    }
    EXPECT_EQ(root.Child("plus").Int(), 5);
    EXPECT_EQ(root.Child("plus").Float(), 5.0f);
    // An element that is present but empty gives an empty string, whereas a missing one gives
    // nothing. As a number both give nothing.
    EXPECT_EQ(root.Child("empty").String(), "");
    EXPECT_EQ(root.Child("empty").Int(), std::nullopt);
}

TEST(XmlReader, MalformedDocumentsAreErrors) {
    // Covers input with no content, a bare byte order mark, plain text, a declaration without a
    // root, unclosed and wrongly nested elements, and an unfinished attribute.
    const char* cases[] = {
        "",        "\xEF\xBB\xBF",   "not xml at all", "<?xml version=\"1.0\"?>", "<playbook><plays>",
        "<a></b>", "<a><b></a></b>", "<a x=\"1></a>",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(XmlDocument::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // Messages must fit on one line, whatever the parser reports.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// text (ASCII) in UTF-16, after the byte order mark bom, then nulUnits code units of zero.
std::string Utf16Le(const std::string& bom, const std::string& text, int nulUnits, bool bigEndian = false) {
    std::string bytes = bom;
    // Each ASCII letter becomes two bytes, the other one zero: 'A' is 41 00 in little-endian order
    // and 00 41 in big-endian.
    for (const char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes + std::string(static_cast<size_t>(nulUnits) * 2, '\0');
}

std::string Utf32Le(const std::string& text, int nulUnits) {
    // The length of 4 keeps the two zero bytes of the mark. Its first two bytes equal the UTF-16
    // little-endian mark, so a reader has to test for the longer one first.
    std::string bytes("\xFF\xFE\0\0", 4);
    for (const char c : text) bytes += std::string{c, '\0', '\0', '\0'};
    return bytes + std::string(static_cast<size_t>(nulUnits) * 4, '\0');
}

// What the parser would read and then drop on the next write makes the whole document unreadable.
TEST(XmlReader, ContentAfterTheRootElementIsAnError) {
    // Lengths are given so that NULs stay in the strings. In the first such case 33 characters of
    // markup, four written NULs and the literal's terminator make 38. The UTF-16 case joins two
    // pieces, the second without a mark, to place another root after the padding.
    const std::string cases[] = {
        "<SaveGame><tds>1</tds></SaveGame><SaveGame><tds>2</tds></SaveGame>",
        "<SaveGame><tds>1</tds></SaveGame>trailing text",
        "<SaveGame><tds>1</tds></SaveGame><![CDATA[x]]>",
        std::string("<SaveGame><tds>1</tds></SaveGame>\0\0\0\0", 38),
        std::string("<SaveGame><tds>1</tds>\0<tds>2</tds></SaveGame>", 47),
        // The same NUL padding and second root in wider encodings.
        Utf16Le("\xFF\xFE", "<SaveGame><tds>1</tds></SaveGame>", 2) + Utf16Le("", "<SaveGame />", 0),
        Utf16Le("\xFE\xFF", "<SaveGame><tds>1</tds></SaveGame>", 2, true),
        Utf32Le("<SaveGame><tds>1</tds></SaveGame>", 4),
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(XmlDocument::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // XML allows white space, comments and processing instructions after the root, so these must
    // still parse.
    const char* fine[] = {
        "<SaveGame />\n\n",
        "<?xml version=\"1.0\"?>\n<!-- note --><SaveGame /><!-- after -->\n<?pi x?>",
    };
    // The same encodings without padding must parse, which shows that the cases above fail for
    // what follows the root and not for their encoding.
    const std::string wide[] = {
        Utf16Le("\xFF\xFE", "<SaveGame><tds>1</tds></SaveGame>", 0),
        Utf16Le("\xFE\xFF", "<SaveGame><tds>1</tds></SaveGame>", 0, true),
        Utf32Le("<SaveGame><tds>1</tds></SaveGame>", 0),
    };
    for (const std::string& text : wide) {
        std::string error;
        const std::optional<XmlDocument> document = XmlDocument::Parse(text, &error);
        ASSERT_TRUE(document) << error;
        EXPECT_EQ(document->Root().Child("tds").Int(), 1);
    }
    // The error pointer is optional, so a caller who needs no message may pass null.
    for (const char* text : fine) EXPECT_TRUE(XmlDocument::Parse(text, nullptr)) << text;
}

TEST(XmlDocumentFiles, SaveAndLoadAndReportMissingFiles) {
    testing_support::TempFolder folder;
    XmlWriter writer("Record");
    writer.Field("value", 12);
    std::string error;
    ASSERT_TRUE(writer.Save(folder / "record.xml", &error)) << error;

    const std::optional<std::string> bytes = engine::io::ReadFile(folder / "record.xml");
    // The file holds exactly the text of ToString. An unreadable file would be nullopt, which
    // equals no string, so no separate check is needed.
    EXPECT_EQ(bytes, writer.ToString());
    std::optional<XmlDocument> document = XmlDocument::Load(folder / "record.xml", &error);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(document->Root().Child("value").Int(), 12);

    EXPECT_FALSE(XmlDocument::Load(folder / "absent.xml", &error));
    EXPECT_NE(error.find("absent.xml"), std::string::npos) << error;
    // This file exists but is malformed. Parse is given only text, so the file name in the message
    // has to be added by Load.
    folder.Write("broken.xml", "<Record><value>1</Record>");
    EXPECT_FALSE(XmlDocument::Load(folder / "broken.xml", &error));
    EXPECT_NE(error.find("broken.xml"), std::string::npos) << error;
}

}  // namespace
