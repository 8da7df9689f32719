// Runs a stretch of a test in another current directory, for the parts that work on it.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

class InDirectory {
public:
    explicit InDirectory(const std::string& path) {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr) previous_ = here;
        entered_ = chdir(path.c_str()) == 0;
    }
    ~InDirectory() {
        // A destructor has nowhere to report a failed return; a cast to void does not silence
        // the library's unused-result mark in fortified builds, a named result does.
        if (!previous_.empty()) {
            [[maybe_unused]] int back = chdir(previous_.c_str());
        }
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    bool Entered() const { return entered_; }

private:
    std::string previous_;
    bool entered_ = false;
};
