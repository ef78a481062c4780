/*
 * Exercises ProfileFile against real files. Each fixture test gets a fresh directory from mkdtemp,
 * seeds the settings file with exact bytes through Put, and checks the outcome with Bytes for the
 * content and Entries for the names left beside it. Table-driven cases run through one object in a
 * loop, with SCOPED_TRACE naming the case that fails. Tests that need a resource limit, a killed
 * writer or a second writing process fork a child with Spawn and read its exit code with
 * ExitStatus, so the limit or the kill never reaches the test process itself.
 */
#include "platform/profile_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/link_cases.h"
#include "tests/fixtures/temp_dir.h"

namespace platform {
namespace {

using Strings = std::vector<std::string>;

// Runs `body` in a child process that does nothing else and exits with body's result.
pid_t Spawn(const std::function<int()>& body) {
    // The child leaves through _exit, so it runs no atexit handlers and flushes no stdio buffers
    // it inherited from the parent at fork time.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// Yields the child's exit code, or -1 when waiting fails or the child ended by a signal, so a
// crashed child can never pass as status 0.
int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "profile_file_XXXXXX";
        // mkdtemp fills in the trailing XXXXXX in place, so pattern holds the created directory's
        // name once the call returns non-null.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/Quarn.ini";
    }
    // remove_all also clears lock files and any temporaries a test leaves behind.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Put(const std::string& bytes) const {
        // Writes raw bytes without going through ProfileFile, as an edit from outside would; the
        // temporary stream is flushed and closed at the end of the statement.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Bytes() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Sorted so that comparing with a literal list such as kSettledEntries does not depend on the
    // order the directory yields.
    Strings Entries() const {
        Strings names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A leftover name with this prefix is a temporary that a write did not finish renaming or
    // removing.
    bool HasTemporary() const {
        const Strings names = Entries();
        return std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return name.starts_with("Quarn.ini.tmp.");
        });
    }
    unsigned Mode(const std::string& path) const {
        struct stat st {};
        // Masks to the permission and set-id bits; a failing stat gives 0, which no expected mode
        // equals.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    std::string m_dir;
    std::string m_path;
};

// What the directory holds after any finished write: the file and its lock, with no temporary.
const Strings kSettledEntries = {"Quarn.ini", "Quarn.ini.lock"};

TEST_F(ProfileFileTest, MissingOrEmptyFileGivesDefaults) {
    struct Case {
        const char* name;
        bool create;
    };
    // A missing file and an empty file must both read as defaults; a default made only of blanks
    // comes back unchanged.
    for (const Case& c : {Case{"missing file", false}, Case{"empty file", true}}) {
        SCOPED_TRACE(c.name);
        if (c.create) Put("");
        ProfileFile file(m_path);
        EXPECT_EQ(file.GetString("global", "texted", "tolvane.exe"), "tolvane.exe");
        EXPECT_EQ(file.GetString("global", "erstat", "   "), "   ");
        EXPECT_EQ(file.GetInt("global", "priority", 1), 1);
        EXPECT_EQ(file.GetInt("global", "lasterrorline", -1), -1);
    }
    // An object with no path reads defaults, but its write fails and sets a message.
    ProfileFile unset;
    EXPECT_EQ(unset.GetString("global", "texted", "d"), "d");
    std::string error;
    EXPECT_FALSE(unset.WriteString("global", "texted", "x", &error));
    EXPECT_FALSE(error.empty());
}

// Reads reuse the bytes they last read only while the file is the same file: a write through
// another object, or an edit in place of the same size, is seen at the next read.
TEST_F(ProfileFileTest, EveryReadSeesTheCurrentFile) {
    platform::ProfileFile reader(m_path), writer(m_path);
    Put("[global]\r\nkey=a\r\n");
    EXPECT_EQ(reader.GetString("global", "key", ""), "a");
    ASSERT_TRUE(writer.WriteString("global", "key", "b"));
    EXPECT_EQ(reader.GetString("global", "key", ""), "b");

    Put("[global]\r\nkey=c\r\n");  // same size, rewritten in place
    // The rewrite keeps the same length, so the modification time is set explicitly to a later
    // value, leaving the access time alone through UTIME_OMIT; the changed identity forces a new
    // parse.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_path.c_str(), later, 0), 0);
    EXPECT_EQ(reader.GetString("global", "key", ""), "c");

    // Once the file is gone, the read falls back to the default instead of the values parsed
    // before.
    std::filesystem::remove(m_path);
    EXPECT_EQ(reader.GetString("global", "key", "gone"), "gone");
}

// Under a hold the thread reads what it read last, whatever another process does to the file,
// but a write of this process is seen at once; other threads are not held, and the end of the
// hold (of the outer one, when they nest) brings back reads of the current file.
TEST_F(ProfileFileTest, AHeldReadSeesOnlyThisProcesssWrites) {
    platform::ProfileFile reader(m_path), writer(m_path);
    Put("[global]\r\nkey=a\r\n");
    // Reads on a freshly started thread, which no hold covers.
    const auto other = [&] {
        std::string seen;
        std::thread([&] { seen = reader.GetString("global", "key", ""); }).join();
        return seen;
    };
    {
        const ProfileFile::ReadHold outer;
        EXPECT_EQ(reader.GetString("global", "key", ""), "a");
        // The new value is one byte longer, so size alone already changes the identity; the held
        // thread must still see "a".
        Put("[global]\r\nkey=bb\r\n");  // another process's edit
        {
            const ProfileFile::ReadHold inner;
            EXPECT_EQ(reader.GetString("global", "key", ""), "a");
        }
        EXPECT_EQ(reader.GetString("global", "key", ""), "a");
        EXPECT_EQ(other(), "bb");
        // The snapshot belongs to the object, not to the thread, so the other thread's fresh parse
        // is what the held thread now trusts.
        EXPECT_EQ(reader.GetString("global", "key", ""), "bb") << "read again by the other thread";
        ASSERT_TRUE(writer.WriteString("global", "key", "c"));
        // A write of this process shows through the hold at once.
        EXPECT_EQ(reader.GetString("global", "key", ""), "c");
        // This outside edit comes after the process's own write, so under the hold it stays unseen
        // until the outer hold ends.
        Put("[global]\r\nkey=dd\r\n");
        EXPECT_EQ(reader.GetString("global", "key", ""), "c");
    }
    EXPECT_EQ(reader.GetString("global", "key", ""), "dd");
}

TEST_F(ProfileFileTest, LooksUpNamesWithoutCaseInTheirOwnSection) {
    Put("[Global]\r\nTextEd=ed\r\n[Other]\r\nwebb=w\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Blanks around both names are trimmed, a key in another section is not found, and neither a
    // prefix of a section nor of a key matches.
    const Case cases[] = {
        {"global", "texted", "ed"},      {"GLOBAL", "TEXTED", "ed"}, {"Global", "TextEd", "ed"},
        {" global\t", " texted ", "ed"}, {"other", "TextEd", "-"},   {"global", "webb", "-"},
        {"glob", "texted", "-"},         {"global", "text", "-"},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.GetString(c.section, c.key, "-"), c.expected);
    }
    // The write matches the section and key without case but keeps their spelling in the file, so
    // only the value bytes change.
    ASSERT_TRUE(file.WriteString("GLOBAL", "texted", "new"));
    EXPECT_EQ(Bytes(), "[Global]\r\nTextEd=new\r\n[Other]\r\nwebb=w\r\n");
}

TEST_F(ProfileFileTest, FirstSectionAndFirstKeyWin) {
    // The second header [S] repeats the first section's name, so everything under it, including
    // only=4, is hidden from reads; within [s] the line K=2 is hidden by k=1.
    Put("[s]\r\nk=1\r\nK=2\r\n[S]\r\nk=3\r\nonly=4\r\n");
    ProfileFile file(m_path);
    EXPECT_EQ(file.GetString("s", "k", "-"), "1");
    EXPECT_EQ(file.GetString("s", "only", "-"), "-");
    // Only the line that reads see is rewritten; the hidden duplicates stay byte for byte.
    ASSERT_TRUE(file.WriteString("s", "k", "9"));
    EXPECT_EQ(Bytes(), "[s]\r\nk=9\r\nK=2\r\n[S]\r\nk=3\r\nonly=4\r\n");
}

TEST_F(ProfileFileTest, ReadsLineSyntax) {
    struct Case {
        const char* name;
        std::string content;
        const char* key;
        std::string expected;
    };
    // Trailing text after a header is ignored, blanks after "=" are part of the value, a key
    // before any header belongs to no section, and an unclosed "[other" starts no section, so k
    // still belongs to global. The NUL case gives explicit lengths because a char literal would
    // end at its NUL.
    const Case cases[] = {
        {"blanks around header and name", "  [ global ]\t\r\nk=v\r\n", "k", "v"},
        {"text after the header", "[global] ; main\r\nk=v\r\n", "k", "v"},
        {"blanks around key, value kept", "[global]\r\n \tk \t=  v \t\r\n", "k", "  v \t"},
        {"value holding =", "[global]\r\nk=a=b\r\n", "k", "a=b"},
        {"empty value", "[global]\r\nk=\r\n", "k", ""},
        {"key before any section", "k=v\r\n[global]\r\n", "k", "-"},
        {"line without =", "[global]\r\nk\r\n", "k", "-"},
        {"unclosed header is no section", "[global]\r\n[other\r\nk=v\r\n", "k", "v"},
        {"bytes above 127", "[global]\r\nk=caf\xc3\xa9 \xe9\xff\r\n", "k", "caf\xc3\xa9 \xe9\xff"},
        {"NUL in a value", std::string("[global]\r\nk=a\0b\r\n", 16), "k", std::string("a\0b", 3)},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.content);
        EXPECT_EQ(file.GetString("global", c.key, "-"), c.expected);
    }
}

