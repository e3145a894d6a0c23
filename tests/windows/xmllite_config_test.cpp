// torin_config on XmlLite: the element tree a plug-in walks, texts in the
// process's ANSI code page, and documents that do not load.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "scratch_directory.h"
#include "torin/config.h"
#include "torin_config/documents.h"
#include "torin_config/testing.h"

namespace {

// Mixes elements with a comment, a processing instruction, text, an escaped ampersand and a nested
// group, so the walk below shows what the tree leaves out.
constexpr char kCatalogue[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- catalogue -->\n"
    "<log version=\"2\">\n"
    "  <event no=\"1\" level=\"Error\" format=\"open %s &amp; %d\">text is not an element</event>\n"
    "  <?note skipped?>\n"
    "  <event no=\"2\"/>\n"
    "  <group><event no=\"3\"/></group>\n"
    "</log>\n";

TEST(XmlLiteConfig, ElementTreeWithAttributes) {
    ConfigNode* root = torin_config::LoadText(kCatalogue);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "log");
    EXPECT_STREQ(root->GetAttribute("version"), "2");
    // An absent attribute is null, not an empty string, so callers can tell the two apart.
    EXPECT_EQ(root->GetAttribute("missing"), nullptr);
    EXPECT_EQ(root->GetAttribute(nullptr), nullptr);

    ConfigNode* first = root->GetFirstChild();
    ASSERT_NE(first, nullptr);
    // Two direct children are named "event"; the lookup by name gives the first in document order.
    EXPECT_EQ(root->GetChild("event"), first);
    EXPECT_STREQ(first->GetAttribute("no"), "1");
    // The parser resolves the &amp;amp; entity, while the printf-style placeholders pass through
    // untouched.
    EXPECT_STREQ(first->GetAttribute("format"), "open %s & %d");
    EXPECT_EQ(first->GetFirstChild(), nullptr) << "text and comments are no elements";

    // Line breaks and the processing instruction stand between the two events in the text, yet the
    // sibling step goes straight to the next element.
    ConfigNode* second = first->GetNextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetAttribute("no"), "2");
    ConfigNode* group = second->GetNextSibling();
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetName(), "group");
    EXPECT_EQ(group->GetNextSibling(), nullptr);
    ASSERT_NE(group->GetChild("event"), nullptr);
    EXPECT_STREQ(group->GetChild("event")->GetAttribute("no"), "3");
    EXPECT_EQ(root->GetChild("nothing"), nullptr);
    EXPECT_EQ(root->GetChild(nullptr), nullptr);
}

// The plug-in receives the process's ANSI bytes, not the file's UTF-8.
TEST(XmlLiteConfig, TextsArriveInTheAnsiCodePage) {
    // The expected bytes are converted from UTF-16 at run time, so the test holds whatever ANSI
    // code page the machine uses. Length -1 converts the terminator too.
    const wchar_t wide[] = L"caf\u00e9";
    char expected[16] = {};
    ASSERT_GT(
        WideCharToMultiByte(CP_ACP, 0, wide, -1, expected, sizeof(expected), nullptr, nullptr), 0);

    // With no XML declaration the bytes count as UTF-8, where C3 A9 is the single character
    // U+00E9.
    ConfigNode* root = torin_config::LoadText("<app name=\"caf\xC3\xA9\"/>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetAttribute("name"), expected);
    // A check against fixed bytes, independent of the conversion above; E9 is right for code page
    // 1252 only.
    if (GetACP() == 1252) {
        EXPECT_STREQ(root->GetAttribute("name"), "caf\xE9");
    }
}

TEST(XmlLiteConfig, FileThroughTheMaker) {
    torin_win32_test::ScratchDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    scratch.WriteFile("log.xml", kCatalogue);

    ConfigMaker* maker = GetCfgSvrInstance()->GetConfigMaker();
    ASSERT_NE(maker, nullptr);
    ConfigNode* root = maker->LoadDocument((scratch.path() + "log.xml").c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "log");
    EXPECT_EQ(maker->LoadDocument((scratch.path() + "absent.xml").c_str(), nullptr), nullptr);
    EXPECT_EQ(maker->LoadDocument(nullptr, nullptr), nullptr);

    // Nodes stay valid after the file is gone and more documents were read.
    ASSERT_TRUE(DeleteFileA((scratch.path() + "log.xml").c_str()));
    // Reading a second document must neither free nor reuse the nodes of the first, which are read
    // again on the next line.
    ASSERT_NE(torin_config::LoadText("<other/>"), nullptr);
    EXPECT_STREQ(root->GetChild("event")->GetAttribute("level"), "Error");
}

TEST(XmlLiteConfig, MalformedDocumentsGiveNull) {
    // In order: no content, an unclosed element, a mismatched end tag, two roots, and plain text.
    // The last one is well-formed XML that declares an entity in a DTD, and it is expected to be
    // turned away as well.
    for (const char* text : {"", "<log>", "<log></event>", "<a/><b/>", "not xml",
                             "<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>"}) {
        EXPECT_EQ(torin_config::LoadText(text), nullptr) << text;
    }
    EXPECT_EQ(torin_config::LoadText(nullptr), nullptr);
}

TEST(XmlLiteConfig, MakerCanBeMissing) {
    // The switch outlives this test, so it has to be put back before the end. The check in between
    // is an EXPECT, not an ASSERT, so a failure there still reaches the reset.
    torin_config::SetMakerMissing(true);
    EXPECT_EQ(GetCfgSvrInstance()->GetConfigMaker(), nullptr);
    torin_config::SetMakerMissing(false);
    EXPECT_NE(GetCfgSvrInstance()->GetConfigMaker(), nullptr);
}

}  // namespace
