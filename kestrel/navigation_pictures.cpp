#include "kestrel/navigation_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/read_only_file.h"

namespace {

constexpr int kSize = 24;

// Palette entries: 0 the background (transparent), 1 the arrow.
bool Filled(int x, int y, bool forward) {
    if (!forward) x = kSize - 1 - x;
    // A triangle 18 rows high whose point is on the right: each row, counted outward from the
    // middle, is one pixel shorter every second row.
    const int fromMiddle = std::abs(2 * y - (kSize - 1));
    return fromMiddle <= 17 && x >= 6 && 2 * (x - 6) <= 17 - fromMiddle;
}

// The image's pixels as LZW codes of 3 bits (minimum code size 2): a clear code before every two
// pixels keeps the table from growing, so no code ever needs a fourth bit.
std::string ImageData(bool forward) {
    constexpr unsigned kClear = 4;
    constexpr unsigned kEnd = 5;
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    const auto put = [&](unsigned code) {
        buffer |= code << bits;
        bits += 3;
        while (bits >= 8) {
            bytes += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < kSize * kSize; ++i) {
        if (i % 2 == 0) put(kClear);
        put(Filled(i % kSize, i / kSize, forward) ? 1 : 0);
    }
    put(kEnd);
    if (bits > 0) bytes += static_cast<char>(buffer & 0xFF);
    // Sub-blocks of at most 255 bytes, each after its length, then the empty one.
    std::string blocks(1, '\2');
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::string block = bytes.substr(at, 255);
        blocks += static_cast<char>(block.size());
        blocks += block;
    }
    return blocks + '\0';
}

// Creates `path` with `bytes` unless something of that name exists. False when it cannot.
// The bytes of the file at `path`; "" when it cannot be read.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool CreateUnlessPresent(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && written == bytes.size();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

std::string NavigationPicture(bool forward) {
    const std::string size = {static_cast<char>(kSize), '\0', static_cast<char>(kSize), '\0'};
    std::string gif = "GIF89a" + size;
    // A global table of four colours: white, a dark blue arrow, two unused.
    gif += std::string("\x81\0\0", 3);
    gif += std::string("\xFF\xFF\xFF\x1F\x4E\x9A\0\0\0\0\0\0", 12);
    // Colour 0 is transparent.
    gif += std::string("\x21\xF9\x04\x01\0\0\0\0", 8);
    gif += "\x2C" + std::string(4, '\0') + size + '\0';
    return gif + ImageData(forward) + ';';
}

int SupplyNavigationPictures(const std::string& directory, std::string* message) {
    for (const bool forward : {false, true}) {
        const char* name = forward ? kForwardPicture : kBackPicture;
        if (!CreateUnlessPresent(directory + "/" + name, NavigationPicture(forward))) {
            *message = "Unable to write file " + std::string(name) + ".";
            return 0;
        }
    }
    return 1;
}

std::vector<FileLink> NavigationPictureLinks(const std::string& directory,
                                             const std::string& htmlRoot) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path source = fs::relative(directory, htmlRoot, error);
    if (source.empty()) source = fs::absolute(directory, error);
    std::vector<FileLink> links;
    for (const char* name : {kBackPicture, kForwardPicture}) {
        const fs::path inRoot = fs::path(htmlRoot) / name;
        const fs::file_type type = fs::symlink_status(inRoot, error).type();
        // A copy an earlier run made is the script's again, or the next run would delete it as
        // output no longer made. Anything else of the name is the user's, a link that leads
        // nowhere too, and so is a name that cannot be looked at.
        if (type != fs::file_type::not_found &&
            !(type == fs::file_type::regular &&
              FileHoldsBytes(inRoot.string(), FileBytes(directory + "/" + name))))
            continue;
        links.push_back({(source / name).string(), name});
    }
    return links;
}