TEST_F(ProfileFileTest, ReadsLeadingDecimalDigits) {
    struct Case {
        std::string value;
        int expected;
    };
    // Traced cases: "12abc" stops at "a" and gives 12; "abc" is not blank, so it gives 0 instead
    // of the default; "" and "   " give the default 42; "- 3" gives 0 because the sign must touch
    // a digit; "0x10" reads only the "0"; eleven nines saturate to INT_MAX; the long run of zeros
    // still gives 12.
    const Case cases[] = {
        {"-1", -1},
        {"+5", 5},
        {"  7", 7},
        {"\t8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 42},
        {"   ", 42},
        {"-0", 0},
        {"- 3", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"000000000000000000000012", 12},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE("value \"" + c.value + "\"");
        Put("[global]\r\nn=" + c.value + "\r\n");
        EXPECT_EQ(file.GetInt("global", "n", 42), c.expected);
    }
    // A key that does not exist gives the default.
    EXPECT_EQ(file.GetInt("global", "missing", 42), 42);
}

TEST_F(ProfileFileTest, IntegersRoundTrip) {
    ProfileFile file(m_path);
    // Each write replaces the last, so the file ends holding INT_MAX, written as plain decimal
    // with no sign or padding.
    for (const int value : {-1, 0, 124, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(file.WriteInt("global", "lasterrorline", value));
        EXPECT_EQ(file.GetInt("global", "lasterrorline", 7), value);
    }
    EXPECT_EQ(Bytes(), "[global]\r\nlasterrorline=2147483647\r\n");
}

TEST_F(ProfileFileTest, ValuesRoundTripByteForByte) {
    // Values that look like notes, headers or further key lines, or that hold blanks, high bytes
    // or a NUL, must survive since a value is everything after the first "=".
    const std::string values[] = {
        "   ",         " ! ",          "",
        "a=b=c",       "; not a note", "[x]",
        "tab\there\t", "trail ",       "caf\xc3\xa9",
        "caf\xe9",     "\xff\xfe",     std::string("a\0b", 3),
    };
    ProfileFile file(m_path);
    for (const std::string& value : values) {
        SCOPED_TRACE("value \"" + value + "\"");
        ASSERT_TRUE(file.WriteString("global", "k", value));
        EXPECT_EQ(file.GetString("global", "k", "-"), value);
        EXPECT_EQ(Bytes(), "[global]\r\nk=" + value + "\r\n");
    }
}

TEST_F(ProfileFileTest, LineBreaksInValueAreWrittenAsBlanks) {
    ProfileFile file(m_path);
    // CR and LF are each replaced by a blank on their own, so "a\r\nb" becomes "a" plus two blanks
    // plus "b".
    ASSERT_TRUE(file.WriteString("global", "k", "a\r\nb\nc\rd"));
    EXPECT_EQ(file.GetString("global", "k", "-"), "a  b c d");
    EXPECT_EQ(Bytes(), "[global]\r\nk=a  b c d\r\n");
}

TEST_F(ProfileFileTest, RefusesNamesThatCannotBeReadBack) {
    const std::string bad[] = {"a\rb", "a\nb", std::string("a\0b", 3), "[a", "a]", "a=b"};
    const std::string before = "[global]\r\nk=v\r\n";
    Put(before);
    ProfileFile file(m_path);
    // errno is set to EIO first, so reading 0 afterwards proves the refusing call reset it rather
    // than leaving a stale cause; the file bytes must also be untouched.
    const auto refused = [&](const std::string& what, const std::function<bool(std::string*)>& op) {
        SCOPED_TRACE(what);
        std::string error;
        errno = EIO;
        const bool done = op(&error);
        const int cause = errno;
        EXPECT_FALSE(done);
        EXPECT_EQ(cause, 0) << "a refused name has no system cause";
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Bytes(), before);
    };
    for (const std::string& name : bad) {
        SCOPED_TRACE("name \"" + name + "\"");
        refused("section", [&](std::string* e) { return file.WriteString(name, "k", "x", e); });
        refused("section", [&](std::string* e) { return file.WriteInt(name, "k", 1, e); });
        refused("section", [&](std::string* e) { return file.DeleteKey(name, "k", e); });
        refused("section", [&](std::string* e) { return file.DeleteSection(name, e); });
        refused("key", [&](std::string* e) { return file.WriteString("global", name, "x", e); });
        refused("key", [&](std::string* e) { return file.DeleteKey("global", name, e); });
    }
    // A key of only blanks trims to an empty name and is refused like "".
    for (const char* key : {"", " \t "}) {
        SCOPED_TRACE("key \"" + std::string(key) + "\"");
        refused("empty key",
                [&](std::string* e) { return file.WriteString("global", key, "x", e); });
    }
}

TEST_F(ProfileFileTest, KeepsOtherLinesOnRewrite) {
    // Notes, blank lines, a garbage line, an unclosed header, a line starting with "=" and high
    // bytes must all come back byte for byte, with only the value after "texted=" changed.
    const std::string lines =
        "; notes before any section\r\n"
        "\r\n"
        "garbage line\r\n"
        "[global]\r\n"
        "# hash note\r\n"
        "texted=%s\r\n"
        "  \t\r\n"
        "[other\r\n"
        "=no key\r\n"
        "\xe9t\xe9\r\n";
    const auto with = [&](const char* value) {
        std::string text = lines;
        // Puts the value where "%s" stands; the text holds it once.
        return text.replace(text.find("%s"), 2, value);
    };
    Put(with("a"));
    ProfileFile file(m_path);
    ASSERT_TRUE(file.WriteString("global", "texted", "b"));
    EXPECT_EQ(Bytes(), with("b"));
}

TEST_F(ProfileFileTest, ReadsLfAndUnterminatedLinesAndWritesCrLf) {
    struct Case {
        const char* name;
        const char* content;
    };
    // Each input uses LF, a missing final line end or a lone CR at the end; after the write every
    // line ends in CR LF.
    const Case cases[] = {
        {"LF only", "[g]\nk=v\nn=1\n"},
        {"CR LF without final line end", "[g]\r\nk=v\r\nn=1"},
        {"LF without final line end", "[g]\nk=v\nn=1"},
        {"mixed", "[g]\nk=v\r\nn=1\r\n"},
        {"lone CR at the end", "[g]\r\nk=v\r\nn=1\r"},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.content);
        EXPECT_EQ(file.GetString("g", "k", "-"), "v");
        EXPECT_EQ(file.GetInt("g", "n", 0), 1);
        ASSERT_TRUE(file.WriteString("g", "k", "w"));
        EXPECT_EQ(Bytes(), "[g]\r\nk=w\r\nn=1\r\n");
    }
}

