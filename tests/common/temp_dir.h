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

private:
    std::string path_;
};
