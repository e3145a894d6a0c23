// The configuration stand-ins of both platforms accept the same documents:
// UTF-8 with or without a byte-order mark, UTF-16 with one, and GBK named by
// the declaration; they refuse the same others. Texts arrive in the host's
// code page: on Linux as the bytes of an 8-bit file (UTF-8 for UTF-16
// documents), on Windows in the ANSI code page.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/test_environment.h"
#include "support/text_encoding.h"
#include "torin_config/documents.h"

namespace {

// "交易-Gateway": two Chinese characters, then ASCII.
const std::string kName = "\xE4\xBA\xA4\xE6\x98\x93-Gateway";

std::string Document(const std::string& declaration, const std::string& name) {
    return declaration + "<app name=\"" + name + "\" id=\"7\"><event no=\"1\"/></app>\n";
}

// UTF-16 of a UTF-8 text of one- to three-byte characters, in either order.
std::string Utf16(const std::string& utf8, bool big_endian) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[at]);
        unsigned unit = lead;
        size_t extra = lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (extra > 0) unit = lead & (extra == 2 ? 0x0F : 0x1F);
        for (size_t i = 1; i <= extra; ++i) unit = unit << 6 | (utf8[at + i] & 0x3F);
        at += extra + 1;
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

enum class NameBytes { kUtf8File, kGbkFile };

struct EncodingCase {
    const char* name;
    std::string bytes;
    bool accepted;
    NameBytes file_bytes;
};

// What the plug-in is handed for kName.
std::string ExpectedName(NameBytes file_bytes) {
#ifdef _WIN32
    (void)file_bytes;
    return torin_test::Utf8ToAnsi(kName);
#else
    return file_bytes == NameBytes::kGbkFile ? torin_test::Utf8ToGbk(kName).value_or("") : kName;
#endif
}

TEST(ConfigurationEncodings, BothPlatformsAcceptTheSameDocuments) {
    const std::optional<std::string> gbk = torin_test::Utf8ToGbk(kName);
    ASSERT_TRUE(gbk.has_value()) << "the system has no GBK converter";
    const std::string utf8_declared =
        Document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", kName);
    const std::string bom = "\xEF\xBB\xBF";
    const EncodingCase cases[] = {
        {"UTF-8", Document("", kName), true, NameBytes::kUtf8File},
        {"UTF-8 declared", utf8_declared, true, NameBytes::kUtf8File},
        {"UTF-8 with a mark", bom + utf8_declared, true, NameBytes::kUtf8File},
        {"UTF-16 little-endian with a mark",
         "\xFF\xFE" +
             Utf16(Document("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", kName), false),
         true, NameBytes::kUtf8File},
        {"UTF-16 big-endian with a mark", "\xFE\xFF" + Utf16(Document("", kName), true), true,
         NameBytes::kUtf8File},
        {"GBK declared", Document("<?xml version=\"1.0\" encoding=\"GBK\"?>\n", *gbk), true,
         NameBytes::kGbkFile},
        {"GB2312 declared", Document("<?xml version='1.0' encoding='gb2312' ?>\n", *gbk), true,
         NameBytes::kGbkFile},
        {"UTF-16 without a mark", Utf16(Document("", kName), false), false, NameBytes::kUtf8File},
        {"another declared encoding",
         Document("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>\n", "Gateway"), false,
         NameBytes::kUtf8File},
        {"a mark that contradicts the declaration",
         bom + Document("<?xml version=\"1.0\" encoding=\"GBK\"?>\n", *gbk), false,
         NameBytes::kGbkFile},
    };
    torin_test::ScratchDirectory scratch;
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        torin_test::WriteFile("config.xml", c.bytes);
        ConfigNode* root = torin_config::LoadFile("config.xml");
        if (!c.accepted) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetName(), "app");
        EXPECT_STREQ(root->GetAttribute("id"), "7");
        ASSERT_NE(root->GetAttribute("name"), nullptr);
        EXPECT_EQ(std::string(root->GetAttribute("name")), ExpectedName(c.file_bytes));
        ASSERT_NE(root->GetChild("event"), nullptr);
        EXPECT_STREQ(root->GetChild("event")->GetAttribute("no"), "1");
    }
}

}  // namespace