TEST_F(ProfileFileTest, PlacesNewKeysAndSections) {
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    };
    // Traced: a new key goes right after the section's last key line, ahead of its trailing notes
    // and blank lines; a new section follows one blank line, reusing one already there; an
    // unterminated last line gets its CR LF first; a replaced value keeps the key's indentation
    // and the blank before "=", but not the blanks after it.
    const Case cases[] = {
        {"new file", "", "global", "texted", "[global]\r\ntexted=x\r\n"},
        {"key after the section's last key", "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n", "a", "z",
         "[a]\r\nk=1\r\nz=x\r\n\r\n[b]\r\nk=2\r\n"},
        {"key before the section's trailing notes", "[a]\r\nk=1\r\n; end of a\r\n\r\n[b]\r\n", "a",
         "z", "[a]\r\nk=1\r\nz=x\r\n; end of a\r\n\r\n[b]\r\n"},
        {"key into an empty section", "[a]\r\n\r\n[b]\r\n", "a", "z", "[a]\r\nz=x\r\n\r\n[b]\r\n"},
        {"section after a blank line", "[a]\r\nk=1\r\n", "b", "z",
         "[a]\r\nk=1\r\n\r\n[b]\r\nz=x\r\n"},
        {"section after an existing blank line", "[a]\r\nk=1\r\n\r\n", "b", "z",
         "[a]\r\nk=1\r\n\r\n[b]\r\nz=x\r\n"},
        {"section after an unterminated line", "[a]\r\nk=1", "b", "z",
         "[a]\r\nk=1\r\n\r\n[b]\r\nz=x\r\n"},
        {"value replaced, spelling kept", "[A]\r\n  Z = old\r\n", "a", "z", "[A]\r\n  Z =x\r\n"},
        {"names trimmed", "", " global\t", " texted ", "[global]\r\ntexted=x\r\n"},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        ASSERT_TRUE(file.WriteString(c.section, c.key, "x"));
        EXPECT_EQ(Bytes(), c.after);
    }
}

