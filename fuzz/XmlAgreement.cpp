#include "XmlAgreement.h"

#include "FuzzSupport.h"
#include "XmlInput.h"

#include <expat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xmlagreement
{
namespace
{
// An element as the comparison sees it: its tag, its attributes in order and
// its child elements.
struct Element
{
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
};

// Line breaks and tabs in attribute values: XML turns them into spaces
// (after joining CR LF), JUCE keeps them. Both sides are compared after the
// same mapping, so only a real difference shows.
std::string normalised (std::string value)
{
    std::string result;
    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;
        result += (value[i] == '\r' || value[i] == '\n' || value[i] == '\t') ? ' ' : value[i];
    }
    return result;
}

struct TreeBuilder
{
    Element document;
    std::vector<Element*> open { &document };
};

void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& builder = *static_cast<TreeBuilder*> (userData);
    Element element;
    element.tag = name;
    for (auto** a = attributes; *a != nullptr; a += 2)
        element.attributes.emplace_back (a[0], normalised (a[1]));
    auto& siblings = builder.open.back()->children;
    siblings.push_back (std::move (element));
    builder.open.push_back (&siblings.back());
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    static_cast<TreeBuilder*> (userData)->open.pop_back();
}

// expat's tree of a well-formed text (its one root), or false.
bool expatTree (const char* text, size_t size, Element& root)
{
    TreeBuilder builder;
    const std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    if (XML_Parse (parser.get(), text, static_cast<int> (size), XML_TRUE) != XML_STATUS_OK || builder.document.children.size() != 1)
        return false;
    root = std::move (builder.document.children.front());
    return true;
}

Element juceTree (const juce::XmlElement& element)
{
    Element result;
    result.tag = element.getTagName().toStdString();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        result.attributes.emplace_back (element.getAttributeName (i).toStdString(),
                                        normalised (element.getAttributeValue (i).toStdString()));
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            result.children.push_back (juceTree (*child));
    return result;
}

bool same (const Element& a, const Element& b)
{
    if (a.tag != b.tag || a.attributes != b.attributes || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (! same (a.children[i], b.children[i]))
            return false;
    return true;
}
} // namespace

void check (const char* text, size_t size)
{
    const auto root = xmlinput::parseText (text, size);
    if (root == nullptr)
        return;

    fuzzsupport::check (fuzzsupport::isWellFormed (text, size), "the reader accepted text that is not well-formed");

    Element expected;
    fuzzsupport::check (expatTree (text, size, expected), "expat found no single root in accepted text");
    const auto read = juceTree (*root);
    fuzzsupport::check (same (read, expected), "JUCE's tree differs from expat's");

    // Not singleLine(): JUCE 7.0.5 then passes a null line break to strlen
    // for an element that follows a text and has children of its own.
    const auto rewritten = root->toString (juce::XmlElement::TextFormat().withoutHeader()).toStdString();
    const auto again = xmlinput::parseText (rewritten.data(), rewritten.size());
    fuzzsupport::check (again != nullptr, "the reader refused what JUCE wrote of an accepted tree");
    fuzzsupport::check (same (juceTree (*again), read), "what JUCE wrote of an accepted tree reads differently");
}
} // namespace xmlagreement
