// What a call prints on the standard output, with the standard input
// redirected to a given text, for the tests of the listings.
#ifndef KNOTWORK_TESTS_SUPPORT_STDOUT_CAPTURE_H
#define KNOTWORK_TESTS_SUPPORT_STDOUT_CAPTURE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace kwtest {

// What `print` writes on stdout while stdin holds `input`; *rest receives
// what the call left unread.
inline std::string printed(const std::function<void()> &print, const std::string &input,
                           std::string *rest = nullptr) {
    TempDir dir;
    write_text(dir.file("in"), input);
    EXPECT_NE(std::freopen(dir.file("in").c_str(), "r", stdin), nullptr);
    std::fflush(stdout);
    const int saved = dup(1);
    std::FILE *out = std::fopen(dir.file("out").c_str(), "w");
    dup2(fileno(out), 1);
    print();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    if (rest) {
        rest->clear();
        for (int c = std::getchar(); c != EOF; c = std::getchar()) *rest += static_cast<char>(c);
    }
    return read_text(dir.file("out"));
}

}  // namespace kwtest

#endif
