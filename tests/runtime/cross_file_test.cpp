// Files read in place: the path is UTF-8 text on every platform (on Windows it goes
// through the UTF-16 file interface), reads start where they are asked to.
#include "runtime/cross_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#endif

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

// A whole file into memory: up to the limit and no further, whatever its size says.
TEST_F(CrossFile, ReadAllTakesTheWholeFileUpToTheLimit)
{
    const std::string ten = make("ten", "0123456789");
    const std::string empty = make("empty", "");
    const std::string folder = make("y", "") + "-folder";
    fs::create_directory(fs::path(std::u8string(folder.begin(), folder.end())));
    const struct {
        std::string path;
        size_t limit;
        int32_t result;
        std::string bytes;
    } cases[] = {
        {ten, 10, 0, "0123456789"}, {ten, 1 << 20, 0, "0123456789"}, {ten, 9, 5, ""},
        {empty, 10, 0, ""},         {ten + "-missing", 10, 14, ""},  {folder, 10, 14, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        uint8_t *data = nullptr;
        size_t size = 99;
        EXPECT_EQ(crossFile_ReadAll(c.path.c_str(), c.limit, &data, &size), c.result);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), data != nullptr ? size : 0), c.bytes);
        EXPECT_EQ(data != nullptr, c.result == 0);
        free(data);
    }
    uint8_t *data = nullptr;
    size_t size = 0;
    EXPECT_EQ(crossFile_ReadAll(nullptr, 10, &data, &size), 2);
}

#ifndef _WIN32
// A pipe tells no size: the room grows as the bytes come, and the limit still holds.
TEST_F(CrossFile, ReadAllOfAPipeGrowsToItsEnd)
{
    const std::string path = (folder_ / "pipe").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The read stops at the limit and closes the pipe before the writer is done.
    signal(SIGPIPE, SIG_IGN);
    std::string sent(300000, '\0');
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7 + 3);
    for (const size_t limit : {size_t{1} << 20, size_t{200000}}) {
        SCOPED_TRACE(limit);
        std::thread writer([&] { std::ofstream(path, std::ios::binary) << sent; });
        uint8_t *data = nullptr;
        size_t size = 0;
        const int32_t result = crossFile_ReadAll(path.c_str(), limit, &data, &size);
        writer.join();
        if (limit > sent.size()) {
            ASSERT_EQ(result, 0);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(data), size), sent);
        } else {
            EXPECT_EQ(result, 5);
            EXPECT_EQ(data, nullptr);
        }
        free(data);
    }
}
#endif

} // namespace
