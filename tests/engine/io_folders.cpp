/*
 * Checks which folder the engine picks for saved data and for resources, and how a resource name
 * becomes text or an image. The choice depends on state the whole process shares, environment
 * variables and two folders set by call, so the fixture saves and clears that state around each
 * test. Files are written to a temporary folder, which the resource tests make the resource folder
 * before they load by name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/io/folders.h"
#include "engine/io/resources.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Three parent_path steps climb from the file through tests/engine and tests to the root of the
// source tree, so moving this file to another depth changes the result.
fs::path SourceResources() {
    // A compiler cache may hand the file's name over relative to the build folder.
    return fs::weakly_canonical(fs::absolute(fs::path(__FILE__)).parent_path().parent_path().parent_path() /
                                "content/resources");
}

// Sets environment variables for one test and puts the old values back afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"GRIDIRON_DATA_DIR", "XDG_DATA_HOME", "HOME", "GRIDIRON_RESOURCE_DIR"}) {
            const char* value = std::getenv(name);
            // The value is copied, since a later setenv may invalidate getenv's pointer. nullopt
            // keeps "unset" apart from "set but empty", so that TearDown can restore either.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        // An empty path clears a folder set by call, so no test starts with one left by another.
        engine::io::SetDataFolderOverride({});
        engine::io::SetResourceFolder({});
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        engine::io::SetDataFolderOverride({});
        engine::io::SetResourceFolder({});
    }
    static void Set(const char* name, const std::optional<fs::path>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    testing_support::TempFolder temp_;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(FolderTest, DataFolderPrecedence) {
    const fs::path flag = temp_ / "flag";
    const fs::path env = temp_ / "env";
    const fs::path xdg = temp_ / "xdg";
    const fs::path home = temp_ / "home";
    const struct {
        std::optional<fs::path> override, dataDir, xdgHome, home;
        fs::path expected;
    } cases[] = {
        {flag, env, xdg, home, flag},
        {std::nullopt, env, xdg, home, env},
        {std::nullopt, std::nullopt, xdg, home, xdg / "gridiron"},
        {std::nullopt, std::nullopt, std::nullopt, home, home / ".local/share/gridiron"},
        // Empty values count as unset; a relative XDG folder is invalid and ignored.
        {std::nullopt, fs::path(""), fs::path(""), home, home / ".local/share/gridiron"},
        {std::nullopt, std::nullopt, fs::path("relative"), home, home / ".local/share/gridiron"},
    };
    for (const auto& c : cases) {
        // A row without an override passes an empty path, which also removes the one set by the
        // row before.
        engine::io::SetDataFolderOverride(c.override.value_or(fs::path()));
        Set("GRIDIRON_DATA_DIR", c.dataDir);
        Set("XDG_DATA_HOME", c.xdgHome);
        Set("HOME", c.home);
        EXPECT_EQ(engine::io::DataFolder(), c.expected);
        // The test makes none of these folders itself, so this holds only if DataFolder() creates
        // the one it returns, parents included, as for home/.local/share/gridiron.
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
    // The last row left HOME set and GRIDIRON_DATA_DIR unset; setting the variable now must change
    // the answer at once, so an earlier result may not be cached.
    engine::io::SetDataFolderOverride({});
    Set("GRIDIRON_DATA_DIR", env);
    EXPECT_EQ(engine::io::DataFolder(), env);
}

TEST_F(FolderTest, ResourceFolderPrecedence) {
    Set("GRIDIRON_RESOURCE_DIR", temp_ / "env");
    EXPECT_EQ(engine::io::ResourceFolder(), temp_ / "env");
    engine::io::SetResourceFolder(temp_ / "set");
    EXPECT_EQ(engine::io::ResourceFolder(), temp_ / "set");
    engine::io::SetResourceFolder({});
    Set("GRIDIRON_RESOURCE_DIR", std::nullopt);
    // Without a resources folder next to the test binary the source tree's is used.
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "resources";
    EXPECT_EQ(fs::weakly_canonical(engine::io::ResourceFolder()), fs::is_directory(beside) ? beside : SourceResources());
}

TEST_F(FolderTest, TextResourcesByName) {
    engine::io::SetResourceFolder(temp_.path());
    temp_.Write("plain.xml", "<a />");
    temp_.Write("notes.txt", "hello");
    temp_.Write("Logos/bare", "raw");
    // Two files share the stem "both", so the bare name is ambiguous and the .xml file must win
    // over the .txt.
    temp_.Write("both.xml", "xml wins");
    temp_.Write("both.txt", "txt loses");
    EXPECT_EQ(engine::io::LoadTextResource("plain"), "<a />");
    EXPECT_EQ(engine::io::LoadTextResource("notes"), "hello");
    EXPECT_EQ(engine::io::LoadTextResource("Logos/bare"), "raw");
    EXPECT_EQ(engine::io::LoadTextResource("both"), "xml wins");
}

TEST_F(FolderTest, MissingResourcesAreErrorsNamingThem) {
    engine::io::SetResourceFolder(temp_.path());
    fs::create_directories(temp_ / "aFolder");
    // Three ways to fail: a name with no file, a name that is a folder, and an empty name, which
    // the message must still show as a pair of quotes.
    for (const char* name : {"defaultPlays", "aFolder", ""}) {
        std::string error;
        EXPECT_EQ(engine::io::LoadTextResource(name, &error), std::nullopt);
        EXPECT_NE(error.find("\"" + std::string(name) + "\""), std::string::npos) << error;
        EXPECT_EQ(engine::io::LoadImageResource(name, &error), std::nullopt);
        EXPECT_NE(error.find("\"" + std::string(name) + "\""), std::string::npos) << error;
    }
}

TEST_F(FolderTest, ImageResourcesDecodeToRgba) {
    engine::io::SetResourceFolder(temp_.path());
    // A 2x1 RGBA PNG.
    constexpr char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
        "\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x10\x50"
        "\x30\xf8\xff\xe1\xc1\x85\x06\x00\x10\x04\x04\x80\x5d\x0f\x51\x0c\x00\x00\x00\x00\x49\x45\x4e"
        "\x44\xae\x42\x60\x82";
    // The length is passed because the data holds zero bytes, at which a plain C string would end;
    // the -1 drops the literal's own terminator.
    temp_.Write("Logos/1.png", std::string(kPng, sizeof kPng - 1));
    std::string error;
    const std::optional<engine::io::Image> image = engine::io::LoadImageResource("Logos/1", &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    // Two pixels of four bytes each. The second keeps 0xf0 beside an alpha of 0x80, so colours are
    // not multiplied by alpha.
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xff, 0xf0, 0xe0, 0xd0, 0x80}));

    temp_.Write("Logos/2.png", "not a picture");
    EXPECT_EQ(engine::io::LoadImageResource("Logos/2", &error), std::nullopt);
    EXPECT_NE(error.find("\"Logos/2\""), std::string::npos) << error;
}

}  // namespace
