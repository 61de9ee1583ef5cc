#pragma once
// A fresh folder per test, removed afterwards.

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace zv::platform_test {

class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + "/zv-platform-XXXXXX") {}
    std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

private:
    QTemporaryDir dir_;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zv::platform_test

// The names other suites use. The helpers live in their own namespace so that
// another suite's zv::test::TempDir (a different class) never clashes with
// them in the one test binary.
namespace zv::test {
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;
}  // namespace zv::test
