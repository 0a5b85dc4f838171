// The reader of outside XML: what it takes, what it refuses whole, and the
// inputs JUCE's parser alone gets wrong.

#include "XmlInput.h"

#include "TestHelpers.h"

#include <string>

using namespace testing_support;

namespace
{
// Every parse runs under a 20-second watchdog, so an input that hangs the parser ends the test
// program. Passing text.size() lets embedded zero bytes reach the parser.
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    std::unique_ptr<juce::XmlElement> root;
    expectFinishesWithin (std::chrono::seconds (20), [&] { root = xmlinput::parseText (text.data(), text.size()); });
    return root;
}

std::string repeated (const std::string& unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::string written (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format = {})
{
    return element.toString (format).toStdString();
}

// A small tree with everything JUCE's writer escapes.
juce::XmlElement sampleTree()
{
    juce::XmlElement root ("OTLMIDIMAP");
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("ID", "Spr_LoP");
    // The name mixes quotes, markup characters, non-ASCII bytes, a tab and a CR LF, all of which
    // the writer must escape or encode.
    param->setAttribute ("NAME", juce::String::fromUTF8 ("\"quoted\" & <tagged> 'x' \xc3\xa9 \xf0\x9f\x8e\xb9 tab\tline\r\nend"));
    param->addTextElement ("Spring & <Low> Pass");
    root.createNewChildElement ("EMPTY");
    return root;
}
} // namespace

TEST (XmlInput, ReadsWhatJuceWritesInEveryFormat)
{
    const auto tree = sampleTree();
    // The default format writes a declaration and line breaks, singleLine drops the breaks, and
    // withoutHeader drops the declaration. isEquivalentTo with false also requires the same
    // attribute order.
    const juce::XmlElement::TextFormat formats[] = { {}, juce::XmlElement::TextFormat().singleLine(),
                                                     juce::XmlElement::TextFormat().withoutHeader() };
    for (const auto& format : formats)
    {
        const auto text = written (tree, format);
        SCOPED_TRACE (text);
        const auto root = parse (text);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->isEquivalentTo (&tree, false));
    }
}

TEST (XmlInput, RefusesWhatIsNotWellFormedWhole)
{
    // Every input here must give nullptr, with nothing partly read. This covers any document type
    // or entity declaration, bad or disallowed UTF-8 and characters, a declared encoding other
    // than UTF-8, comment and CDATA misuse, and references with more digits than JUCE reads.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "blank", "  \r\n" },
        { "no element", "<?xml version=\"1.0\"?>" },
        { "words", "just some words" },
        { "unquoted value", "<a b=1/>" },
        { "unquoted value before others", "<a><b c=1 d=\"2\"/><e/></a>" },
        { "attribute without a value", "<a b/>" },
        { "attribute twice", "<a b=\"1\" b=\"2\"/>" },
        { "mismatched close tag", "<a><b></c></a>" },
        { "close tag part-way", "<a><b/></a><c/></a>" },
        { "second root", "<a/><a/>" },
        { "text after the root", "<a/>text" },
        { "unclosed root", "<a><b/>" },
        { "start tag cut short", "<a><b c=\"1\"" },
        { "less-than in a value", "<a b=\"<\"/>" },
        { "lone ampersand", "<a>&</a>" },
        { "undefined entity", "<a>&nbsp;</a>" },
        { "entity in another case", "<a>&AMP;</a>" },
        { "reference to a control character", "<a>&#1;</a>" },
        { "reference to a surrogate", "<a>&#xD800;</a>" },
        { "reference beyond Unicode", "<a>&#x110000;</a>" },
        { "document type", "<!DOCTYPE a><a/>" },
        { "entity declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>" },
        { "declaration not first", " <?xml version=\"1.0\"?><a/>" },
        { "zero byte", std::string ("<a>", 3) + std::string (1, '\0') + "</a>" },
        { "control character", "<a>\x01</a>" },
        { "byte that is not UTF-8", "<a>\xff</a>" },
        { "continuation byte alone", "<a>\x80</a>" },
        { "character cut at the end", "<a/>\xe2\x82" },
        { "overlong slash", "<a>\xc0\xaf</a>" },
        { "overlong three bytes", "<a>\xe0\x80\xaf</a>" },
        { "overlong four bytes", "<a>\xf0\x80\x80\xaf</a>" },
        { "encoded high surrogate", "<a>\xed\xa0\x80</a>" },
        { "encoded low surrogate", "<a>\xed\xbf\xbf</a>" },
        { "beyond U+10FFFF", "<a>\xf4\x90\x80\x80</a>" },
        { "U+FFFE", "<a>\xef\xbf\xbe</a>" },
        { "U+FFFF in a name", "<a\xef\xbf\xbf/>" },
        { "declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>" },
        { "unterminated comment", "<a><!-- x</a>" },
        { "double hyphen in a comment", "<a><!-- x -- y --></a>" },
        { "CDATA end in text", "<a>]]></a>" },
        { "hexadecimal reference longer than JUCE reads", "<a b=\"&#x000000041;\"/>" },
        { "decimal reference longer than JUCE reads", "<a>&#0000000000065;</a>" },
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ (parse (text), nullptr) << name;
}

