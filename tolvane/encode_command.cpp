/*
 * Encodes a script file into an output file and keeps the last input and output paths in the
 * tolvane section of a profile file. Encode first checks that the input is a regular, non-empty
 * file that the output path does not also name. It then reads the whole input into memory and runs
 * EncodeScript. Finally it creates or truncates the output and writes the result. Each outcome
 * leaves its message in m_strMessage; the return is 1 for success and 0 for every failure.
 */
#include "tolvane/encode_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "platform/file_descriptor.h"
#include "shared/read_only_file.h"
#include "shared/sce_codec.h"
#include "tolvane/ed_settings.h"

namespace {

// Whether `outputPath` names the file `input` is (through another spelling or a link).
bool SameFile(const struct stat& input, const std::string& outputPath) {
    // A missing output cannot be the input: stat fails and the answer is false. Matching device
    // and inode catches links and other spellings.
    struct stat output {};
    return ::stat(outputPath.c_str(), &output) == 0 && output.st_dev == input.st_dev &&
           output.st_ino == input.st_ino;
}

// The failure `what` on the output file, named with the system's reason.
std::string OutputFailure(std::string_view what, const std::string& outputPath, int cause) {
    // For example: "Error writing output script file /tmp/full.sce: No space left on device".
    return std::string(what) + " " + outputPath + ": " + std::generic_category().message(cause);
}

}  // namespace

CEncodePaths ReadEncodePaths(const platform::ProfileFile& file) {
    CEncodePaths paths;
    // An absent key keeps the struct's own default.
    paths.input = file.GetString(kTolvaneSection, "lastencscpin", paths.input);
    paths.output = file.GetString(kTolvaneSection, "lastencscpout", paths.output);
    return paths;
}

bool WriteEncodePaths(platform::ProfileFile& file, const CEncodePaths& paths, std::string* error) {
    // && stops at the first failed write, leaving `error` as that write set it.
    return file.WriteString(kTolvaneSection, "lastencscpin", paths.input, error) &&
           file.WriteString(kTolvaneSection, "lastencscpout", paths.output, error);
}

int CEncodeCommand::Encode(const std::string& inputPath, const std::string& outputPath) {
    CReadOnlyFile input(inputPath);
    struct stat info {};
    if (!input.IsRegularFile(info)) {
        m_strMessage = "Error opening input script file";
        return 0;
    }
    if (info.st_size == 0) {
        m_strMessage = "Script file is empty- encoding cancelled";
        return 0;
    }
    // This is checked before anything is opened for writing, since O_TRUNC on the output would
    // otherwise empty the input.
    if (SameFile(info, outputPath)) {
        m_strMessage = "Input and output are the same file- encoding cancelled";
        return 0;
    }
    std::string script;
    std::string file;
    try {
        script.resize(static_cast<std::size_t>(info.st_size));
        // Reserving up front turns a size too large to hold into the allocation-error message
        // here. A 10-byte script, for example, reserves 28 bytes plus the preamble.
        file.reserve(2 * script.size() + 8 + kScePreambleSize);
    } catch (const std::bad_alloc&) {
        m_strMessage = "Error allocating memory";
        return 0;
    } catch (const std::length_error&) {
        m_strMessage = "Error allocating memory";
        return 0;
    }
    // A short read counts as a failure too.
    if (input.Read(script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
        m_strMessage = "Error reading input script file";
        return 0;
    }

    switch (EncodeScript(script, file)) {
        case SceEncodeResult::kOk:
            break;
        case SceEncodeResult::kEmptyScript:
            m_strMessage = "Script file is empty- encoding cancelled";
            return 0;
        case SceEncodeResult::kOutOfMemory:
            m_strMessage = "Error allocating memory";
            return 0;
        case SceEncodeResult::kVerifyFailed:
            m_strMessage = "Error verifying encoded script- encoding cancelled";
            return 0;
    }

    const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_strMessage = OutputFailure("Error opening output script file", outputPath, errno);
        return 0;
    }
    const bool written = platform::WriteAll(fd, file);
    // errno is saved before close can overwrite it; when only close fails, its own errno is
    // reported instead.
    const int writeCause = errno;
    if (::close(fd) != 0 || !written) {
        const int cause = written ? errno : writeCause;
        ::unlink(outputPath.c_str());
        m_strMessage = OutputFailure("Error writing output script file", outputPath, cause);
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m_strMessage = "Script encoded OK";
    return 1;
}