TEST_F(ProfileFileTest, DeletesKeysAndSections) {
    struct Case {
        const char* name;
        const char* before;
        std::function<bool(ProfileFile&)> remove;
        const char* after;
    };
    const auto deleteKey = [](const char* section, const char* key) {
        return [=](ProfileFile& file) { return file.DeleteKey(section, key); };
    };
    const auto deleteSection = [](const char* section) {
        return [=](ProfileFile& file) { return file.DeleteSection(section); };
    };
    // Deleting a key also drops its case-variant duplicates but only within that section; deleting
    // a section drops its header and every line through the next header, any repeat such as "[ B
    // ]" too; the only section leaves an empty file. The missing cases keep their LF lines because
    // nothing is written.
    const Case cases[] = {
        {"key", "[a]\r\nk=1\r\nj=2\r\n", deleteKey("A", "K"), "[a]\r\nj=2\r\n"},
        {"key and its duplicates", "[a]\r\nk=1\r\nK=2\r\nj=3\r\n", deleteKey("a", "k"),
         "[a]\r\nj=3\r\n"},
        {"key only in its section", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", deleteKey("b", "k"),
         "[a]\r\nk=1\r\n[b]\r\n"},
        {"missing key", "[a]\nj=1\n", deleteKey("a", "k"), "[a]\nj=1\n"},
        {"section with its lines", "[a]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n; b's note\r\n[c]\r\nk=3\r\n",
         deleteSection("b"), "[a]\r\nk=1\r\n\r\n[c]\r\nk=3\r\n"},
        {"section and its duplicates", "[b]\r\nk=1\r\n[a]\r\n[ B ]\r\nk=2\r\n", deleteSection("b"),
         "[a]\r\n"},
        {"only section", "[b]\r\nk=1\r\n", deleteSection("b"), ""},
        {"missing section", "[a]\nk=1\n", deleteSection("b"), "[a]\nk=1\n"},
    };
    ProfileFile file(m_path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        ASSERT_TRUE(c.remove(file));
        EXPECT_EQ(Bytes(), c.after);
        // After every case, a read of b/k must find nothing.
        EXPECT_EQ(file.GetString("b", "k", "-"), "-");
    }
}

