#pragma once

#include <array>
#include <streambuf>

namespace qvx::cli {

// Takes the place of std::cout's buffer for as long as it lives and writes
// straight to the standard output's file descriptor, remembering the first
// write that failed, so that output lost to a full disk is not a success.
class StandardOutput final : public std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes what is still buffered. Returns the status to exit with: the
    // given one, or 1 after "qvxconvert: write error: reason" on stderr. A
    // reader that went away (a closed pipe) is not an error, as elsewhere.
    int finish(int status);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    void drain();
    void writeOut(const char* data, std::size_t size);

    std::array<char, 1 << 14> buffer_;
    std::streambuf* previous_;
    int error_ = 0;  // of the first failed write
};

}  // namespace qvx::cli
