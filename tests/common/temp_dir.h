// A fresh, unique scratch directory for one test, removed afterwards; and whole-file bytes.
#pragma once

#include <string>
#include <string_view>

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool PathExists(const std::string& path);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    void Write(std::string_view name, std::string_view bytes) const { WriteFileBytes(*this / name, bytes); }
    std::string Read(std::string_view name) const { return ReadFileBytes(*this / name); }
    bool Has(std::string_view name) const { return PathExists(*this / name); }
    // A relative path of exactly length characters (at least 24) through nested directories, which
    // are made; the file is not. Every component is short, so the system itself would take the path.
    std::string DeepPath(std::size_t length) const;

    // A relative name of 255 characters and a longer one that begins with it (the first one and the
    // extension), both written: a tool that cut the longer name would reach the first file.
    struct LongNames {
        std::string cut;
        std::string whole;
    };
    LongNames WriteLongNames(std::string_view extension) const;
    // True when both files still hold what WriteLongNames wrote.
    bool Untouched(const LongNames& names) const;

private:
    std::string path_;
};
