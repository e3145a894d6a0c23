// The resources of torin_log.dll as Windows reads them: Event Viewer loads
// the DLL as a data file and formats each entry's description from its
// message table, and the version resource is what Explorer and installers
// read.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "event_messages.h"
#include "scratch_directory.h"

namespace {

std::string PluginPath() {
    return torin_win32_test::ProgramDirectory() + "torin_log.dll";
}

// The DLL as Event Viewer opens a message file: its resources only, no code
// run.
class MessageFile : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = LoadLibraryExA(PluginPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << PluginPath() << ": error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // The description of event `id` with the entry's insertion strings, as
    // Event Viewer formats it; the error code when none is found.
    std::string Describe(DWORD id, const char* source, const char* message, DWORD* error) {
        // With FORMAT_MESSAGE_ARGUMENT_ARRAY the inserts are an array of
        // pointer-sized values.
        DWORD_PTR strings[2] = {reinterpret_cast<DWORD_PTR>(source),
                                reinterpret_cast<DWORD_PTR>(message)};
        char* text = nullptr;
        DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY |
                                          FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                      module_, id, 0, reinterpret_cast<char*>(&text), 0,
                                      reinterpret_cast<va_list*>(strings));
        *error = length == 0 ? GetLastError() : 0;
        std::string description = text != nullptr ? std::string(text, length) : std::string();
        LocalFree(text);
        return description;
    }

    HMODULE module_ = nullptr;
};

// Each entry the DLL reports, with its event identifier and a message as the
// service composes it. The description is the message byte for byte.
TEST_F(MessageFile, DescribesEveryEntryTheServiceReports) {
    struct Case {
        const char* what;
        DWORD id;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a failed open", TORIN_LOG_EVENT_ERROR,
         "[4242]open file[C:\\app\\log\\App-Svr-1-7_3.log] failed, return=3\n\n"},
        {"an information entry", TORIN_LOG_EVENT_INFORMATION, "[4242]information entry\n"},
        // Percent signs in a path are the message's, not the table's.
        {"a message with insert marks", TORIN_LOG_EVENT_ERROR,
         "[7]open file[C:\\100%\\%1%n%2\\x.log] failed, return=5\n\n"},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(Describe(c.id, "cvserver", c.message, &error), c.message) << c.what;
        EXPECT_EQ(error, 0u) << c.what;
    }
}

// An identifier the table lacks is what Event Viewer reports as "cannot be
// found": none (0), one beyond the table, and the error's code without its
// severity bits.
TEST_F(MessageFile, AnIdentifierOutsideTheTableIsNotFound) {
    for (DWORD id : {DWORD{0}, DWORD{3}, DWORD{1}}) {
        DWORD error = 0;
        EXPECT_EQ(Describe(id, "cvserver", "text", &error), "") << id;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND)) << id;
    }
}

std::vector<char> ReadVersionInfo() {
    std::string path = PluginPath();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_NE(size, 0u) << path << ": error " << GetLastError();
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, data.data())) data.clear();
    return data;
}

TEST(VersionResource, FixedVersionIsTheProjectVersion) {
    std::vector<char> data = ReadVersionInfo();
    ASSERT_FALSE(data.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD most = MAKELONG(TORIN_EXPECTED_VERSION_MINOR, TORIN_EXPECTED_VERSION_MAJOR);
    const DWORD least = MAKELONG(0, TORIN_EXPECTED_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, most);
    EXPECT_EQ(fixed->dwFileVersionLS, least);
    EXPECT_EQ(fixed->dwProductVersionMS, most);
    EXPECT_EQ(fixed->dwProductVersionLS, least);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST(VersionResource, TextsReadBackInTheirLanguage) {
    std::vector<char> data = ReadVersionInfo();
    ASSERT_FALSE(data.empty());
    struct Translation {
        WORD language, code_page;
    }* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, sizeof(Translation));
    char block[64];
    std::snprintf(block, sizeof(block), "\\StringFileInfo\\%04x%04x\\", translation->language,
                  translation->code_page);
    EXPECT_STREQ(block, "\\StringFileInfo\\040904b0\\");

    const std::vector<std::pair<const char*, const char*>> expected = {
        {"ProductName", TORIN_EXPECTED_PRODUCT_NAME},
        {"FileDescription", TORIN_EXPECTED_FILE_DESCRIPTION},
        {"FileVersion", TORIN_EXPECTED_VERSION},
        {"ProductVersion", TORIN_EXPECTED_VERSION},
        {"OriginalFilename", "torin_log.dll"},
    };
    for (const auto& [name, value] : expected) {
        char* text = nullptr;
        UINT text_length = 0;
        std::string query = std::string(block) + name;
        ASSERT_TRUE(VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&text),
                                   &text_length))
            << name;
        EXPECT_STREQ(text, value) << name;
    }
}

}  // namespace