TEST_F(ProfileFileTest, NoChangeCreatesNoFile) {
    ProfileFile file(m_path);
    // Both deletes succeed with nothing to remove, and no file is created for them.
    EXPECT_TRUE(file.DeleteSection("global"));
    EXPECT_TRUE(file.DeleteKey("global", "texted"));
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ProfileFileTest, NewFileIsPrivateAndExistingFileKeepsItsMode) {
    ProfileFile file(m_path);
    // The first write creates both the settings file and its lock with mode 0600.
    ASSERT_TRUE(file.WriteString("global", "isppassword", "secret"));
    EXPECT_EQ(Mode(m_path), 0600u);
    EXPECT_EQ(Mode(m_path + ".lock"), 0600u);
    // Each mode is set from outside, then a write must keep it; the last pass brings back 0600.
    for (const unsigned mode : {0640u, 0644u, 0600u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(m_path.c_str(), mode), 0);
        ASSERT_TRUE(file.WriteInt("global", "priority", static_cast<int>(mode)));
        EXPECT_EQ(Mode(m_path), mode);
    }
    // Several replacing writes leave no temporary behind.
    EXPECT_EQ(Entries(), kSettledEntries);
}

// A settings file kept elsewhere behind a link stays there and stays linked; its lock stands
// beside the file itself, so every name of it shares one.
TEST(ProfileFileLinkTest, WritesThroughLinksAndDropsSetIdBits) {
    // For every link layout in the fixtures, the write must change the bytes through the link;
    // when a case has no target, the name itself is the file, and the lock must stand beside
    // whatever file the name resolves to.
    for (const fixtures::LinkCase& linkCase : fixtures::kLinkCases) {
        fixtures::TempDir dir("profile_file_link");
        std::string error;
        ASSERT_TRUE(fixtures::MakeLinkCase(dir, linkCase, "[s]\r\nk=old\r\n", &error)) << error;
        ProfileFile file(dir.File(linkCase.name));
        ASSERT_TRUE(file.WriteString("s", "k", "new", &error)) << error;
        fixtures::ExpectLinkCaseWritten(dir, linkCase, fixtures::LinkRule::kWritesThroughTheLink,
                                        "[s]\r\nk=old\r\n", "[s]\r\nk=new\r\n", 0);
        const std::string fileItself =
            dir.File(linkCase.target.empty() ? linkCase.name : linkCase.target);
        EXPECT_TRUE(std::filesystem::exists(fileItself + ".lock")) << linkCase.name;
    }
}

