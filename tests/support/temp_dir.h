// A fresh temporary directory for tests that write files, removed with
// everything in it when the holder goes out of scope.
#ifndef KNOTWORK_TESTS_SUPPORT_TEMP_DIR_H
#define KNOTWORK_TESTS_SUPPORT_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kwtest {

class TempDir {
public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "knotwork-XXXXXX";
        char *made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The path of a file named `name` inside the directory.
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool file_exists(const std::string &path) { return std::filesystem::exists(path); }

}  // namespace kwtest

#endif
