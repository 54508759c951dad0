/*
 * Checks that Assets::ReadText returns the bytes of a file unchanged and names the full path when
 * it fails. The asset root is shared by the whole process, so the fixture saves it, points it at a
 * temporary folder named after the process id, and puts it back afterwards. Tests write below that
 * folder and read through the same relative name.
 */
#include "platform/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tessmoor {
namespace {

namespace fs = std::filesystem;

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = Assets::Root();
        root_ = fs::temp_directory_path() / ("tessmoor-assets-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "data" / "folder");
        Assets::SetRoot(root_.string());
    }
    void TearDown() override {
        Assets::SetRoot(oldRoot_);
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    std::string oldRoot_;
    fs::path root_;
};

TEST_F(AssetsTest, ReadsEveryByteOfFilesOfAnySize) {
    std::string big(300000, '\0');
    // The pattern repeats every 251 bytes, so losing a block of 4096 shifts what follows by 80
    // places and shows.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    // Without the length 5 the string would end at its zero byte and hold just "a".
    for (const std::string& bytes : {std::string{}, std::string("{\"a\":1}\n"), std::string("a\0b\r\n", 5), big}) {
        Write("data/file.json", bytes);
        const Result<std::string> read = Assets::ReadText("data/file.json");
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), bytes) << bytes.size() << " bytes";
    }
}

TEST_F(AssetsTest, AFileThatTellsNoSizeIsReadWhole) {
    // Files of /proc say they are empty until read.
    Assets::SetRoot("/proc/self");
    const Result<std::string> read = Assets::ReadText("status");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_NE(read.value().find("Name:"), std::string::npos);
    EXPECT_NE(read.value().find("VmRSS:"), std::string::npos);
}

TEST_F(AssetsTest, AMissingFileOrAFolderIsAnErrorNamingThePath) {
    const Result<std::string> missing = Assets::ReadText("data/none.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), (root_ / "data/none.json").string() + ": cannot be opened");
    const Result<std::string> folder = Assets::ReadText("data/folder");
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find((root_ / "data/folder").string() + ": cannot be"), std::string::npos);
}

} // namespace
} // namespace tessmoor