TEST_F(ProfileFileTest, FailedWriteLeavesNothingBehind) {
    Put("");
    struct Case {
        const char* name;
        std::string path;
        int cause;
    };
    // The first case has no parent directory, the second uses the settings file as a directory,
    // and the third names a directory where the file should be.
    const Case cases[] = {
        {"directory missing", m_dir + "/missing/Quarn.ini", ENOENT},
        {"file in place of the directory", m_path + "/Quarn.ini", ENOTDIR},
        {"directory in place of the file", m_dir + "/adir", EISDIR},
    };
    // Makes the directory that the third case finds in place of its file.
    ASSERT_EQ(::mkdir(cases[2].path.c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile file(c.path);
        std::string error;
        const bool done = file.WriteString("global", "texted", "x", &error);
        const int cause = errno;
        EXPECT_FALSE(done);
        EXPECT_EQ(cause, c.cause) << error;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Bytes(), "");
    // The third case leaves its lock file, so the lock is taken before the write fails, but no
    // case leaves a temporary.
    EXPECT_EQ(Entries(), (Strings{"Quarn.ini", "adir", "adir.lock"}));
}

// A file size limit makes the temporary's write() come up short and then fail midway.
TEST_F(ProfileFileTest, WriteFailingMidwayLeavesOldFile) {
    const std::string before = "[global]\r\nk=old\r\n";
    Put(before);
    // With SIGXFSZ ignored, going past the size limit makes the write return an error instead of
    // killing the child. Exit codes: 10 when the limit cannot be set, 1 when the write wrongly
    // succeeds, 2 when the message names another step.
    const pid_t child = Spawn([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        ProfileFile file(m_path);
        std::string error;
        // A value of 100000 bytes cannot fit under the 4096-byte limit, so the temporary's write
        // must fail.
        if (file.WriteString("global", "k", std::string(100000, 'n'), &error)) return 1;
        return error.find("cannot write") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(ExitStatus(child), 0);
    EXPECT_EQ(Bytes(), before);
    // The old file is intact and the failed write removed its temporary.
    EXPECT_EQ(Entries(), kSettledEntries);
}

TEST_F(ProfileFileTest, KilledWriterLeavesOldOrNewFile) {
    // A value of 256 KiB makes each cycle long enough that some kills land inside a write.
    constexpr std::size_t kSize = 256 * 1024;
    const auto pattern = [](int n) { return std::string(kSize, static_cast<char>('a' + n % 26)); };
    ProfileFile file(m_path);
    ASSERT_TRUE(file.WriteString("s", "big", pattern(0)));
    ASSERT_TRUE(file.WriteString("s", "tail", "end"));
    // Kills land from 0 to 2 write cycles after the writer's first write, wherever a cycle
    // spends its time in this build.
    const auto started = std::chrono::steady_clock::now();
    // Times one full rewrite of the big value, so the sleeps below scale with this build's speed.
    ASSERT_TRUE(file.WriteString("s", "big", pattern(0)));
    const auto cycle = std::chrono::steady_clock::now() - started;

    int interrupted = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child rewrites the value with a new letter each cycle and signals once through the
        // pipe after its first write, so the parent never kills it before it has begun writing.
        const pid_t writer = Spawn([&] {
            ::close(ready[0]);
            ProfileFile own(m_path);
            for (int n = 1;; ++n) {
                if (!own.WriteString("s", "big", pattern(round + n))) return 3;
                if (n == 1 && ::write(ready[1], "+", 1) != 1) return 4;
            }
        });
        ::close(ready[1]);
        char byte = 0;
        // The read blocks until the signal byte arrives, or returns 0 if the child exits first,
        // because the parent closed its own write end above.
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        // Waits round % 20 tenths of a cycle, from 0 up to 1.9 cycles; round 15 waits 1.5 cycles.
        std::this_thread::sleep_for(cycle * (round % 20) / 10);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ASSERT_EQ(got, 1) << "the writer failed before its first write";

        // A temporary left behind means this kill fell inside a write.
        if (HasTemporary()) ++interrupted;
        // The value must be whole and of a single letter, old or new, never a mix, and the other
        // key must survive.
        const std::string big = file.GetString("s", "big", "");
        ASSERT_EQ(big.size(), kSize);
        ASSERT_EQ(big.find_first_not_of(big[0]), std::string::npos);
        ASSERT_EQ(file.GetString("s", "tail", ""), "end");
    }
    EXPECT_GT(interrupted, 0) << "no kill landed inside a write";
    // This write must remove every temporary the killed writers left.
    ASSERT_TRUE(file.WriteString("s", "tail", "done"));
    EXPECT_EQ(Entries(), kSettledEntries);
}

constexpr int kKeysPerWriter = 200;

std::string KeyOf(char writer, int i) {
    return std::string(1, writer) + std::to_string(i);
}

// Each key is its own read-modify-write cycle, so any lost update between writers would drop a
// key; it stops at the first failed write.
bool WriteKeys(ProfileFile& file, char writer) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
        if (!file.WriteString("s", KeyOf(writer, i), "v" + KeyOf(writer, i))) return false;
    }
    return true;
}

