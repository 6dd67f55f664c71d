#pragma once

// What a Mac leaves beside the files it copies or zips: AppleDouble files,
// which keep the Finder's metadata of the file whose name follows their "._"
// ("._Acid.fxb" beside "Acid.fxb", on FAT and exFAT disks and in zips), and
// the "__MACOSX" folder into which its Archive Utility puts them in a zip.
// They are left out as a Mac's metadata, which is no problem of the run; a
// file named "._Acid.fxb" that does not start as AppleDouble is taken as
// any other.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qvx {

inline constexpr const char* kMacMetadataReason = "a Mac's metadata";
inline constexpr std::string_view kMacMetadataFolder = "__MACOSX";

// Whether a file name (the last step of a path) is an AppleDouble file's.
bool hasAppleDoubleName(std::string_view fileName);

// Whether bytes start with the AppleDouble signature, 00 05 16 07.
bool startsAsAppleDouble(const std::uint8_t* data, std::size_t size);

// Whether the file at path is an AppleDouble file, by its name and its first
// bytes. Only a regular file is opened (a pipe would never answer).
bool isAppleDoubleFile(const std::filesystem::path& path);

// Whether a zip entry's name ("/" between its folders) lies in a
// "__MACOSX" folder at any depth.
bool isInMacMetadataFolder(std::string_view entryName);

}  // namespace qvx