TEST (XmlInput, ReferencesAsLongAsJuceReadsAreRead)
{
    // References with leading zeros still resolve up to that length: &#x00000041; gives A and
    // &#000000000066; gives B. They sit alongside a four-byte and a two-byte character reference
    // and the five predefined entities.
    const auto root = parse ("<a b=\"&#x00000041;&#000000000066;&#x1F3B9;&#233;\">&#x43;&lt;&gt;&amp;&quot;&apos;</a>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("b"), juce::String::fromUTF8 ("AB\xf0\x9f\x8e\xb9\xc3\xa9"));
    EXPECT_EQ (root->getAllSubText(), "C<>&\"'");
}

TEST (XmlInput, ProcessingInstructionsInsideElementsAreLeftOut)
{
    // Each text reads as the same one without its instructions inside the root.
    const std::pair<std::string, std::string> cases[] = {
        { "<a><?x?>b</a>", "<a>b</a>" },
        { "<a><?x?> b</a>", "<a> b</a>" },
        { "<a>t<?x y z?>u<?w?></a>", "<a>tu</a>" },
        { "<a><?x?>&amp;<b c=\"1\"><?y?>text<?z?></b></a>", "<a>&amp;<b c=\"1\">text</b></a>" },
        { "<a><?x ?> <b/><?y?></a>", "<a> <b/></a>" },
        { "<a><![CDATA[<?x?>]]><?y?>z</a>", "<a><![CDATA[<?x?>]]>z</a>" },
        { "<a><!-- <?x?> --><?y?>z</a>", "<a><!-- <?x?> -->z</a>" },
        { "<?xml version=\"1.0\"?><?before?><!-- c --><a><?x?>b</a><?after?>", "<a>b</a>" },
    };
    for (const auto& [text, withoutInstructions] : cases)
    {
        SCOPED_TRACE (text);
        const auto root = parse (text);
        // The expected tree comes from juce::parseXML on the text with the instructions deleted.
        // Instructions inside CDATA or a comment are content and stay, and those before or after
        // the root are dropped along with the declaration and comment.
        const auto expected = juce::parseXML (juce::String (withoutInstructions));
        ASSERT_NE (root, nullptr);
        ASSERT_NE (expected, nullptr);
        EXPECT_TRUE (root->isEquivalentTo (expected.get(), false)) << root->toString().toStdString();
    }
}

TEST (XmlInput, LimitsNestingNamesAndSize)
{
    const auto nested = [] (int depth) { return repeated ("<a>", (size_t) depth) + repeated ("</a>", (size_t) depth); };
    // Exactly maxDepth levels parse, and one more level is refused.
    EXPECT_NE (parse (nested (xmlinput::maxDepth)), nullptr);
    EXPECT_EQ (parse (nested (xmlinput::maxDepth + 1)), nullptr);

    // White space after the root element is part of a well-formed document.
    const std::string root = "<a/>";
    // padded(n) is n bytes in total, so maxTextBytes is the largest input accepted, counting
    // trailing spaces.
    const auto padded = [&root] (size_t size) { return root + std::string (size - root.size(), ' '); };
    EXPECT_NE (parse (padded (xmlinput::maxTextBytes)), nullptr);
    EXPECT_EQ (parse (padded (xmlinput::maxTextBytes + 1)), nullptr);
    // The three mark bytes plus maxTextBytes - 3 bytes sit exactly at the limit, so the mark
    // counts toward the size.
    EXPECT_NE (parse ("\xef\xbb\xbf" + padded (xmlinput::maxTextBytes - 3)), nullptr); // a byte-order mark counts

    // JUCE keeps every tag and attribute name in a global pool, sorted on
    // each insertion: many distinct names take it seconds and stay there.
    const auto named = [] (size_t tags, size_t attributes) {
        std::string text = "<a>";
        for (size_t i = 1; i < tags; ++i)
            text += "<t" + std::to_string (i) + "/>";
        text += "<b";
        for (size_t i = 0; i < attributes; ++i)
            text += " x" + std::to_string (i) + "=\"\"";
        return text + "/></a>";
    };
    // named(t, a) uses t + a + 1 distinct names: a, t1 to t(t-1), b, and x0 to x(a-1). With t =
    // maxDistinctNames/2 and a one less, an even limit is met exactly and parses. One more
    // attribute is one over the limit, and t = maxDistinctNames + 1 is two over.
    EXPECT_NE (parse (named (xmlinput::maxDistinctNames / 2, xmlinput::maxDistinctNames / 2 - 1)), nullptr);
    EXPECT_EQ (parse (named (xmlinput::maxDistinctNames / 2, xmlinput::maxDistinctNames / 2)), nullptr);
    EXPECT_EQ (parse (named (xmlinput::maxDistinctNames + 1, 0)), nullptr);
    // Only three distinct names across 200 elements, so the element count itself is not limited.
    EXPECT_NE (parse (repeated ("<a x=\"1\" y=\"2\">", 200) + repeated ("</a>", 200)), nullptr); // names repeat freely

    // JUCE builds an attribute value by appending piece by piece, copying the
    // whole each time; our values are short.
    const auto value = [] (size_t bytes) { return "<a b=\"" + std::string (bytes - 1, 'x') + "&#xE9;\"/>"; };
    // value(n) decodes to n - 1 ASCII bytes plus a two-byte character, n + 1 bytes. value(max - 1)
    // is exactly maxAttributeValueBytes and parses, while value(max) is one byte over.
    EXPECT_NE (parse (value (xmlinput::maxAttributeValueBytes - 1)), nullptr); // U+00E9 takes two bytes
    EXPECT_EQ (parse (value (xmlinput::maxAttributeValueBytes)), nullptr);
}

TEST (XmlInput, FilesAreReadInUtf8AndUtf16)
{
    resetDataFolder();
    const auto file = dataFolder().getChildFile ("read.xml");
    ASSERT_TRUE (dataFolder().createDirectory());
    const auto tree = sampleTree();
    // All three files declare UTF-16. The UTF-8 ones must still parse, so the bytes and the mark
    // decide the encoding.
    const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + tree.toString (juce::XmlElement::TextFormat().withoutHeader());

    struct Case
    {
        const char* name;
        bool asUtf16;
        bool byteOrderMark;
    };
    for (const auto& c : { Case { "UTF-8", false, false }, Case { "UTF-8 with a byte-order mark", false, true },
                           Case { "UTF-16 with a byte-order mark", true, true } })
    {
        SCOPED_TRACE (c.name);
        file.deleteFile();
        ASSERT_TRUE (file.replaceWithText (text, c.asUtf16, c.byteOrderMark));
        const auto root = xmlinput::parseFile (file);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->isEquivalentTo (&tree, false));
    }

    // Big-endian UTF-16, and UTF-16 that is broken.
    const auto utf16 = [] (std::initializer_list<int> units, bool bigEndian) {
        // FE FF marks big-endian and FF FE marks little-endian, and each unit follows as two bytes
        // in that order. For example, '<' (0x3C) little-endian becomes 3C 00.
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        for (const int unit : units)
        {
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    // Only the big-endian file is valid, and its surrogate pair D83C DFB9 must come out as one
    // character. The others hold a lone surrogate, a zero unit or a trailing odd byte and must be
    // refused.
    const std::pair<const char*, std::string> files[] = {
        { "big-endian", utf16 ({ '<', 'a', '>', 0xD83C, 0xDFB9, '<', '/', 'a', '>' }, true) },
        { "unpaired high surrogate", utf16 ({ '<', 'a', '>', 0xD83C, 'x', '<', '/', 'a', '>' }, false) },
        { "unpaired low surrogate", utf16 ({ '<', 'a', '>', 0xDFB9, '<', '/', 'a', '>' }, false) },
        { "surrogate at the end", utf16 ({ '<', 'a', '/', '>', 0xD83C }, false) },
        { "zero unit", utf16 ({ '<', 'a', '/', '>', 0, '<', 'b', '/', '>' }, false) },
        { "odd size", utf16 ({ '<', 'a', '/', '>' }, false) + "x" },
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto root = xmlinput::parseFile (file);
        if (std::string (name) == "big-endian")
        {
            ASSERT_NE (root, nullptr);
            EXPECT_EQ (root->getAllSubText(), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"));
        }
        else
        {
            EXPECT_EQ (root, nullptr);
        }
    }

    // Missing, a folder, too large.
    EXPECT_EQ (xmlinput::parseFile (dataFolder().getChildFile ("missing.xml")), nullptr);
    // A folder gives nullptr just as a missing file does.
    EXPECT_EQ (xmlinput::parseFile (dataFolder()), nullptr);
    // This is maxTextBytes + 4 bytes, one element over the limit, so parseFile refuses it by size
    // just as parseText does.
    const std::string large = "<a/>" + std::string (xmlinput::maxTextBytes, ' ');
    ASSERT_TRUE (file.replaceWithData (large.data(), large.size()));
    EXPECT_EQ (xmlinput::parseFile (file), nullptr);
}

TEST (XmlInput, WorstCasesUpToTheLimitsAreQuick)
{
    // head, then copies of unit up to the size limit, then tail.
    const auto filled = [] (const std::string& head, const std::string& unit, const std::string& tail) {
        std::string text = head;
        // Appends whole units only while the text plus tail stays within maxTextBytes, so each
        // input ends at or under the size limit.
        while (text.size() + unit.size() + tail.size() <= xmlinput::maxTextBytes)
            text += unit;
        return text + tail;
    };
    // Each copy of the unit is 11 bytes of text that decode to three bytes.
    const auto references = [] (size_t count) { return repeated ("x&#65;&amp;", count / 2); };
    const auto valueAtLimit = references (xmlinput::maxAttributeValueBytes / 2);
    const auto attributesAtLimit = [&valueAtLimit] {
        std::string attributes;
        for (int i = 0; i < 20; ++i)
            attributes += " v" + std::to_string (i) + "=\"" + valueAtLimit + "\"";
        return attributes;
    }();
    const auto distinctNames = [] {
        std::string text = "<a>";
        // Counts down from maxDistinctNames - 1, so with a there are maxDistinctNames names. The
        // fill below reuses t1 and a, keeping the count at the limit.
        for (size_t i = xmlinput::maxDistinctNames - 1; i > 0; --i)
            text += "<t" + std::to_string (i) + "/>";
        return text;
    }();

    const std::pair<const char*, std::string> cases[] = {
        { "references in one value", "<a b=\"" + references (400000) + "\"/>" },
        { "values at their limit", filled ("<a>", "<b" + attributesAtLimit + "/>", "</a>") },
        { "references in text", filled ("<a>", "x&#65;&amp;", "</a>") },
        { "distinct names", filled (distinctNames, "<t1 a=\"1\"/>", "</a>") },
        { "instructions before text", filled ("<a>", "<?x?>b", "</a>") },
        { "comments before text", filled ("<a>", "<!-- c -->b", "</a>") },
        { "character data sections", filled ("<a>", "<![CDATA[x]]>", "</a>") },
        { "deepest nesting, many times", filled ("<a>", repeated ("<b>", xmlinput::maxDepth - 1) + repeated ("</b>", xmlinput::maxDepth - 1), "</a>") },
        { "long tag name", filled ("<a", "b", "/>") },
        { "long attribute name", filled ("<a ", "b", "=\"\"/>") },
        { "empty elements", filled ("<a>", "<b/>", "</a>") },
    };
    for (const auto& [name, text] : cases)
    {
        // The parse result is discarded; only the time is checked, against 1000 ms, or 10000 ms
        // under sanitizers. The time includes starting the watchdog thread.
        const auto taken = millisecondsTaken ([&] { parse (text); });
        EXPECT_LT (taken, (double) timeBudget (std::chrono::milliseconds (1000)).count()) << name;
    }
}