// An ASSERT failure returns only from this helper, ending the check at the first missing key.
void ExpectAllKeys(const ProfileFile& file, const std::string& writers) {
    for (const char writer : writers) {
        for (int i = 0; i < kKeysPerWriter; ++i) {
            ASSERT_EQ(file.GetString("s", KeyOf(writer, i), "-"), "v" + KeyOf(writer, i));
        }
    }
}

// Each process has its own object, so only the lock file keeps their cycles from overwriting each
// other.
TEST_F(ProfileFileTest, ConcurrentProcessesLoseNoKey) {
    const auto writeAs = [&](char writer) {
        return Spawn([&, writer] {
            ProfileFile own(m_path);
            return WriteKeys(own, writer) ? 0 : 1;
        });
    };
    const pid_t a = writeAs('a');
    const pid_t b = writeAs('b');
    EXPECT_EQ(ExitStatus(a), 0);
    EXPECT_EQ(ExitStatus(b), 0);
    ExpectAllKeys(ProfileFile(m_path), "ab");
}

TEST_F(ProfileFileTest, ConcurrentThreadsLoseNoKey) {
    // One object shared by both threads relies on its mutex; separate objects must still lose
    // nothing. The file persists between passes, so the second pass expects the first pass's keys
    // too.
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one shared object" : "an object per thread");
        ProfileFile common(m_path);
        ProfileFile ownA(m_path);
        ProfileFile ownB(m_path);
        bool okA = false;
        bool okB = false;
        std::thread a([&] { okA = WriteKeys(shared ? common : ownA, shared ? 'a' : 'c'); });
        std::thread b([&] { okB = WriteKeys(shared ? common : ownB, shared ? 'b' : 'd'); });
        a.join();
        b.join();
        EXPECT_TRUE(okA);
        EXPECT_TRUE(okB);
        ExpectAllKeys(common, shared ? "ab" : "abcd");
    }
}

}  // namespace
}  // namespace platform
