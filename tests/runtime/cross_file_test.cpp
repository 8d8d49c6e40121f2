// Files read in place: the path is UTF-8 text on every platform (on Windows it goes
// through the UTF-16 file interface), reads start where they are asked to.
#include "runtime/cross_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CrossFile : public testing::Test {
protected:
    void SetUp() override
    {
        const auto *test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("nolmak-cross-file-") + test->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file named `utf8_name` in the test's folder holding `bytes`; its path in UTF-8.
    std::string make(const std::string &utf8_name, const std::string &bytes)
    {
        const fs::path path = folder_ / fs::path(std::u8string(utf8_name.begin(), utf8_name.end()));
        std::ofstream(path, std::ios::binary) << bytes;
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    fs::path folder_;
};

TEST_F(CrossFile, NameOutsideAsciiOpensAndReadsFromAnOffset)
{
    const std::string path = make("firmware-ünïcødé-χ.gpg", "0123456789");
    CrossFile_T *file = nullptr;
    int64_t size = 0;
    ASSERT_EQ(crossFile_Open(path.c_str(), &file, &size), 0);
    EXPECT_EQ(size, 10);
    char buffer[8] = {};
    int32_t got = 0;
    EXPECT_EQ(crossFile_Read(file, 6, buffer, 8, &got), 0);
    EXPECT_EQ(got, 4); // short only at the end of the file
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(crossFile_Read(file, 0, buffer, 3, &got), 0);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(crossFile_Close(&file), 0);
    EXPECT_EQ(file, nullptr);
}

TEST_F(CrossFile, WhatCannotBeReadIsRefused)
{
    CrossFile_T *file = nullptr;
    int64_t size = 0;
    const std::string folder = make("x", "") + "-folder";
    fs::create_directory(fs::path(std::u8string(folder.begin(), folder.end())));
    EXPECT_EQ(crossFile_Open(folder.c_str(), &file, &size), 5) << "a folder";
    EXPECT_EQ(crossFile_Open((folder + "-missing").c_str(), &file, &size), 14);
    EXPECT_EQ(crossFile_Open(nullptr, &file, &size), 2);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(crossFile_Close(&file), 4);
}

} // namespace
